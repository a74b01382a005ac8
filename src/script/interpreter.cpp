#include "script/interpreter.h"

#include <algorithm>
#include <cstdint>

#include "core/engine.h"
#include "kit/bytes.h"
#include "kit/sjis.h"
#include "script/compiled.h"
#include "script/debug.h"
#include "script/expression.h"
#include "script/expression_internal.h"
#include "script/interpreter_internal.h"

namespace quor {
namespace {

bool fetch_compiled(Engine& e, std::string_view name, CompiledScript& out, int& read_mark_base) {
  std::vector<std::uint8_t> bytes;
  read_mark_base = -1;
  bool found = false;
  if (e.interpreter.loader) {
    found = e.interpreter.loader(name, bytes, read_mark_base);
  } else {
    std::int32_t base = -1;
    found = load_script_entry(e.archives, name, bytes, e.kit.reporter, &base);
    read_mark_base = base;
  }
  return found && read_compiled_script(bytes, out) == 0;
}

// Marks the simple assignment records met walking the records in sequence
// from offset 0 (records reached only by a jump to an odd offset are run the
// general way).
void mark_simple_assignments(ScriptSlot& slot) {
  slot.simple_assignments.assign(slot.code.size(), 0);
  const std::span<const std::uint8_t> code(slot.code);
  for (auto record = record_at(code, 0); record; record = record_at(code, record->next_offset())) {
    if (record->kind == RecordKind::assignment)
      slot.simple_assignments[static_cast<std::size_t>(record->offset)] = simple_assignment_shape(record->arguments);
  }
}

void fill_slot(ScriptSlot& slot, CompiledScript&& compiled, std::string_view name) {
  slot.code.assign(compiled.code.begin(), compiled.code.end());  // keeps the slot's buffer
  slot.strings = std::move(compiled.strings);
  slot.label_keys.clear();
  for (const auto& label : compiled.label_names) slot.label_keys.push_back(kit::sjis_upper(label));
  slot.label_offsets.assign(compiled.label_offsets.begin(), compiled.label_offsets.end());
  mark_simple_assignments(slot);
  slot.resume_offset = 0;
  slot.name = kit::sjis_upper(name);
  slot.line = 0;
  slot.loaded = true;
}

// Loads without reporting a missing script; the callers say it their way.
bool load_quietly(Engine& e, std::string_view name, int slot) {
  CompiledScript compiled;
  int base = -1;
  if (!fetch_compiled(e, name, compiled, base)) return false;
  // The strings are carried as they are; a script of the other encoding shows garbled text.
  if (compiled.unicode != text_is_utf8(e.language)) {
    report_script_error(e, compiled.unicode ? "Unicodeスクリプトだが日本語モードのゲーム: " : "Shift_JISスクリプトだが西洋モードのゲーム: ",
                        name);
  }
  fill_slot(e.interpreter.slots[static_cast<std::size_t>(slot)], std::move(compiled), name);
  if (slot == kStorySlot) e.interpreter.read_mark_base = base;
  return true;
}

// Where a script is looked for, for the report of a missing one.
std::string scripts_looked_in(const Engine& e) {
  return volumes_looked_in(e.archives.scripts) + " (compiled scripts named without .CMP, any letter case)";
}

bool story_can_run(const EngineState& s) {
  return s.scene_mode == kSceneStory && s.text_wait == kWaitNone && s.wait_timer == 0 && s.blocking_visual == 0 &&
         s.dialog_kind == 0;
}

constexpr int kSimpleStepsPerClockRead = 16;

bool within_budget(Engine& e) { return kit::now_ms(e.kit) - e.state.frame_start <= kScriptBudgetMs; }

// Why the step cannot fetch yet: an effect the wait policy waits for, a
// message being typed or the message window fading.
[[gnu::noinline]] bool asked_to_wait(Engine& e) {
  int blocking = e.state.blocking_visual;
  if (blocking != 0) {
    // Policy 1 waits for the uncuttable effects and the transitions but not
    // for a sprite command's transition; other values never wait.
    int policy = system_variable(e.vars, kEffectWaitPolicy);
    if (policy == 0 || (policy == 1 && blocking < kBlockingSpriteTransition)) return true;
  }
  return e.services.text_holds_story(e);
}

int clamp_reported(Engine& e, int value, int low, int high, std::string_view what) {
  if (value >= low && value <= high) return value;
  report_script_error(e, "セーブデータの値が範囲外: ", what);
  return std::clamp(value, low, high);
}

}  // namespace

int find_slot_label(const ScriptSlot& slot, std::string_view name) {
  std::string key = kit::sjis_upper(name);
  for (std::size_t i = 0; i < slot.label_keys.size(); ++i) {
    if (slot.label_keys[i] == key) return slot.label_offsets[i];
  }
  return -1;
}

bool fetch_record(const ScriptSlot& slot, int offset, CommandRecord& out) {
  const auto size = static_cast<int>(slot.code.size());
  if (offset < 0 || offset > size - 4) return false;
  const std::uint8_t* at = slot.code.data() + offset;
  const std::span<const std::uint8_t> head(at, 4);  // line, length and kind; checked above
  int length = at[2];
  if (length == 0 || offset + 3 + length > size) return false;
  out.offset = offset;
  out.line = kit::read_i16(head, 0);
  out.length = length;
  out.kind = at[3];
  out.arguments = std::span<const std::uint8_t>(at + 4, static_cast<std::size_t>(length - 1));
  out.slot = &slot;
  out.overrun = false;
  return true;
}

void set_block_depth(Engine& e, int depth) {
  e.interpreter.block_depth = depth;
  system_variable(e.vars, kBlockDepthVariable) = depth;
}

void set_call_level(Engine& e, int level) {
  e.interpreter.call_level = level;
  system_variable(e.vars, kCallLevelVariable) = level;
}

int stop_script(Engine& e, std::string_view message_utf8) {
  report_script_error(e, message_utf8);
  e.state.scene_mode = kSceneStopped;
  return kStepYield;
}

int report_bad_record(Engine& e, int offset) {
  report_script_error(e, "不正なレコード(オフセット", std::to_string(offset), ")");
  e.state.scene_mode = kSceneStopped;
  return kStepYield;
}

bool enter_block(Engine& e) {
  if (e.interpreter.block_depth >= kMaxBlockLevel) {
    stop_script(e, "ブロックネストエラー。停止します。");
    return false;
  }
  set_block_depth(e, e.interpreter.block_depth + 1);
  return true;
}

void create_script_slots(Engine& e) {
  for (ScriptSlot& slot : e.interpreter.slots) {
    slot = ScriptSlot{};
    slot.code.reserve(kSlotCodeBytes);
  }
}

int load_script(Engine& e, std::string_view name, int slot) {
  if (slot < 0 || slot >= kScriptSlotCount) return -1;
  if (load_quietly(e, name, slot)) return 0;
  report_missing_script_file(e, "スクリプト", name, "がない", scripts_looked_in(e));
  return -1;
}

bool script_available(Engine& e, std::string_view name, int& code_size) {
  CompiledScript compiled;
  int base = -1;
  if (name.empty() || !fetch_compiled(e, name, compiled, base)) return false;
  code_size = static_cast<int>(compiled.code.size());
  return true;
}

int change_script(Engine& e, std::string_view target, bool push) {
  Interpreter& in = e.interpreter;
  ScriptSlot& story = in.slots[kStorySlot];
  // Copies: the target text may live in the story slot that is replaced.
  std::string text(target);
  // ':' is never the second byte of a double-byte character.
  std::size_t colon = text.find(':');
  std::string name = text.substr(0, colon);
  std::string label = colon == std::string::npos ? std::string() : text.substr(colon + 1);

  const int caller_level = in.call_level;
  if (push) {
    if (caller_level >= kMaxCallLevel) {
      report_script_error(e, "CALLのネストが深すぎる: ", text);
      return -1;
    }
    CallEntry& caller = in.calls[static_cast<std::size_t>(caller_level)];
    caller.script = story.name;
    caller.return_offset = story.resume_offset;
    set_call_level(e, caller_level + 1);
    in.calls[static_cast<std::size_t>(caller_level + 1)].entry_depth = in.block_depth;
  } else {
    set_call_level(e, 0);
    set_block_depth(e, 0);
    in.calls[0].entry_depth = 0;
  }
  if (!load_quietly(e, name, kStorySlot)) {
    if (push) set_call_level(e, caller_level);
    report_missing_script_file(e, "スクリプト(", name, ")がない", scripts_looked_in(e));
    return -1;
  }
  if (!label.empty()) {
    int offset = find_slot_label(story, label);
    if (offset < 0)
      report_script_error(e, "ラベル:", label);
    else
      story.resume_offset = offset;
  }
  e.state.text_wait = kWaitNone;
  return 0;
}


namespace {

// Runs the record at the resume offset when it is a simple assignment and
// the skip flag does not remove it; -1 (nothing done) otherwise.
inline int run_simple_step(Engine& e) {
  Interpreter& in = e.interpreter;
  ScriptSlot& story = in.slots[kStorySlot];
  const auto offset = static_cast<unsigned>(story.resume_offset);
  if (offset >= story.simple_assignments.size() || in.skip_flag == 1) return -1;
  const auto shape = static_cast<SimpleShape>(story.simple_assignments[offset]);
  if (shape == kNotSimple) return -1;
  const std::uint8_t* const at = story.code.data() + offset;
  run_simple_assignment(e, at + 4, shape);
  in.command_start = static_cast<int>(offset);
  story.line = kit::read_i16(std::span(at, 2), 0);  // a record marked simple lies inside the code
  story.resume_offset = static_cast<int>(offset + 3 + at[2]);
  return system_variable(e.vars, kYieldAfterEveryCommand) != 0 ? kStepYield : kStepContinue;
}

// Any record, every case: faults, the skip flag, the command table.
[[gnu::noinline]] int run_record(Engine& e) {
  Interpreter& in = e.interpreter;
  ScriptSlot& story = in.slots[kStorySlot];
  const int offset = story.resume_offset;
  in.command_start = offset;
  CommandRecord record;
  if (!fetch_record(story, offset, record)) return report_bad_record(e, offset);
  story.line = record.line;
  if (in.skip_flag == 1 && record.kind != static_cast<std::uint8_t>(RecordKind::block_open)) {
    in.skip_flag = 0;
    story.resume_offset = record.next_offset();
    return kStepContinue;
  }
  int result = kStepContinue;
  if (record.kind == static_cast<std::uint8_t>(RecordKind::assignment)) {
    story.resume_offset = record.next_offset();
    evaluate_assignment(e, record.arguments);
  } else {
    in.program_counter = record.next_offset();
    if (CommandHandler handler = e.commands.handlers[record.kind]) result = handler(e, record);
    if (record.overrun) report_script_error(e, "パラメータが足りない");
    story.resume_offset = in.program_counter;
  }
  if (result == kStepContinue && system_variable(e.vars, kYieldAfterEveryCommand) != 0) return kStepYield;
  return result;
}

// One step. `waits_clear` comes in true when the waits were found clear
// before the previous step and that step ran a simple assignment, which
// changes none of them, so they need no asking again; it goes out telling
// the same for the next step.
inline int step(Engine& e, bool& waits_clear) {
  if (!waits_clear && asked_to_wait(e)) return kStepYield;
  const int result = run_simple_step(e);
  waits_clear = result >= 0;
  return waits_clear ? result : run_record(e);
}

}  // namespace

int interpreter_step(Engine& e) {
  bool waits_clear = false;
  return step(e, waits_clear);
}

void run_story_steps(Engine& e) {
  EngineState& s = e.state;
  bool waits_clear = false;
  int simple_since_clock = 0;
  while (true) {
    const int result = step(e, waits_clear);
    if (waits_clear) {
      // A simple assignment changes nothing this loop watches but the time,
      // and it takes a few nanoseconds: the clock is read after every 16th.
      if (result == kStepYield) return;
      if (++simple_since_clock < kSimpleStepsPerClockRead) continue;
      simple_since_clock = 0;
      if (!within_budget(e)) return;
      continue;
    }
    simple_since_clock = 0;
    // A command that asked for one more step gets it whatever the first
    // returned; a chain of such steps still ends with the frame's budget.
    for (bool first = true; s.step_again != 0 && (first || within_budget(e)); first = false) {
      s.step_again = 0;
      step(e, waits_clear);
    }
    if (result == kStepYield || !story_can_run(s) || !within_budget(e)) return;
  }
}

void store_interpreter_state(Engine& e) {
  const Interpreter& in = e.interpreter;
  VariableBanks& vars = e.vars;
  const EngineState& s = e.state;
  // A choice command runs again after loading and opens its block again.
  bool choice_open = s.scene_mode == kSceneChoice || s.scene_mode == kSceneClickMap;
  system_variable(vars, kCallLevelVariable) = in.call_level;
  system_variable(vars, kBlockDepthVariable) = in.block_depth - (choice_open ? 1 : 0);
  system_variable(vars, kCommandStartVariable) = in.command_start;
  system_variable(vars, kSavedSceneModeVariable) = s.scene_mode;
  system_variable(vars, kSavedTextWaitVariable) = s.text_wait;
  for (int level = 0; level < kLevels; ++level) {
    const auto k = static_cast<std::size_t>(level);
    system_variable(vars, kLevelTableVariables + level) = in.level_table[k];
    system_variable(vars, kReturnOffsetVariables + level) = in.calls[k].return_offset;
    system_variable(vars, kEntryDepthVariables + level) = in.calls[k].entry_depth;
    system_variable(vars, kChoiceEndVariables + level) = in.choice_end[k];
  }
}

int restore_interpreter_state(Engine& e, std::string_view story_script,
                              const std::array<std::string, kLevels>& call_scripts) {
  Interpreter& in = e.interpreter;
  const VariableBanks& vars = e.vars;
  if (load_script(e, story_script, kStorySlot) != 0) return -1;
  set_call_level(e, clamp_reported(e, system_variable(vars, kCallLevelVariable), 0, kMaxCallLevel, "53800"));
  set_block_depth(e, clamp_reported(e, system_variable(vars, kBlockDepthVariable), 0, kMaxBlockLevel, "53801"));
  for (int level = 0; level < kLevels; ++level) {
    const auto k = static_cast<std::size_t>(level);
    in.level_table[k] = system_variable(vars, kLevelTableVariables + level);
    in.calls[k].script = call_scripts[k];
    in.calls[k].return_offset = system_variable(vars, kReturnOffsetVariables + level);
    in.calls[k].entry_depth = clamp_reported(e, system_variable(vars, kEntryDepthVariables + level), 0,
                                             kMaxBlockLevel, std::to_string(kEntryDepthVariables + level));
    in.choice_end[k] = system_variable(vars, kChoiceEndVariables + level);
  }
  in.command_start = system_variable(vars, kCommandStartVariable);
  in.slots[kStorySlot].resume_offset = in.command_start;
  in.skip_flag = 0;
  e.state.text_wait = kWaitNone;
  e.state.scene_mode = kSceneStory;
  return 0;
}

}  // namespace quor
