/*
 * Decodes a script record's raw argument bytes for the command handlers. A kind with a regular
 * format is read by argument index, which the format turns into a type and a byte position; an
 * irregular kind is read by byte position directly. Both ways end in the same unchecked readers,
 * which mark the record as overrun and yield zero or an empty text where the bytes run out, so a
 * handler carries on with neutral values. The start-up function fills the command table these
 * handlers are called from.
 */
#include "script/commands.h"

#include <string>

#include "core/engine.h"
#include "kit/bytes.h"
#include "kit/checks.h"
#include "script/debug.h"
#include "script/expression.h"
#include "script/interpreter_internal.h"
#include "script/record_format.h"

namespace quor {

namespace {

enum class ReadAs { number, text, operand };

// Both integer widths count as a number; CommandRecord::number picks the width afterwards.
bool readable_as(ArgumentType type, ReadAs as) {
  switch (as) {
    case ReadAs::number: return type == ArgumentType::u8 || type == ArgumentType::i16;
    case ReadAs::text: return type == ArgumentType::text;
    case ReadAs::operand: return type == ArgumentType::operand;
  }
  return false;
}

std::string_view read_as_name(ReadAs as) {
  switch (as) {
    case ReadAs::number: return "a number";
    case ReadAs::text: return "a text";
    case ReadAs::operand: return "an operand";
  }
  return "?";
}

// Argument `n` of the format of `kind`, when the format declares it with a
// type readable `as` asked; nullptr (after the check, which aborts where it
// is compiled in) for a handler that asks for something else.
const ArgumentFormat* declared_argument(std::uint8_t kind, std::size_t n, ReadAs as, std::size_t& position) {
  const RecordFormat& format = record_format(kind);
  const bool declared = format.regular() && n < format.count;
  // The type is looked up only once `n` is known to be declared, so an index past the format's
  // count never reaches the array.
  const bool readable = declared && readable_as(format.arguments[n].type, as);
  QUOR_CHECK(readable, "a handler reads " + describe_argument(kind, n) + " as " + std::string(read_as_name(as)) +
                           (declared ? "" : ", which the record format does not declare"));
  if (!readable) return nullptr;
  position = format.positions[n];
  return &format.arguments[n];
}

// Gives no result to its callers: where the check is compiled out, the read by position simply
// goes ahead.
void check_byte_position_read(std::uint8_t kind) {
  QUOR_CHECK(record_format(kind).irregular,
             "a handler reads record kind " + std::to_string(kind) + " (" + std::string(record_format(kind).name) +
                 ") by byte position; read the arguments of a kind with a format by index");
}

// The reads themselves, once the caller has the byte position.
std::uint8_t byte_unchecked(const CommandRecord& r, std::size_t at) {
  if (at >= r.arguments.size()) {
    // Set even on a const record and not cleared by any read here, so one test after several reads
    // still shows that one of them failed.
    r.overrun = true;
    return 0;
  }
  return r.arguments[at];
}

std::uint16_t u16_unchecked(const CommandRecord& r, std::size_t at) {
  // Both bytes must be there: with 3 argument bytes, a read at 2 fails instead of returning half a
  // value.
  if (at + 1 >= r.arguments.size()) {
    r.overrun = true;
    return 0;
  }
  return kit::read_u16(r.arguments, at);
}

std::int16_t i16_unchecked(const CommandRecord& r, std::size_t at) {
  // The word 0xFFFF becomes -1, which as a string index means no text.
  return static_cast<std::int16_t>(u16_unchecked(r, at));
}

std::string_view text_unchecked(const CommandRecord& r, Engine& e, std::size_t at) {
  // Tested here as well as in the 16-bit read, whose 0 on failure would otherwise be taken for
  // string number 0.
  if (at + 1 >= r.arguments.size()) {
    r.overrun = true;
    return {};
  }
  return r.string(e, i16_unchecked(r, at));
}

int operand_unchecked(const CommandRecord& r, Engine& e, std::size_t at) {
  // Tested first for the same reason: a failed read's 0 would be decoded as if the script held
  // that operand.
  if (at + 1 >= r.arguments.size()) {
    r.overrun = true;
    return 0;
  }
  return read_argument_operand(e, u16_unchecked(r, at));
}

}  // namespace

int CommandRecord::number(std::size_t n) const {
  std::size_t at = 0;
  const ArgumentFormat* argument = declared_argument(kind, n, ReadAs::number, at);
  // Asking for an undeclared argument or the wrong type leaves the same mark as running out of
  // bytes.
  if (!argument) {
    overrun = true;
    return 0;
  }
  // A byte is unsigned and a 16-bit value signed: 0xFF reads as 255, 0xFFFF as -1.
  return argument->type == ArgumentType::u8 ? byte_unchecked(*this, at) : i16_unchecked(*this, at);
}

std::string_view CommandRecord::text(Engine& e, std::size_t n) const {
  std::size_t at = 0;
  if (!declared_argument(kind, n, ReadAs::text, at)) {
    overrun = true;
    return {};
  }
  return text_unchecked(*this, e, at);
}

int CommandRecord::operand(Engine& e, std::size_t n) const {
  std::size_t at = 0;
  if (!declared_argument(kind, n, ReadAs::operand, at)) {
    overrun = true;
    return 0;
  }
  return operand_unchecked(*this, e, at);
}

std::uint8_t CommandRecord::byte_at(std::size_t at) const {
  check_byte_position_read(kind);
  return byte_unchecked(*this, at);
}

std::int16_t CommandRecord::i16_at(std::size_t at) const {
  check_byte_position_read(kind);
  return i16_unchecked(*this, at);
}

std::uint16_t CommandRecord::u16_at(std::size_t at) const {
  check_byte_position_read(kind);
  return u16_unchecked(*this, at);
}

std::string_view CommandRecord::text_at(Engine& e, std::size_t at) const {
  check_byte_position_read(kind);
  return text_unchecked(*this, e, at);
}

int CommandRecord::operand_at(Engine& e, std::size_t at) const {
  check_byte_position_read(kind);
  return operand_unchecked(*this, e, at);
}

std::span<const std::uint8_t> CommandRecord::bytes_from(std::size_t at) const {
  check_byte_position_read(kind);
  // A position at or past the end gives an empty span and, unlike the other reads, does not mark
  // an overrun.
  return at < arguments.size() ? arguments.subspan(at) : std::span<const std::uint8_t>{};
}

std::string_view CommandRecord::string(Engine& e, int index) const {
  // These two cases are silent; any other index outside the slot's strings is reported as a script
  // error.
  if (index == -1 || slot == nullptr) return {};
  if (index < 0 || static_cast<std::size_t>(index) >= slot->strings.size()) {
    report_script_error(e, "文字列番号が範囲外: ", std::to_string(index));
    return {};
  }
  // The view copies nothing, so it must not be kept longer than the slot's strings.
  return slot->strings[static_cast<std::size_t>(index)];
}

void start_script(Engine& e) {
  // One table serves all modules: the system screens set their ROLLMODE handler in it too.
  CommandTable& table = e.commands;
  register_flow_commands(table);
  register_choice_commands(table);
  register_pacing_commands(table);
  register_game_state_commands(table);
  register_development_commands(table);
}

}  // namespace quor
