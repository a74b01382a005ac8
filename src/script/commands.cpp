#include "script/commands.h"

#include <string>

#include "core/engine.h"
#include "kit/bytes.h"
#include "script/debug.h"
#include "script/expression.h"
#include "script/interpreter_internal.h"

namespace quor {

std::uint8_t CommandRecord::byte(std::size_t at) const {
  if (at >= arguments.size()) {
    overrun = true;
    return 0;
  }
  return arguments[at];
}

std::uint16_t CommandRecord::u16(std::size_t at) const {
  if (at + 1 >= arguments.size()) {
    overrun = true;
    return 0;
  }
  return kit::read_u16(arguments, at);
}

std::int16_t CommandRecord::i16(std::size_t at) const { return static_cast<std::int16_t>(u16(at)); }

std::string_view CommandRecord::string(Engine& e, int index) const {
  if (index == -1 || slot == nullptr) return {};
  if (index < 0 || static_cast<std::size_t>(index) >= slot->strings.size()) {
    report_script_error(e, "文字列番号が範囲外: ", std::to_string(index));
    return {};
  }
  return slot->strings[static_cast<std::size_t>(index)];
}

std::string_view CommandRecord::text(Engine& e, std::size_t at) const {
  if (at + 1 >= arguments.size()) {
    overrun = true;
    return {};
  }
  return string(e, i16(at));
}

int CommandRecord::operand(Engine& e, std::size_t at) const {
  if (at + 1 >= arguments.size()) {
    overrun = true;
    return 0;
  }
  return read_argument_operand(e, u16(at));
}

std::span<const std::uint8_t> CommandRecord::from(std::size_t at) const {
  return at < arguments.size() ? arguments.subspan(at) : std::span<const std::uint8_t>{};
}

void start_script(Engine& e) {
  CommandTable& table = e.commands;
  register_flow_commands(table);
  register_choice_commands(table);
  register_pacing_commands(table);
  register_game_state_commands(table);
  register_development_commands(table);
}

}  // namespace quor
