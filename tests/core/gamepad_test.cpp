// The game controller through the headless event file and the main loop's
// own frames: the focus moving among a screen's controls and A, B, Start,
// the shoulders and the right stick acting there, as docs/controllers.md
// tells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/focus.h"
#include "core/gamepad.h"
#include "core/main_loop.h"
#include "graphics/transition.h"
#include "kit/headless/headless.h"
#include "player/backlog_rig.h"
#include "player/settings_screen.h"
#include "screens/panel.h"

namespace quor {
namespace {

// The dialog's pictures (panel 300 x 120, buttons 60 x 24) and quick button
// 1 (skip) at the window's top-left corner.
void add_pictures(test::TextRig& r) {
  r.add_picture("sys_panel", 300, 120, 0xFF304060);
  for (const char* name : {"sys_panel_y1", "sys_panel_y2", "sys_panel_n1", "sys_panel_n2", "sys_panel_o1", "sys_panel_o2"})
    r.add_picture(name, 60, 24, 0xFF20A020);
  r.e.config.quick_buttons[0] = {0, 0};
  r.add_picture("SYS_QB01A", 20, 10, 0xFFFFFFFF);
}

// Runs the main loop's frames with the controller lines of `script`, whose
// frame numbers count from now.
struct PadPlayer {
  test::TextRig& rig;

  void play(const std::string& script, int frames) {
    std::vector<kit::InputEvent> events;
    std::string error;
    ASSERT_TRUE(kit::parse_events(script, events, error)) << error;
    const int start = kit::presented_frames(rig.kit);
    for (kit::InputEvent& event : events) event.frame += start;
    kit::queue_events(rig.kit, std::move(events));
    for (int i = 0; i < frames && rig.e.state.quit_request == 0; ++i) {
      rig.e.state.frame_start = kit::now_ms(rig.kit);
      frame_step(rig.e);
      kit::process_messages(rig.kit);
      kit::present(rig.kit);
    }
  }
  int mouse_x() const { return rig.e.state.mouse_x; }
  int mouse_y() const { return rig.e.state.mouse_y; }
};

constexpr char kChoice[] = "@SELECT\n{\n<one\n\t!V1=1\n<two\n\t!V1=2\n<three\n\t!V1=3\n}\n@CLICK\n";

TEST(Controller, TheDpadWalksTheChoicesAndAChoosesThere) {
  test::TextRig rig{add_pictures};
  rig.sys(kWindowShownVariable) = 1;
  rig.run_script(kChoice, 1);
  ASSERT_EQ(rig.e.state.scene_mode, kSceneChoice);
  end_transition(rig.e);
  PadPlayer pad{rig};
  // The first press focuses the first choice; down goes to the next.
  pad.play("0 pad dpdown\n", 3);
  EXPECT_EQ(rig.e.choices.hovered, 1);
  pad.play("0 pad dpdown\n", 3);
  EXPECT_EQ(rig.e.choices.hovered, 2);
  const ChoiceItem& second = rig.e.choices.items[1];
  EXPECT_EQ(pad.mouse_x(), (second.x1 + second.x2) / 2);
  EXPECT_EQ(pad.mouse_y(), (second.y1 + second.y2) / 2);
  pad.play("0 pad dpup\n0 pad dpdown\n", 3);  // both in one frame: up wins, as the D-pad is read in that order
  EXPECT_EQ(rig.e.choices.hovered, 1);
  // The left stick held down steps once, then repeats after the first delay.
  pad.play("0 padaxis lefty 30000\n", 1);
  EXPECT_EQ(rig.e.choices.hovered, 1);  // read in the next frame
  pad.play("", 2);
  EXPECT_EQ(rig.e.choices.hovered, 2);
  pad.play("", kPadFirstRepeatMs / 16 + 2);
  EXPECT_EQ(rig.e.choices.hovered, 3);
  pad.play("0 padaxis lefty 0\n0 pad a\n", 5);
  EXPECT_EQ(rig.e.state.scene_mode, kSceneStory);
  pad.play("", 5);
  EXPECT_EQ(rig.var(1), 3);
}

TEST(Controller, StartOpensTheBarAndADialogIsAnsweredWithTheFocus) {
  test::TextRig rig{add_pictures};
  rig.sys(kWindowShownVariable) = 1;
  rig.e.state.text_wait = kWaitPageClick;
  PadPlayer pad{rig};
  pad.play("0 pad start\n", 3);
  ASSERT_EQ(rig.e.state.panel_kind, kPanelTopBar);
  EXPECT_EQ(rig.e.panel.hovered, 1);  // its first entry, "ゲーム終了"
  pad.play("0 pad dpright\n", 3);
  EXPECT_EQ(rig.e.panel.hovered, 2);
  pad.play("0 pad start\n", 3);  // Start again closes it
  EXPECT_EQ(rig.e.state.panel_kind, kPanelNone);

  pad.play("0 pad start\n3 pad a\n", 6);
  ASSERT_EQ(rig.e.state.dialog_kind, kDialogQuit);
  // B answers no; asked again, the focus goes to yes (the first control) and A says it.
  pad.play("0 pad b\n", 3);
  EXPECT_EQ(rig.e.state.dialog_kind, kDialogNone);
  EXPECT_EQ(rig.e.state.quit_request, 0);
  pad.play("0 pad start\n3 pad a\n", 6);
  ASSERT_EQ(rig.e.state.dialog_kind, kDialogQuit);
  pad.play("0 pad dpright\n2 pad dpleft\n4 pad a\n", 8);
  EXPECT_EQ(rig.e.dialog.hovered, 0);  // closed by the answer
  EXPECT_EQ(rig.e.state.quit_request, 1);
}

TEST(Controller, TheShouldersHoldSkipAndToggleAuto) {
  test::TextRig rig{add_pictures};
  std::string waits;  // more click waits than the held skip passes
  for (int i = 0; i < 40; ++i) waits += "@CLICK\n";
  rig.run_script(waits, 5);
  rig.e.state.already_read = 1;
  PadPlayer pad{rig};
  pad.play("0 paddown leftshoulder\n", 3);
  EXPECT_EQ(rig.e.state.skip_mode, 1);
  pad.play("0 padup leftshoulder\n", 3);
  EXPECT_EQ(rig.e.state.skip_mode, 0);
  pad.play("0 pad rightshoulder\n", 3);
  EXPECT_NE(rig.e.state.auto_mode, 0);
  pad.play("0 pad rightshoulder\n", 3);
  EXPECT_EQ(rig.e.state.auto_mode, 0);
}

TEST(Controller, TheRightStickOpensAndScrollsTheBacklog) {
  test::BacklogRig rig;
  rig.g(kSettingBacklogStyle) = 1;
  for (int i = 0; i < 20; ++i) rig.add_page("あいうえお\nかきくけこ");
  rig.run_script("!V1=1\n@CLICK\n", 5);
  PadPlayer pad{rig};
  pad.play("0 padaxis righty -32768\n0 padaxis righty 0\n", 3);  // a flick: nothing is held when read
  EXPECT_EQ(rig.overlay(), kOverlayNone);
  pad.play("0 padaxis righty -32768\n", 3);
  ASSERT_EQ(rig.overlay(), kOverlayBacklog);
  const int opened_at = rig.e.backlog.back;
  pad.play("", kPadFirstRepeatMs / 16 + 2 + 5 * kPadScrollRepeatMs / 16);
  const int scrolled = rig.e.backlog.back - opened_at;
  EXPECT_GE(scrolled, 5);
  EXPECT_LE(scrolled, 7);
  pad.play("0 padaxis righty 32767\n", 3);  // toward the player: back down a line
  EXPECT_EQ(rig.e.backlog.back, opened_at + scrolled - 1);
  pad.play("0 padaxis righty 0\n0 pad b\n", 3);  // B is the right click that closes it
  EXPECT_EQ(rig.overlay(), kOverlayNone);
}

bool same(const Rect16& a, const Rect16& b) { return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2; }

// Only the owner in front lists its controls, read from its own records.
TEST(FocusTargets, TheOwnerInFrontListsItsControls) {
  test::EngineRig rig;
  Engine& e = rig.e;
  // The settings screen: a volume slider with step buttons lists its knob
  // (at the value's place, not the bar's middle) and both buttons; a
  // region without area is left out.
  e.state.overlay = kOverlaySettings;
  e.config.settings_regions[23] = {100, 50, 356, 70};
  e.config.settings_region_state[23] = 2;
  e.config.slider_step_buttons = {-30, 0, 260, 0, 20, 20};
  e.config.settings_regions[5] = {10, 10, 10, 30};
  e.config.settings_region_state[5] = 1;
  e.settings.pictures[kSettingsPictureKnob].width = 16;
  setting(e.vars, kSettingMasterVolume) = 128;
  std::vector<Rect16> targets = focus_targets(e);
  ASSERT_EQ(targets.size(), 3u);
  EXPECT_TRUE(same(targets[0], {220, 50, 236, 70}));  // 100 + 128 * 240 / 256
  EXPECT_TRUE(same(targets[1], {70, 50, 90, 70}));
  EXPECT_TRUE(same(targets[2], {360, 50, 380, 70}));
  e.settings.font_list.open = true;
  EXPECT_TRUE(focus_targets(e).empty());

  // A pop-up panel over the screen lists its enabled entries instead.
  e.state.panel_kind = kPanelPopUp;
  e.panel.enabled = {true, false, true, true, true, true};
  e.panel.x = 30;
  e.panel.y = 40;
  targets = focus_targets(e);
  ASSERT_EQ(targets.size(), 5u);
  EXPECT_TRUE(same(targets[0], {30, 40, 30 + kPopUpWidth, 40 + kPopUpRow}));
  EXPECT_TRUE(same(targets[1], {30, 40 + 2 * kPopUpRow, 30 + kPopUpWidth, 40 + 3 * kPopUpRow}));
  // And a dialog over both: a timed notice has nothing to press.
  e.state.dialog_kind = kDialogNotice;
  EXPECT_TRUE(focus_targets(e).empty());
}

TEST(FocusStep, NearestThatWayFromTheControlUnderThePoint) {
  // A grid of two columns and two rows and a wide control below it.
  const std::vector<Rect16> targets = {{0, 0, 100, 20}, {200, 0, 300, 20}, {0, 40, 100, 60},
                                       {200, 40, 300, 60}, {0, 100, 300, 120}};
  struct Case {
    int x, y, direction, expected;
  } cases[] = {
      {50, 10, kFocusRight, 1}, {50, 10, kFocusDown, 2},  {250, 10, kFocusLeft, 0},
      {250, 50, kFocusUp, 1},   {50, 50, kFocusDown, 4},  {150, 110, kFocusUp, 2},  // a tie: the earlier
      {50, 10, kFocusUp, 0},    {250, 10, kFocusRight, 1},                           // nothing that way: stays
      {150, 30, kFocusDown, 0}, {-5, -5, kFocusLeft, 0},                            // on no control: the first
  };
  for (const Case& c : cases)
    EXPECT_EQ(next_focus(targets, c.x, c.y, c.direction), c.expected) << c.x << "," << c.y << " " << c.direction;
  EXPECT_EQ(next_focus({}, 0, 0, kFocusDown), -1);
}

}  // namespace
}  // namespace quor
