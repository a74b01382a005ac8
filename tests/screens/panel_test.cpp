// The system panel: which entries the save lock and the skip setting allow,
// the pop-up at the mouse, the top bar at the top edge outside windowed
// display, hovering, and what a press on each does and where it goes on.
#include <gtest/gtest.h>

#include "core/display_mode.h"
#include "core/input.h"
#include "graphics/layers.h"
#include "screens/dialog.h"
#include "screens/panel.h"
#include "support/golden.h"
#include "support/player_input.h"
#include "support/pinned_font.h"
#include "text/text_rig.h"

namespace quor {
namespace {

class PanelTest : public ::testing::Test {
 protected:
  test::TextRig rig;

  test::PlayerInput input{rig};

  bool frame() { return input.frame(); }
  void mouse(int x, int y, int buttons = 0) { input.mouse(x, y, buttons); }
  bool press(int x, int y, int buttons) { return input.press(x, y, buttons); }
  void move(int x, int y) { input.move(x, y); }
  int kind() const { return rig.e.state.panel_kind; }
  const SystemPanel& p() const { return rig.e.panel; }
  std::vector<bool> enabled() const { return std::vector<bool>(p().enabled.begin(), p().enabled.end()); }
};

TEST_F(PanelTest, SaveLockAndUnreadTextGreyEntries) {
  using V = std::vector<bool>;
  struct Case {
    int lock, read, skip_setting;
    V pop_up, bar;
  } cases[] = {
      {0, 1, 0, V{1, 1, 1, 1, 1, 1}, V{1, 1, 1, 1, 1, 1}},
      {1, 1, 0, V{1, 1, 1, 1, 0, 1}, V{1, 1, 0, 1, 1, 1}},
      {2, 1, 0, V{1, 1, 1, 1, 0, 0}, V{1, 1, 0, 0, 1, 1}},
      {3, 1, 0, V{1, 1, 1, 1, 0, 0}, V{1, 1, 0, 0, 0, 1}},
      {0, 0, 0, V{1, 0, 1, 1, 1, 1}, V{1, 1, 1, 1, 1, 1}},  // unread text: no skip, and the bar has no skip entry
      {0, 0, 1, V{1, 0, 1, 1, 1, 1}, V{1, 1, 1, 1, 1, 1}},
      {0, 0, 2, V{1, 1, 1, 1, 1, 1}, V{1, 1, 1, 1, 1, 1}},  // skipping everything
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "lock " << c.lock << " read " << c.read << " skip " << c.skip_setting);
    rig.sys(kSaveLockVariable) = c.lock;
    rig.e.state.already_read = c.read;
    rig.g(kSettingSkip) = c.skip_setting;
    open_panel(rig.e, kPanelPopUp);
    EXPECT_EQ(enabled(), c.pop_up);
    open_panel(rig.e, kPanelTopBar);
    EXPECT_EQ(enabled(), c.bar);
  }
  close_panel(rig.e);
}

TEST_F(PanelTest, GreyEntriesCannotBeHoveredAndTheBarNamesTheRecollection) {
  rig.sys(kSaveLockVariable) = 2;
  rig.e.state.already_read = 1;
  move(600, 470);  // near the corner: the pop-up moves inside the screen
  open_panel(rig.e, kPanelPopUp);
  EXPECT_EQ(p().x, 640 - kPopUpWidth);
  EXPECT_EQ(p().y, 480 - kPopUpHeight);
  const int entry_row[] = {0, 10, 30, 50, 70, 90, 110};  // y inside entries 1-6
  for (int entry = 1; entry <= 6; ++entry) {
    move(p().x + 40, p().y + entry_row[entry]);
    EXPECT_EQ(p().hovered, entry <= 4 ? entry : 0) << entry;
  }
  move(p().x - 1, p().y + 10);
  EXPECT_EQ(p().hovered, 0);
  EXPECT_EQ(panel_label(rig.e, kPanelTopBar, 2), "タイトルヘ");
  rig.sys(kPlayStateVariable) = kPlayStateRecollection;
  EXPECT_EQ(panel_label(rig.e, kPanelTopBar, 2), "鑑賞終了");
}

TEST_F(PanelTest, RightClickOpensThePopUpAndAnEntryRunsItsAction) {
  rig.sys(kPlayStateVariable) = kPlayStatePlaying;
  rig.sys(kWindowShownVariable) = 1;
  rig.e.state.already_read = 1;
  EXPECT_TRUE(press(200, 150, kit::kMouseRight));
  ASSERT_EQ(kind(), kPanelPopUp);
  EXPECT_EQ(p().x, 200);
  EXPECT_EQ(p().y, 150);
  move(220, 150 + 50);  // "オート"
  EXPECT_EQ(p().hovered, 3);
  EXPECT_TRUE(press(220, 200, kit::kMouseLeft));
  EXPECT_EQ(kind(), kPanelNone);
  EXPECT_NE(rig.e.state.auto_mode, 0);
  rig.e.state.auto_mode = 0;

  // A right press closes it and ends there; a left press on no entry closes
  // it and goes on to the story (here it ends the line wait).
  press(200, 150, kit::kMouseRight);
  EXPECT_TRUE(press(200, 150, kit::kMouseRight));
  EXPECT_EQ(kind(), kPanelNone);
  press(200, 150, kit::kMouseRight);
  rig.e.state.text_wait = kWaitLineClick;
  move(500, 50);
  EXPECT_TRUE(press(500, 50, kit::kMouseLeft));
  EXPECT_EQ(kind(), kPanelNone);
  EXPECT_EQ(rig.e.state.text_wait, kWaitNone);
}

TEST(Panel, RightClickActionFollowsTheSetting) {
  struct Case {
    int setting, play_state;
    bool taken;
    int panel, skip, autoplay, overlay;
  } cases[] = {
      {0, 1, true, kPanelPopUp, 0, 0, kOverlayNone},
      {1, 1, true, kPanelNone, 0, 0, kOverlayWindowHidden},
      {2, 1, true, kPanelNone, 1, 0, kOverlayNone},
      {3, 1, true, kPanelNone, 0, 1, kOverlayNone},
      {0, 0, false, kPanelNone, 0, 0, kOverlayNone},  // outside the story: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    test::TextRig fresh;
    fresh.sys(kWindowShownVariable) = 1;
    fresh.e.state.already_read = 1;
    fresh.e.state.text_wait = kWaitPageClick;
    fresh.g(kSettingRightClick) = c.setting;
    fresh.sys(kPlayStateVariable) = c.play_state;
    fresh.kit.input.mouse_x = 100;
    fresh.kit.input.mouse_y = 100;
    fresh.kit.input.buttons = kit::kMouseRight;
    EXPECT_EQ(read_input(fresh.e), c.taken);
    EXPECT_EQ(fresh.e.state.panel_kind, c.panel);
    EXPECT_EQ(fresh.e.state.skip_mode, c.skip);
    EXPECT_EQ(fresh.e.state.auto_mode != 0, c.autoplay != 0);
    EXPECT_EQ(fresh.e.state.overlay, c.overlay);
  }
}

TEST_F(PanelTest, TopBarOpensAtTheTopEdgeOutsideTheWindowOnly) {
  move(300, 200);
  move(300, 5);
  EXPECT_EQ(kind(), kPanelNone);  // windowed display: never
  rig.g(kSettingWindowMode) = 3;
  move(300, 200);
  move(300, 5);
  ASSERT_EQ(kind(), kPanelTopBar);
  move(301, 5);
  EXPECT_EQ(p().hovered, 300 / kBarCell + 1);
  move(10, 5);  // left of the first label: the entry stays
  EXPECT_EQ(p().hovered, 3);
  move(130, 23);
  EXPECT_EQ(p().hovered, 2);
  move(130, 24);  // out of the top 24 pixels
  EXPECT_EQ(kind(), kPanelNone);
}

TEST_F(PanelTest, BarEntryRunsAndThePressGoesOn) {
  // Maximised on the rig's desktop; the bar's "ウィンドウ" switches back to
  // the window and the same press still reaches the story.
  ASSERT_EQ(switch_window_mode(rig.e, kModeMaximised), 0);
  rig.e.state.text_wait = kWaitLineClick;
  // The bar follows the mouse up to x 735 however wide the display is.
  const int x = rig.e.state.screen_offset_x + 5 * kBarCell + 10;
  move(x, 200);
  move(x, 10);  // opens the bar
  move(x + 1, 10);
  ASSERT_EQ(p().hovered, 6);
  EXPECT_TRUE(press(x, 10, kit::kMouseLeft));
  EXPECT_EQ(rig.g(kSettingWindowMode), kModeWindow);
  EXPECT_EQ(kind(), kPanelNone);
  EXPECT_EQ(rig.e.state.text_wait, kWaitNone);  // the story click ended the wait

  // A right press keeps the bar and is not its; "ゲーム終了" asks.
  ASSERT_EQ(switch_window_mode(rig.e, kModeMaximised), 0);
  const int quit_x = rig.e.state.screen_offset_x + 40;
  move(quit_x, 200);
  move(quit_x, 10);
  move(quit_x + 1, 10);
  mouse(quit_x, 10, kit::kMouseRight);
  frame();
  EXPECT_EQ(kind(), kPanelTopBar);
  mouse(quit_x, 10);
  frame();
  press(quit_x, 10, kit::kMouseLeft);
  EXPECT_EQ(rig.e.state.dialog_kind, kDialogQuit);
}

TEST_F(PanelTest, AnOpenDialogGetsTheRightClickBeforeThePanel) {
  rig.sys(kPlayStateVariable) = kPlayStatePlaying;
  ask(rig.e, kDialogQuit);
  EXPECT_TRUE(press(100, 100, kit::kMouseRight));
  EXPECT_EQ(rig.e.state.dialog_kind, kDialogNone);
  EXPECT_EQ(kind(), kPanelNone);
  EXPECT_EQ(rig.e.state.quit_request, 0);
}

TEST(PanelGolden, PopUpWithAHoveredAndTwoGreyEntries) {
  test::TextRig rig([](test::TextRig& r) {
    r.add_painted("BG", 640, 480, [](int x, int y) {
      return 0xFF000000u | static_cast<std::uint32_t>(90 + x / 10) << 16 | static_cast<std::uint32_t>(60 + y / 10) << 8 | 120u;
    });
  });
  SKIP_UNLESS_PINNED_FONT(rig.kit, test::default_face(rig.kit, 16));
  set_background(rig.e, "BG", -1);
  rig.sys(kSaveLockVariable) = 2;
  rig.e.state.already_read = 1;
  rig.e.state.mouse_x = 250;
  rig.e.state.mouse_y = 120;
  open_panel(rig.e, kPanelPopUp);
  rig.e.state.mouse_y = 120 + 50;
  hover_panel(rig.e);
  rig.frame();
  test::expect_golden(rig.kit, "panel_pop_up");
}

}  // namespace
}  // namespace quor
