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
// - Arguments are read through the record: bytes, 16-bit values, string-table
//   texts and operand values by their byte position inside the arguments.
//   Reading past the end of the record gives 0 (or an empty text) and is
//   reported once the handler returns; a string index outside the table is
//   reported and reads as empty, -1 reads as empty without a report.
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

  std::uint8_t byte(std::size_t at) const;
  std::int16_t i16(std::size_t at) const;
  std::uint16_t u16(std::size_t at) const;
  // The string-table text whose index is stored at `at`.
  std::string_view text(Engine&, std::size_t at) const;
  // String-table text `index`.
  std::string_view string(Engine&, int index) const;
  // Value of the operand code stored at `at`, by the argument rules
  // (variables, constants 55100-65099; anything else reports and reads 0).
  int operand(Engine&, std::size_t at) const;
  // Bytes from `at` to the end of the record (expressions, option tables).
  std::span<const std::uint8_t> from(std::size_t at) const;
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
