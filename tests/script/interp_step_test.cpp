// The step and the step loop: message lines and read marks, pacing within a
// frame, malformed scripts, and the state that saved games keep.
#include <gtest/gtest.h>

#include "script/compiled.h"
#include "script/interp_rig.h"
#include "script/interpreter_internal.h"

namespace quor {
namespace {

using test::has_report;
using test::ScriptRig;

// The service callbacks are free functions without access to the fixture, so they record into
// these globals, which SetUp resets before each test.
std::vector<std::string> shown;
int quick_button_refreshes = 0;
int choice_menus = 0;

void capture_message(Engine&, std::string_view text) { shown.push_back(kit::sjis_to_utf8(text)); }
void count_refresh(Engine&) { ++quick_button_refreshes; }
// Leaving story mode is what ends run_steps at a SELECT, with the menu still open and its block
// entered.
void open_menu(Engine& e) {
  ++choice_menus;
  e.state.scene_mode = kSceneChoice;
}

// The callbacks are installed on the fixture's own rig only. A test that builds a fresh ScriptRig
// gets the idle text services and must set the callbacks it needs itself.
class StepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shown.clear();
    quick_button_refreshes = 0;
    choice_menus = 0;
    rig.e.services.show_message = capture_message;
    rig.e.services.refresh_quick_buttons = count_refresh;
    rig.e.services.show_choices = open_menu;
  }
  // Loads the script without running a record, so that a test can step through it or set
  // frame_start first. A failed ASSERT here leaves only this function, and the calling test goes
  // on.
  void start(std::string_view source, int read_mark_base = -1) {
    rig.add("MAIN", source, read_mark_base);
    ASSERT_EQ(change_script(rig.e, "MAIN", false), 0);
  }
  // Offset of the first record of `kind` in the story slot.
  int offset_of(RecordKind kind) {
    CommandRecord r;
    // Walks from record to record by next_offset, because a kind byte can be recognised only at a
    // record's start. The walk ends when no further record can be fetched.
    for (int at = 0; fetch_record(rig.story(), at, r); at = r.next_offset())
      if (r.kind == static_cast<std::uint8_t>(kind)) return at;
    return -1;
  }
  ScriptRig rig;
};

TEST_F(StepTest, MessageLineYieldsAndMarksItsLineRead) {
  start("!V1=1\nはじめ\nつぎ\n", 100);
  EXPECT_EQ(interpreter_step(rig.e), kStepContinue);
  EXPECT_EQ(interpreter_step(rig.e), kStepYield);
  ASSERT_EQ(shown, std::vector<std::string>{"はじめ"});
  int after_message = offset_of(RecordKind::page_wait);
  EXPECT_EQ(rig.e.interpreter.command_start, after_message);  // a message line points past itself
  EXPECT_TRUE(test_bit(rig.e.vars.read_marks, 101));  // base + line 1
  EXPECT_EQ(rig.e.state.already_read, 0);

  // For the wait, command_start is the offset of the record itself. The message before it already
  // pointed there, so the value does not change between the two steps.
  EXPECT_EQ(interpreter_step(rig.e), kStepYield);  // the implicit page wait
  EXPECT_EQ(rig.e.state.text_wait, kWaitPageClick);
  EXPECT_EQ(rig.e.interpreter.command_start, after_message);
}

TEST_F(StepTest, ReadMarksDecideTheAlreadyReadFlagAndSkip) {
  struct Case {
    const char* name;
    int base, skip_setting, unread_skip;
    bool marked;
    int skip_before, already_read, skip_after;
  } cases[] = {
      {"no read marks: always read", -1, 0, 0, false, 1, 1, 1},
      {"unread text stops skip under setting 0", 10, 0, 0, false, 1, 0, 0},
      {"unread text stops skip under setting 1", 10, 1, 0, false, 1, 0, 0},
      {"setting 2 skips unread text", 10, 2, 0, false, 1, 0, 1},
      {"read text under setting 1 takes the unread-skip flag", 10, 1, 1, true, 0, 1, 1},
      {"read text under setting 0 keeps skip as it is", 10, 0, 0, true, 1, 1, 1},
  };
  for (const auto& c : cases) {
    ScriptRig fresh;
    fresh.e.services.refresh_quick_buttons = count_refresh;
    quick_button_refreshes = 0;
    fresh.add("MAIN", "文\n", c.base);
    ASSERT_EQ(change_script(fresh.e, "MAIN", false), 0);
    setting(fresh.e.vars, 65) = c.skip_setting;
    fresh.e.state.unread_skip = c.unread_skip;
    fresh.e.state.skip_mode = c.skip_before;
    if (c.marked) set_bit(fresh.e.vars.read_marks, c.base, true);
    interpreter_step(fresh.e);
    EXPECT_EQ(fresh.e.state.already_read, c.already_read) << c.name;
    EXPECT_EQ(system_variable(fresh.e.vars, 53809), c.already_read) << c.name;
    EXPECT_EQ(fresh.e.state.skip_mode, c.skip_after) << c.name;
    // The refresh is expected only when the flag changes, from 0 to 1, so the expected count
    // equals already_read.
    EXPECT_EQ(quick_button_refreshes, c.already_read) << c.name;  // the flag started at 0
    if (c.base >= 0) {
      EXPECT_TRUE(test_bit(fresh.e.vars.read_marks, c.base)) << c.name;
    }
  }
}

// Both scripts loop for ever without a wait, so only the time budget can end the call. One jumps
// after each assignment, the other runs 200 assignments between jumps, so the clock must be
// watched in straight runs as well as at jumps.
TEST_F(StepTest, StepLoopStopsAtTheFrameBudget) {
  std::string straight = ":top\n";
  for (int i = 0; i < 200; ++i) straight += "!V1=V1+1\n";
  straight += "@GO top\n";
  for (const std::string& source : {std::string(":top\n!V1=V1+1\n@IF V1>0 @GO top\n"), straight}) {
    ScriptRig fresh;
    // A step limit of 0 loads the script and runs nothing, so the budget is measured from the
    // frame_start set next.
    fresh.run_script(source, 0);
    fresh.e.state.frame_start = kit::now_ms(fresh.kit);
    run_story_steps(fresh.e);
    int elapsed = kit::now_ms(fresh.kit) - fresh.e.state.frame_start;
    EXPECT_GT(elapsed, kScriptBudgetMs);
    EXPECT_LE(elapsed, kScriptBudgetMs + 1);
    EXPECT_GT(fresh.var(1), 100);  // many records ran in the one frame
    int after_first_frame = fresh.var(1);
    fresh.e.state.frame_start = kit::now_ms(fresh.kit);
    run_story_steps(fresh.e);
    EXPECT_GT(fresh.var(1), after_first_frame);  // and the next frame goes on
  }
}

TEST_F(StepTest, StepAgainRunsOneMoreRecordAfterAYield) {
  // Kind 85 stands for any command that yields and asks for one more step.
  rig.e.commands.handlers[85] = [](Engine& e, const CommandRecord&) {
    e.state.step_again = 1;
    return kStepYield;
  };
  start("@POS_SPR 0,1,2,3\n!V1=1\n!V2=1\n");
  rig.e.state.frame_start = kit::now_ms(rig.kit);
  // The handler yields, the one extra step sets V1, and the loop then stops before V2. The request
  // is used up, so step_again is back at 0.
  run_story_steps(rig.e);
  EXPECT_EQ(rig.var(1), 1);
  EXPECT_EQ(rig.var(2), 0);
  EXPECT_EQ(rig.e.state.step_again, 0);
}

TEST_F(StepTest, StepLoopStopsWhenTheStoryMustWait) {
  // A continue-at-once command followed by a page wait: the wait ends the
  // frame even though the step that set it ran as the extra step.
  rig.e.commands.handlers[85] = [](Engine& e, const CommandRecord&) {
    e.state.step_again = 1;
    return kStepContinue;
  };
  start("@POS_SPR 0,1,2,3\n\\\n!V1=1\n");
  rig.e.state.frame_start = kit::now_ms(rig.kit);
  run_story_steps(rig.e);
  EXPECT_EQ(rig.e.state.text_wait, kWaitPageClick);
  EXPECT_EQ(rig.var(1), 0);
}

// S10 is variable 53010. The assignment that sets it already yields, so the first call ends before
// V1 and the second runs just the V1 record.
TEST_F(StepTest, SystemVariable53010YieldsAfterEveryCommand) {
  start("!S10=1\n!V1=1\n!V2=1\n");
  rig.e.state.frame_start = kit::now_ms(rig.kit);
  run_story_steps(rig.e);
  EXPECT_EQ(rig.var(1), 0);
  run_story_steps(rig.e);
  EXPECT_EQ(rig.var(1), 1);
  EXPECT_EQ(rig.var(2), 0);
}

// Variable 53012 selects which blocking_visual values hold the story: policy 0 waits on 1 and 3,
// policy 1 on 1 and 2 but not 3, and policy 2 on neither 1 nor 3. A held step must leave V1 alone,
// since its record has yet to run.
TEST_F(StepTest, WaitsBeforeFetching) {
  struct Case {
    int policy, blocking;
    bool waits;
  } cases[] = {
      {0, 0, false}, {0, 1, true},  {0, 3, true},  {1, 0, false}, {1, 1, true},
      {1, 2, true},  {1, 3, false}, {2, 1, false}, {2, 3, false},
  };
  for (const auto& c : cases) {
    ScriptRig fresh;
    fresh.run_script("!V1=V1+1\n", 0);
    ASSERT_EQ(change_script(fresh.e, "MAIN", false), 0);
    system_variable(fresh.e.vars, 53012) = c.policy;
    fresh.e.state.blocking_visual = c.blocking;
    int result = interpreter_step(fresh.e);
    EXPECT_EQ(fresh.var(1), c.waits ? 0 : 1) << "policy " << c.policy << " blocking " << c.blocking;
    if (c.waits) {
      EXPECT_EQ(result, kStepYield);
    }
  }
  // A message still being typed and a fading window hold the step too.
  start("!V1=V1+1\n");
  rig.e.services.text_holds_story = [](Engine&) { return true; };
  EXPECT_EQ(interpreter_step(rig.e), kStepYield);
  EXPECT_EQ(rig.var(1), 0);
}

// A compiled script made of hand-written code bytes and strings.
std::vector<std::uint8_t> hand_made(std::vector<std::uint8_t> code, std::vector<std::string> strings = {}) {
  // Bypasses the compiler but writes a proper container, so the damage lies only in the code
  // bytes. The caller supplies the closing 0 byte.
  CompiledScript script;
  script.code = std::move(code);
  script.strings = std::move(strings);
  return write_compiled_script(script);
}

// Ten plain block opens in a row: one more than the block tables hold.
std::vector<std::uint8_t> ten_block_opens() {
  std::vector<std::uint8_t> code;
  // Each open takes 7 bytes: a two-byte line number, a length of 4, then the kind 8 and three
  // argument bytes, which the length counts. The first nine opens reach depth 9 and the tenth
  // stops the script.
  for (int i = 0; i < 10; ++i) code.insert(code.end(), {0, 0, 4, 8, 0, 0, 0});
  code.push_back(0);
  return code;
}

// In the block close case, 0x30 0x75 is a target stored low byte first, 0x7530 = 30000, the offset
// named in the report. The unhandled kind 200 has length 3 and is passed over, and the page wait
// behind it ends the frame.
TEST_F(StepTest, MalformedRecordsAreReportedWithoutRunningAway) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> code;
    const char* report;  // nullptr: none expected
    bool stops;
  } cases[] = {
      {"a record length of 0", {0, 0, 0, 6, 0}, "不正なレコード(オフセット0)", true},
      {"a record longer than the code", {0, 0, 9, 6, 0}, "不正なレコード", true},
      {"a block close jumping past the code", {0, 0, 4, 8, 0, 0, 0, 0, 0, 4, 9, 2, 0x30, 0x75, 0}, "不正なレコード(オフセット30000)", true},
      {"a string index past the table", {0, 0, 3, 1, 5, 0, 0}, "文字列番号が範囲外: 5", false},
      {"arguments cut short", {0, 0, 1, 28, 0, 0, 1, 31, 0}, "パラメータが足りない", false},
      {"a kind without a handler", {0, 0, 3, 200, 1, 2, 0, 0, 1, 4, 0}, nullptr, false},
      {"a block opened past depth 9", ten_block_opens(), "ブロックネストエラー。停止します。", true},
  };
  for (const auto& c : cases) {
    ScriptRig fresh;
    fresh.scripts["BAD"] = hand_made(c.code);
    ASSERT_EQ(change_script(fresh.e, "BAD", false), 0) << c.name;
    fresh.e.state.frame_start = kit::now_ms(fresh.kit);
    run_story_steps(fresh.e);
    auto reports = fresh.take_reports();
    if (c.report) {
      EXPECT_TRUE(has_report(reports, c.report)) << c.name;
    }
    // A kind without a handler is still a well-formed record, so it must not be reported as an
    // invalid one.
    if (!c.report) {
      EXPECT_FALSE(has_report(reports, "不正")) << c.name;
    }
    if (c.stops) {
      EXPECT_EQ(fresh.e.state.scene_mode, kSceneStopped) << c.name;
    }
    // Damaged code must give the frame back within the same limit as a working script.
    EXPECT_LE(kit::now_ms(fresh.kit) - fresh.e.state.frame_start, kScriptBudgetMs + 1) << c.name;
  }
}

// MAIN can be loaded, so its refusal for slot 4 is due to the slot number alone. A failed load
// leaves the earlier script in place. A lower-case name finds the script too, and the slot keeps
// the upper-case form.
TEST_F(StepTest, LoadingRefusesBrokenScriptsAndKeepsTheSlot) {
  start("!V1=1\n");
  std::vector<std::uint8_t> broken = hand_made({0, 0, 1, 0, 0});
  broken[4] = 0xFF;  // a code size larger than the body
  rig.scripts["BROKEN"] = broken;
  EXPECT_EQ(load_script(rig.e, "BROKEN", kStorySlot), -1);
  EXPECT_EQ(load_script(rig.e, "MISSING", kStorySlot), -1);
  EXPECT_EQ(load_script(rig.e, "MAIN", 4), -1);
  EXPECT_EQ(rig.story().name, "MAIN");
  auto reports = rig.take_reports();
  EXPECT_TRUE(has_report(reports, "スクリプトBROKENがない"));
  EXPECT_TRUE(has_report(reports, "スクリプトMISSINGがない"));
  EXPECT_EQ(load_script(rig.e, "main", kRuleSlot), 0);
  EXPECT_EQ(rig.e.interpreter.slots[kRuleSlot].name, "MAIN");
}

TEST_F(StepTest, ALoadedGameRepeatsTheRecordThatWasRunning) {
  start("!V1=V1+1\n話す\n!V2=1\n");
  rig.run_steps();
  ASSERT_EQ(rig.e.state.text_wait, kWaitPageClick);
  ASSERT_EQ(shown.size(), 1u);
  int page_wait = offset_of(RecordKind::page_wait);
  store_interpreter_state(rig.e);
  EXPECT_EQ(system_variable(rig.e.vars, 53802), page_wait);
  EXPECT_EQ(system_variable(rig.e.vars, 53806), kWaitPageClick);
  // Only the system variables are copied, because the interpreter's position and wait are stored
  // there. V variables are not rolled back, so V1 would become 2 if the load ran the first record
  // again.
  const std::vector<std::int32_t> saved_system_variables = rig.e.vars.s;

  // The game goes on and is loaded again.
  rig.e.state.text_wait = kWaitNone;
  rig.run_steps();
  ASSERT_EQ(rig.var(2), 1);
  // restore_interpreter_state reads the position from the system variables, so the saved ones must
  // be back before the call.
  rig.e.vars.s = saved_system_variables;
  ASSERT_EQ(restore_interpreter_state(rig.e, "MAIN", {}), 0);
  EXPECT_EQ(rig.e.state.scene_mode, kSceneStory);
  EXPECT_EQ(interpreter_step(rig.e), kStepYield);
  EXPECT_EQ(rig.e.state.text_wait, kWaitPageClick);  // the page wait again, not the message
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(rig.var(1), 1);
}

TEST_F(StepTest, AGameSavedDuringAChoiceOpensTheChoiceAgain) {
  start("{\n@SELECT\n{\n<yes\n!V1=1\n<no\n!V1=2\n}\n}\n");
  rig.run_steps();
  ASSERT_EQ(choice_menus, 1);
  ASSERT_EQ(rig.e.interpreter.block_depth, 2);
  store_interpreter_state(rig.e);
  // The SELECT sits inside a plain block, so the depth is 2 while the menu is open. Saving 2 would
  // put the repeated SELECT at depth 3, so the depth before it, 1, is saved.
  EXPECT_EQ(system_variable(rig.e.vars, 53801), 1);  // the SELECT opens its block again
  ASSERT_EQ(restore_interpreter_state(rig.e, "MAIN", {}), 0);
  EXPECT_EQ(rig.e.interpreter.block_depth, 1);
  interpreter_step(rig.e);
  EXPECT_EQ(choice_menus, 2);
  EXPECT_EQ(rig.e.interpreter.block_depth, 2);
  EXPECT_EQ(rig.e.interpreter.choices[2].count, 2);
}

// A level from a save is brought into range before use, since block_depth selects a choice table:
// 40 becomes kMaxCallLevel and -3 becomes 0. The load still succeeds, with two reports for the two
// corrections.
TEST_F(StepTest, RestoringClampsLevelsFromTheSave) {
  start("!V1=1\n");
  system_variable(rig.e.vars, 53800) = 40;
  system_variable(rig.e.vars, 53801) = -3;
  ASSERT_EQ(restore_interpreter_state(rig.e, "MAIN", {}), 0);
  EXPECT_EQ(rig.e.interpreter.call_level, kMaxCallLevel);
  EXPECT_EQ(rig.e.interpreter.block_depth, 0);
  EXPECT_EQ(rig.take_reports().size(), 2u);
}

}  // namespace
}  // namespace quor
