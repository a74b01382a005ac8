// Commands of waiting and pacing, game state and development, and the
// report formats.
#include <gtest/gtest.h>

#include "script/debug.h"
#include "script/interp_rig.h"

namespace quor {
namespace {

using test::has_report;
using test::ScriptRig;

// Gives each test a fresh rig, so nothing carries over between tests. Within one test the
// interpreter state does persist from one run_first call to the next, which is why the tests set
// or clear fields by hand before a command whose effect they want to see.
class CommandTest : public ::testing::Test {
 protected:
  // Runs the first record of `source`; returns the step's result.
  int run_first(std::string_view source) {
    // Tests call this repeatedly under the one name MAIN and rely on the newest source being the
    // one that runs.
    rig.add("MAIN", source);
    // EXPECT rather than ASSERT, because a fatal gtest assertion can't be used in a function that
    // returns a value.
    EXPECT_EQ(change_script(rig.e, "MAIN", false), 0);
    return interpreter_step(rig.e);
  }
  ScriptRig rig;
};

TEST_F(CommandTest, SleepSetsTheWaitTimerUnlessSkipping) {
  EXPECT_EQ(run_first("@SLEEP 500\n"), kStepYield);
  EXPECT_EQ(rig.e.state.wait_timer, 500);
  // Cleared by hand so that the 0 checked below shows that a skipped SLEEP sets no timer, though
  // it still yields.
  rig.e.state.wait_timer = 0;
  rig.e.state.skip_mode = 1;
  EXPECT_EQ(run_first("@SLEEP 500\n"), kStepYield);
  EXPECT_EQ(rig.e.state.wait_timer, 0);
}

TEST_F(CommandTest, PacingCommandsYield) {
  EXPECT_EQ(run_first("@CLICK\n"), kStepYield);
  EXPECT_EQ(rig.e.state.text_wait, kWaitLineClick);
  rig.e.state.text_wait = kWaitNone;
  // Set beforehand so that the 0 afterwards can only come from VSYNC.
  rig.e.state.step_again = 1;
  EXPECT_EQ(run_first("@VSYNC\n"), kStepYield);
  EXPECT_EQ(rig.e.state.step_again, 0);
  for (const char* source : {"@GAME\n", "@WHIPPER 3\n", "@MAINTENANCE 2\n", "@MAP\n"})
    EXPECT_EQ(run_first(source), kStepYield) << source;
  rig.e.state.skip_mode = 1;
  EXPECT_EQ(run_first("@STOP\n"), kStepYield);
  EXPECT_EQ(rig.e.state.skip_mode, 0);
  EXPECT_EQ(run_first("@TW_SET\n"), kStepContinue);
  // Covers every command run above in this test: none of them may leave a report.
  EXPECT_TRUE(rig.take_reports().empty());
}

TEST_F(CommandTest, GameStateCommands) {
  rig.e.vars.v[5] = 3;
  // Bit 7 of the E bank is what rig.var reads as variable 50007.
  set_bit(rig.e.vars.e, 7, true);
  rig.e.state.name_table[9] = "old";
  EXPECT_EQ(run_first("@GAMEINIT\n"), kStepContinue);
  EXPECT_EQ(rig.var(5), 0);
  EXPECT_EQ(rig.var(50007), 1);  // E survives
  EXPECT_EQ(rig.e.state.name_table[9], "");
  EXPECT_EQ(rig.sys(53070), 320) << "the game-state initialisation places the sprites again";

  EXPECT_EQ(run_first("@GAMECLR\n"), kStepContinue);
  // Variable 50999 is E999, the last flag of the E bank.
  EXPECT_EQ(rig.var(50999), 1);

  EXPECT_EQ(run_first("@TITLE 第一章　はじまり\n"), kStepContinue);
  EXPECT_EQ(kit::sjis_to_utf8(rig.e.state.name_table[9]), "第一章　はじまり");

  for (const char* caption : {"セーブ", "ロード", "設定", "終了"}) kit::menu_add(rig.kit, "", kit::sjis(caption));
  EXPECT_EQ(run_first("@SAVECTRL 2\n"), kStepContinue);
  EXPECT_EQ(system_variable(rig.e.vars, 53000), 2);
  std::vector<bool> enabled;
  // Entries are compared by position, so the order in which the captions were added matters: the
  // first two are saving and loading.
  for (const kit::MenuEntry& entry : rig.kit.menu.entries) enabled.push_back(entry.enabled);
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, true, true})) << "save lock 2: no saving or loading";
}

TEST_F(CommandTest, DebugFlagAndWatchTable) {
  EXPECT_EQ(run_first("@DBG_MODE 1\n"), kStepContinue);
  EXPECT_EQ(rig.e.debug.debug_flag, 1);
  run_first("@WATCH ON\n");
  EXPECT_EQ(rig.e.debug.watch[kWatchDisplayEntry], 1);
  run_first("@WATCH OFF\n");
  EXPECT_EQ(rig.e.debug.watch[kWatchDisplayEntry], 0);
  run_first("@WATCH 3,D7\n");
  // An entry holds the operand code plus one: D7 is 51007, so 51008 is stored. Even V0, code 0,
  // would thus differ from the 0 of an entry switched off.
  EXPECT_EQ(rig.e.debug.watch[3], 51007 + 1);
  run_first("@WATCH 22,V1\n");
  EXPECT_TRUE(has_report(rig.take_reports(), "WATCH番号が範囲外: 22"));
}

TEST_F(CommandTest, WatchEntry21MakesASpriteSlotBlink) {
  run_first("@WATCH 21,V2\n");  // operand code 2: entry value 3, sprite slot 0
  ASSERT_EQ(rig.e.debug.watch[kWatchBlinkEntry], 3);
  std::vector<bool> hidden;
  // Frames 0, 8, 16, 24 and 32 shift down to 0, 1, 2, 3 and 4, and the mask turns the 4 back into
  // 0. The sprite is hidden for 8 frames out of every 32.
  for (int frame = 0; frame < 40; frame += 8) hidden.push_back(sprite_blinked_out(rig.e.debug, 0, frame));
  EXPECT_EQ(hidden, (std::vector<bool>{true, false, false, false, true}));  // (frame >> 3) & 3 == 0
  for (int frame = 0; frame < 64; ++frame) EXPECT_FALSE(sprite_blinked_out(rig.e.debug, 1, frame));
  // There is one blink entry, so choosing slot 1 also stops slot 0.
  run_first("@WATCH 21,V3\n");  // slot 1 now
  EXPECT_TRUE(sprite_blinked_out(rig.e.debug, 1, 32));
  EXPECT_FALSE(sprite_blinked_out(rig.e.debug, 0, 32));
}

TEST(ReportFormats, EachKindHasItsLine) {
  // Kind 1 appends ".S" to the name, while kind 2 prints the name as given, so its caller passes
  // the extension.
  EXPECT_EQ(format_report(1, "_START", 12, "msg"), "_START.S(12): msg");
  EXPECT_EQ(format_report(2, "TEST.S", 3, "msg"), "TEST.S(3):(COMPILE) msg");
  EXPECT_EQ(format_report(3, "_DEF", 0, "msg"), "_DEF(0):(DEFINE) msg");
  EXPECT_EQ(format_report(4, "X", 1, "msg"), "X(1): msg");
  EXPECT_EQ(format_report(5, "X", 1, "msg"), "X(1): msg");
}

TEST(ReportFormats, RuntimeErrorsNameTheStoryScriptAndLineOnlyWhenKept) {
  ScriptRig rig;
  EXPECT_EQ(load_script(rig.e, "_start", kStorySlot), -1);  // nothing loaded yet: no place to name
  EXPECT_EQ(rig.take_reports(), std::vector<std::string>{"スクリプト_startがない"});
  rig.add("OTHER", "!V1=1\n\n@GO x\n");
  ASSERT_EQ(change_script(rig.e, "other", false), 0);
  rig.run_steps();
  auto reports = rig.take_reports();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports[0], "OTHER.S(2): ラベル:X");

  rig.kit.reporter.enabled = false;
  // Starts the script again from its first record, so the same failing GO runs with the reporter
  // switched off.
  ASSERT_EQ(change_script(rig.e, "other", false), 0);
  rig.e.state.scene_mode = kSceneStory;
  rig.run_steps();
  EXPECT_TRUE(rig.kit.reporter.lines.empty());
}

}  // namespace
}  // namespace quor
