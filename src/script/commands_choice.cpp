// Choice blocks: SELECT, CLICKMAP and SWITCH collect the option lines whose
// condition holds into the choice table of the block depth they open; the
// menu and the click map that show them belong to the text module.
//
// Beyond what the option table promises:
// - An option table entry that is not an option line record is reported
//   and not offered. More than 20 option lines are reported and only the
//   first 20 are read (the compiler refuses such blocks).
// - A SELECT preset outside 1 to the number of option lines is reported
//   and the menu is shown as without a preset.
// - An option's body starts at the record after its option line.
// - A click map that is not shown (missing, or without areas; reported)
//   sends the story on to the block's close record: staying on the
//   CLICKMAP would open it again every frame, a block deeper each time,
//   until the blocks nest too deep and the story stops.
// - A SELECT whose options are all switched off is reported and goes on to
//   the block's close record the same way: a menu with nothing to click
//   could never be left.
#include <string>

#include "core/engine.h"
#include "script/compiled.h"
#include "script/debug.h"
#include "script/expression.h"
#include "script/interpreter_internal.h"

namespace quor {
namespace {

struct OptionLines {
  std::vector<int> offsets;
  int end_offset = 0;
};

// Choice records and option lines are irregular (an option table, a
// condition expression) and are read by byte position.

// The option table at `at`: a count byte, one 16-bit offset per option line
// and the offset of the block close record.
bool read_options(Engine& e, const CommandRecord& r, std::size_t at, OptionLines& out) {
  int count = r.byte_at(at);
  if (count > kMaxOptionLines) {
    report_script_error(e, "選択肢が多すぎる: ", std::to_string(count));
  }
  for (int i = 0; i < count; ++i) {
    int offset = r.i16_at(at + 1 + 2 * static_cast<std::size_t>(i));
    if (i < kMaxOptionLines) out.offsets.push_back(offset);
  }
  out.end_offset = r.i16_at(at + 1 + 2 * static_cast<std::size_t>(count));
  return !r.overrun;
}

// Offers the option lines whose condition holds. Returns the body offset of
// the first offered line, or -1.
int collect_options(Engine& e, const OptionLines& lines) {
  Interpreter& in = e.interpreter;
  ChoiceTable& table = in.choices[static_cast<std::size_t>(in.block_depth)];
  table.count = 0;
  in.offered.fill(0);
  int first = -1;
  const ScriptSlot& story = in.slots[kStorySlot];
  for (std::size_t i = 0; i < lines.offsets.size(); ++i) {
    CommandRecord option;
    if (!fetch_record(story, lines.offsets[i], option) ||
        option.kind != static_cast<std::uint8_t>(RecordKind::option)) {
      report_script_error(e, "選択肢の行がない: ", std::to_string(lines.offsets[i]));
      continue;
    }
    std::span<const std::uint8_t> condition = option.bytes_from(2);
    bool offered = is_empty_expression(condition) || evaluate_condition(e, condition);
    if (!offered) continue;
    in.offered[i] = 1;
    if (first < 0) first = option.next_offset();
    auto k = static_cast<std::size_t>(table.count++);
    table.texts[k] = std::string(option.text_at(e, 0));
    table.offsets[k] = option.next_offset();
  }
  return first;
}

// Opens the choice block and reads its options; false when the script
// stopped or the record is malformed (reported).
bool open_choice(Engine& e, const CommandRecord& r, std::size_t table_at, OptionLines& lines) {
  if (!read_options(e, r, table_at, lines)) return false;
  if (!enter_block(e)) return false;
  e.interpreter.choice_end[static_cast<std::size_t>(e.interpreter.block_depth)] = lines.end_offset;
  return true;
}

int select(Engine& e, const CommandRecord& r) {
  int preset_code = r.u16_at(0);
  OptionLines lines;
  if (!open_choice(e, r, 2, lines)) return kStepYield;
  int preset = preset_code == kOperandNone ? 0 : read_expression_operand(e, preset_code);
  const bool nothing_offered = collect_options(e, lines) < 0;
  if (preset != 0) {
    CommandRecord option;
    if (preset > 0 && preset <= static_cast<int>(lines.offsets.size()) &&
        fetch_record(e.interpreter.slots[kStorySlot], lines.offsets[static_cast<std::size_t>(preset - 1)], option)) {
      e.interpreter.program_counter = option.next_offset();
      return kStepContinue;
    }
    report_script_error(e, "選択肢の番号が範囲外: ", std::to_string(preset));
  }
  if (nothing_offered) {
    report_script_error(e, "選べる選択肢がない");
    e.interpreter.program_counter = lines.end_offset;
    return kStepYield;
  }
  e.services.show_choices(e);
  return kStepYield;
}

int click_map(Engine& e, const CommandRecord& r) {
  std::string name(r.text_at(e, 0));
  OptionLines lines;
  if (!open_choice(e, r, 2, lines)) return kStepYield;
  collect_options(e, lines);
  e.services.show_click_map(e, name);
  if (e.state.scene_mode != kSceneClickMap) e.interpreter.program_counter = lines.end_offset;
  return kStepYield;
}

int switch_(Engine& e, const CommandRecord& r) {
  OptionLines lines;
  if (!open_choice(e, r, 0, lines)) return kStepYield;
  int first = collect_options(e, lines);
  e.interpreter.program_counter = first >= 0 ? first : lines.end_offset;
  return kStepContinue;
}

}  // namespace

void register_choice_commands(CommandTable& table) {
  set_handler(table, RecordKind::select, select);
  set_handler(table, RecordKind::clickmap, click_map);
  set_handler(table, RecordKind::switch_, switch_);
}

}  // namespace quor
