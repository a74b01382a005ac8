// Line kinds, blocks, conditions and loops, jumps and calls.
#include <string>

#include "core/engine.h"
#include "script/compiled.h"
#include "script/debug.h"
#include "script/expression.h"
#include "script/interpreter.h"
#include "script/interpreter_internal.h"

namespace quor {
namespace {

// Entries 0 to 3 of the name table can be chosen as speaker by number. The TITLE command stores
// the save title in the same table.
constexpr int kCharacterNames = 4;
constexpr int kLineWaitAutoLength = 20;

bool in_recollection(const Engine& e) {
  return system_variable(e.vars, kPlayStateVariable) == kPlayStateRecollection;
}

int ignore_record(Engine&, const CommandRecord&) { return kStepContinue; }

// Read marks of a message line and the already-read flag that skip needs.
void mark_read(Engine& e, int line) {
  EngineState& s = e.state;
  const int before = s.already_read;
  const int base = e.interpreter.read_mark_base;
  // With a negative base no mark is tested or set: the line counts as read and the skip mode stays
  // as it is.
  if (base < 0) {
    s.already_read = 1;
  } else {
    const int mark = base + line;
    const int skip_setting = setting(e.vars, kSettingSkip);
    if (test_bit(e.vars.read_marks, mark)) {
      s.already_read = 1;
      // Under setting 1 a read line takes the skip mode from unread_skip and an unread line clears
      // it. Under setting 0 an unread line clears it too, but a read line leaves it alone. Other
      // settings never change it here.
      if (skip_setting == 1) s.skip_mode = s.unread_skip;
    } else {
      s.already_read = 0;
      if (skip_setting == 0 || skip_setting == 1) s.skip_mode = 0;
    }
    // Set only after the test above, or a line shown for the first time would already count as
    // read.
    set_bit(e.vars.read_marks, mark, true);
  }
  system_variable(e.vars, kAlreadyReadVariable) = s.already_read;
  if (s.already_read != before) e.services.refresh_quick_buttons(e);
}

int message_line(Engine& e, const CommandRecord& r) {
  std::string_view text = r.text(e, 0);
  // The staff roll takes the line as it comes; it is neither typed nor read-marked.
  if (e.state.scene_mode == kSceneStaffRoll) {
    e.services.add_roll_line(e, text);
    return kStepYield;
  }
  e.services.show_message(e, text);
  e.interpreter.command_start = r.next_offset();
  mark_read(e, r.line);
  return kStepYield;
}

int empty_line(Engine& e, const CommandRecord& r) {
  if (e.state.scene_mode == kSceneStaffRoll) e.services.add_roll_line(e, {});  // a line's worth of time
  e.interpreter.command_start = r.next_offset();
  return kStepContinue;
}

int page_wait(Engine& e, const CommandRecord&) {
  e.state.text_wait = kWaitPageClick;
  return kStepYield;
}

int line_wait(Engine& e, const CommandRecord&) {
  EngineState& s = e.state;
  s.text_wait = kWaitLineClick;
  // Integer division makes 20 / 15 + 5 equal 6, so auto mode 1 waits 12 counts and auto mode 2
  // waits 18.
  if (s.auto_mode != 0) s.auto_countdown = (kLineWaitAutoLength / 15 + 5) * (s.auto_mode + 1);
  return kStepYield;
}

int speaker_by_name(Engine& e, const CommandRecord& r) {
  int n = r.number(0);
  if (n >= kCharacterNames) {
    report_script_error(e, "名前番号が範囲外: ", std::to_string(n));
    return kStepContinue;
  }
  e.services.set_speaker(e, e.state.name_table[static_cast<std::size_t>(n)]);
  return kStepContinue;
}

int speaker_by_text(Engine& e, const CommandRecord& r) {
  std::string_view name = r.text(e, 0);
  e.services.set_speaker(e, name);
  return kStepContinue;
}

// A block open reached while the skip flag is 1 removes the whole block.
int block_open(Engine& e, const CommandRecord& r) {
  Interpreter& in = e.interpreter;
  // The flag ties IF, LOOP and ELSE to the block that follows: 0 opens it, 1 removes it, 2 records
  // that it was removed. The jump target must lie beyond the block's close record, because this
  // path does not raise the depth that the close would lower.
  if (in.skip_flag == 1) {
    in.program_counter = r.number(1);
    in.skip_flag = 2;
    return kStepContinue;
  }
  return enter_block(e) ? kStepContinue : kStepYield;
}

int block_close(Engine& e, const CommandRecord& r) {
  Interpreter& in = e.interpreter;
  if (in.block_depth < 1) return stop_script(e, "ブロックネストエラー。停止します。");
  set_block_depth(e, in.block_depth - 1);
  // The depth is already lowered when a loop goes back, so every pass opens its block at the same
  // depth instead of one deeper.
  if (r.number(0) == kBlockLoop) in.program_counter = r.number(1);
  return kStepContinue;
}

int if_or_loop(Engine& e, const CommandRecord& r) {
  // Only the flag is set here; the block open record that comes next acts on it.
  e.interpreter.skip_flag = evaluate_condition(e, r.arguments) ? 0 : 1;
  return kStepContinue;
}

int else_(Engine& e, const CommandRecord&) {
  int& flag = e.interpreter.skip_flag;
  // 2, left by a removed block, becomes 0 and lets the ELSE block open. Any other value becomes 1,
  // so the ELSE block is removed.
  flag = flag == 2 ? 0 : 1;
  return kStepContinue;
}

// BREAK, and an option line reached in sequence: on to the close record of
// the choice block of the current depth.
int leave_choice(Engine& e, const CommandRecord&) {
  Interpreter& in = e.interpreter;
  // The close record still has to run, as it is what lowers the depth; nothing is lowered here.
  in.program_counter = in.choice_end[static_cast<std::size_t>(in.block_depth)];
  return kStepContinue;
}

int go(Engine& e, const CommandRecord& r) {
  Interpreter& in = e.interpreter;
  std::string_view label = r.text(e, 0);
  int offset = find_slot_label(in.slots[kStorySlot], label);
  if (offset < 0) {
    report_script_error(e, "ラベル:", label);
    return kStepContinue;
  }
  in.program_counter = offset;
  // A label may lie outside the blocks that are open now, so the depth falls back to the one this
  // call level began with: entered at depth 1 and now at 3, it returns to 1.
  set_block_depth(e, in.calls[static_cast<std::size_t>(in.call_level)].entry_depth);
  return kStepContinue;
}

int jump(Engine& e, const CommandRecord& r) {
  // A recollection ends where its scene would jump away; the jump is never taken.
  if (in_recollection(e)) {
    e.services.end_scene_replay(e);
    return kStepYield;
  }
  // Copied because the text is a view into the story slot, which change_script reloads.
  std::string target(r.text(e, 0));
  // The interpreter copies the program counter into the resume offset after the handler, so
  // without this the new script would start at an offset of the old one. On failure the counter
  // stays on the next record.
  if (change_script(e, target, false) == 0) e.interpreter.program_counter = e.interpreter.slots[kStorySlot].resume_offset;
  return kStepContinue;
}

int call(Engine& e, const CommandRecord& r) {
  Interpreter& in = e.interpreter;
  std::string target(r.text(e, 0));
  // The slot's resume offset is otherwise updated only after the handler returns, so the place to
  // come back to must be stored before change_script replaces the script.
  in.slots[kStorySlot].resume_offset = r.next_offset();
  if (change_script(e, target, true) == 0) in.program_counter = in.slots[kStorySlot].resume_offset;
  return kStepContinue;
}

int return_(Engine& e, const CommandRecord&) {
  Interpreter& in = e.interpreter;
  if (in.call_level == 1 && in_recollection(e)) {  // as for a jump
    e.services.end_scene_replay(e);
    return kStepYield;
  }
  if (in.call_level == 0) return stop_script(e, "ネストエラーでリターンできない");
  // Read before the call level drops: the entry of the level being left holds the depth to
  // restore.
  set_block_depth(e, in.calls[static_cast<std::size_t>(in.call_level)].entry_depth);
  set_call_level(e, in.call_level - 1);
  const CallEntry& caller = in.calls[static_cast<std::size_t>(in.call_level)];
  if (load_script(e, caller.script, kStorySlot) != 0) {
    e.state.scene_mode = kSceneStopped;
    return kStepYield;
  }
  in.program_counter = caller.return_offset;
  return kStepYield;
}

int stop(Engine& e, const CommandRecord&) {
  // The program counter is left alone, so STOP ends skipping and gives up the frame, and the
  // script later goes on with the next record.
  e.state.skip_mode = 0;
  return kStepYield;
}

}  // namespace

void register_flow_commands(CommandTable& table) {
  for (RecordKind kind : {RecordKind::no_op, RecordKind::comment, RecordKind::label, RecordKind::unmatched})
    set_handler(table, kind, ignore_record);
  table.handlers[11] = ignore_record;  // kinds 11 and 15 are never written
  table.handlers[15] = ignore_record;
  set_handler(table, RecordKind::message, message_line);
  set_handler(table, RecordKind::empty_line, empty_line);
  set_handler(table, RecordKind::page_wait, page_wait);
  set_handler(table, RecordKind::line_wait, line_wait);
  set_handler(table, RecordKind::speaker_name, speaker_by_name);
  set_handler(table, RecordKind::speaker_text, speaker_by_text);
  set_handler(table, RecordKind::block_open, block_open);
  set_handler(table, RecordKind::block_close, block_close);
  // An option's body starts after its own option line, so reaching the next option line means that
  // the body is finished; it must not run on into the next one.
  set_handler(table, RecordKind::option, leave_choice);
  set_handler(table, RecordKind::break_, leave_choice);
  set_handler(table, RecordKind::if_, if_or_loop);
  set_handler(table, RecordKind::loop, if_or_loop);
  set_handler(table, RecordKind::else_, else_);
  set_handler(table, RecordKind::go, go);
  set_handler(table, RecordKind::jmp, jump);
  set_handler(table, RecordKind::call, call);
  set_handler(table, RecordKind::end, return_);
  set_handler(table, RecordKind::stop, stop);
}

}  // namespace quor
