#pragma once
// Command dispatch: every record the story script runs goes through a table
// of 256 handlers indexed by its kind byte.
//
// How a handler works:
// - Before the call the interpreter sets `e.interpreter.program_counter` to
//   the offset of the next record. A handler that jumps sets it elsewhere; a
//   handler that wants to run again in the next frame sets it to
//   `record.offset`. After the call the story slot's resume offset becomes the
//   program counter, whatever the handler returned.
// - The result says whether the step loop goes on in this frame:
//   kStepContinue (the next record runs in the same frame, unless system
//   variable 53010 asks for a yield after every command) or kStepYield (the
//   script goes on in a later frame). "Continue at once" is kStepContinue
//   with `e.state.step_again` set.
// - Arguments are read through the record by their index in the kind's
//   format (script/record_format.h, where each kind's arguments are listed
//   with their names and types): `number(n)` for a byte or a 16-bit number,
//   `text(e, n)` for a string-table text, `operand(e, n)` for an operand's
//   value. Reading past the end of the record gives 0 (or an empty text) and
//   is reported once the handler returns; a string index outside the table
//   is reported and reads as empty, -1 reads as empty without a report.
//   Reading an argument the format does not declare, or as another type, is
//   a programmer fault that builds with QUOR_CHECKS abort on (kit/checks.h).
// - The handlers of irregular kinds (expressions, option tables, lists of
//   varying length) read by byte position: the `..._at` readers and
//   `bytes_from`, with the same overrun rules. Only irregular kinds may.
// - Texts are views into the story slot: copy them before anything reloads
//   the slot (a jump to another script, a load).
// - Outside a handler (a choice chosen, a load), set the story slot's
//   `resume_offset` directly.
//
// A kind byte with no handler is skipped: the record length moves the program
// counter on and the step continues, without a report. The assignment record
// (kind 6), the most frequent of all, is run by the interpreter itself and
// never reaches the table.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quor {

struct Engine;
struct ScriptSlot;

constexpr int kStepContinue = 0;
constexpr int kStepYield = 1;

struct CommandRecord {
  int offset = 0;  // of the record's line field in the story slot
  int line = 0;
  int length = 0;  // from the kind byte to the end of the record
  std::uint8_t kind = 0;
  std::span<const std::uint8_t> arguments;  // length - 1 bytes
  const ScriptSlot* slot = nullptr;
  mutable bool overrun = false;  // an argument was read past the end

  int next_offset() const { return offset + 3 + length; }

  // Argument `n` of the kind's format: a u8 or i16 argument as its value, a
  // text argument as its string-table text, an operand argument as the
  // operand's value by the argument rules (variables, constants
  // 55100-65099; anything else reports and reads 0).
  int number(std::size_t n) const;
  std::string_view text(Engine&, std::size_t n) const;
  int operand(Engine&, std::size_t n) const;

  // Byte-position readers, for irregular kinds only: the byte, 16-bit value,
  // text or operand value stored at byte `at` of the arguments.
  std::uint8_t byte_at(std::size_t at) const;
  std::int16_t i16_at(std::size_t at) const;
  std::uint16_t u16_at(std::size_t at) const;
  std::string_view text_at(Engine&, std::size_t at) const;
  int operand_at(Engine&, std::size_t at) const;
  // Bytes from byte `at` to the end of the record (expressions, option tables).
  std::span<const std::uint8_t> bytes_from(std::size_t at) const;

  // String-table text `index`.
  std::string_view string(Engine&, int index) const;

};

using CommandHandler = int (*)(Engine&, const CommandRecord&);

struct CommandTable {
  std::array<CommandHandler, 256> handlers{};
};

enum class RecordKind : std::uint8_t;  // script/compiled.h

// Puts `handler` in the table for the records of `kind`.
inline void set_handler(CommandTable& table, RecordKind kind, CommandHandler handler) {
  table.handlers[static_cast<std::size_t>(kind)] = handler;
}

// Registers the line kinds, blocks, choices, jumps and calls, and the
// commands of waiting and pacing, game state and development.
void start_script(Engine&);

}  // namespace quor
