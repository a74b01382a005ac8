// Reading input: keys in ascending order with the first taker ending the
// scan, the key table's conditions, the press handler's owners, the wheel,
// dropped files, the inactive window and the window-size menu.
#include <gtest/gtest.h>

#include <cmath>

#include "core/input.h"
#include "core/startup.h"
#include "core/window_menu.h"
#include "graphics/transition.h"
#include "kit/sjis.h"
#include "player/backlog.h"
#include "text/choices.h"
#include "kit/audio.h"
#include "kit/density.h"
#include "kit/kit_internal.h"
#include "support/paths.h"
#include "text/text_rig.h"

namespace quor {
namespace {

class Input : public ::testing::Test {
 protected:
  test::TextRig rig{[](test::TextRig& r) {
    r.e.config.quick_buttons[0] = {0, 0};
    r.add_picture("SYS_QB01A", 20, 10, 0xFFFFFFFF);
  }};

  bool frame() { return read_input(rig.e); }
  void key(int code, bool down) { rig.kit.input.keys[code] = down ? 1 : 0; }
  // A key pressed in one frame and let go in the next, as a player taps it.
  bool tap(int code) {
    key(code, true);
    bool taken = frame();
    key(code, false);
    frame();
    return taken;
  }
  void mouse(int x, int y, int buttons) {
    rig.kit.input.mouse_x = x;
    rig.kit.input.mouse_y = y;
    rig.kit.input.buttons = buttons;
  }
  bool click(int x, int y) {
    mouse(x, y, kit::kMouseLeft);
    bool taken = frame();
    mouse(x, y, 0);
    frame();
    return taken;
  }
  int& play_state() { return rig.sys(53001); }
  // A voice playing on the voice channel.
  void play_voice_clip() {
    const std::string clip = (test::source_dir() / "tests/fixtures/sound/TEST_LOW.ogg").string();
    rig.e.sound.voice = kit::load_sound(rig.kit, clip);
    ASSERT_EQ(kit::play_sound(rig.kit, rig.e.sound.voice, true), 0);
  }
};

TEST_F(Input, CtrlSkipsReadTextOrEverythingAndReleaseStops) {
  struct Case {
    int read, skip_setting, skipping;
  } cases[] = {{0, 0, 0}, {0, 1, 0}, {0, 2, 1}, {1, 0, 1}};
  for (auto c : cases) {
    rig.e.state.already_read = c.read;
    rig.g(65) = c.skip_setting;
    key(kKeyLeftCtrl, true);
    EXPECT_TRUE(frame());  // taken either way
    EXPECT_EQ(rig.e.state.skip_mode, c.skipping) << c.read << c.skip_setting;
    key(kKeyLeftCtrl, false);
    EXPECT_TRUE(frame());
    EXPECT_EQ(rig.e.state.skip_mode, 0);
  }
  rig.e.state.already_read = 1;
  EXPECT_TRUE(tap(kKeyRightCtrl));
}

TEST_F(Input, QuickSaveOnlyInTheStoryQuickLoadAlways) {
  for (int state : {0, 2}) {
    play_state() = state;
    EXPECT_FALSE(tap(kKeyS)) << state;
    EXPECT_TRUE(tap(kKeyL)) << state;
  }
  play_state() = 1;
  EXPECT_TRUE(tap(kKeyS));
}

TEST_F(Input, TwoKeysInOneFrameOnlyTheLowerIfItIsTaken) {
  play_state() = 1;
  key(kKeyS, true);
  key(kKeyL, true);
  EXPECT_TRUE(frame());
  EXPECT_FALSE(frame());  // both still held: no change, the L press is lost
  key(kKeyS, false);
  key(kKeyL, false);
  frame();

  play_state() = 0;  // S is not taken now, so the scan goes on to L
  key(kKeyS, true);
  key(kKeyL, true);
  EXPECT_TRUE(frame());
}

TEST_F(Input, UpArrowOpensTheBacklogLikeTheWheelAway) {
  play_state() = 1;
  EXPECT_TRUE(tap(kKeyUp));
  EXPECT_EQ(rig.e.state.overlay, kOverlayWindowBacklog);
  close_backlog(rig.e);
  rig.g(56) = 1;
  rig.kit.input.wheel = 1;
  EXPECT_TRUE(frame());
  EXPECT_EQ(rig.e.state.overlay, kOverlayBacklog);
  close_backlog(rig.e);
  hand_over_message(rig.e, kit::sjis("あいう"));  // not while a message is typed
  rig.e.typing.state = kTyping;
  EXPECT_FALSE(tap(kKeyUp));
  play_state() = 0;
  rig.e.typing.state = kTypingIdle;
  EXPECT_FALSE(tap(kKeyUp));
}

TEST_F(Input, WheelTowardThePlayerEndsThePageOrFinishesTheMessage) {
  play_state() = 1;
  rig.e.state.text_wait = kWaitPageClick;
  rig.type("あ");
  play_voice_clip();
  rig.kit.input.wheel = -1;
  EXPECT_TRUE(frame());
  EXPECT_EQ(rig.e.state.text_wait, kWaitNone);
  EXPECT_TRUE(rig.e.typing.page_lines.empty());
  EXPECT_EQ(rig.e.sound.voice, -1);  // the voice stops unless it is set to go on
  play_voice_clip();
  rig.g(63) = 1;
  rig.e.typing.speed_step = 1;
  hand_over_message(rig.e, kit::sjis("あいうえお"));
  type_message_frame(rig.e);
  rig.kit.input.wheel = -2;
  EXPECT_TRUE(frame());
  EXPECT_EQ(rig.e.typing.state, kTypingIdle);
  EXPECT_NE(rig.e.sound.voice, -1);
}

TEST_F(Input, ClickDuringAMovieOnlyStopsIt) {
  kit::Image picture;
  picture.width = picture.height = 4;
  picture.pixels.assign(16, 0xFF000000u);
  rig.e.objects.movie_drawable = kit::make_drawable(rig.kit, picture);
  rig.e.state.blocking_visual = 1;
  rig.e.state.text_wait = kWaitPageClick;
  rig.type("あ");
  EXPECT_FALSE(click(100, 100));
  EXPECT_EQ(rig.e.objects.movie_drawable, kit::kNoHandle);
  EXPECT_EQ(rig.e.state.blocking_visual, 0);
  EXPECT_EQ(rig.e.state.text_wait, kWaitPageClick);
  EXPECT_TRUE(click(100, 100));  // the next click is a story click
  EXPECT_EQ(rig.e.state.text_wait, kWaitNone);
  EXPECT_TRUE(rig.e.typing.page_lines.empty());
}

TEST_F(Input, ClickOnATimedPictureEndsIt) {
  rig.e.state.blocking_visual = 2;
  rig.e.state.wait_timer = 300;
  EXPECT_TRUE(click(100, 100));
  EXPECT_EQ(rig.e.state.blocking_visual, 0);
  EXPECT_EQ(rig.sys(53019), 1);
  EXPECT_EQ(rig.e.state.wait_timer, 300);  // the press ended there
}

TEST_F(Input, StoryClicksByWaitStateAndPlace) {
  rig.e.state.text_wait = kWaitLineClick;
  EXPECT_FALSE(click(700, 100));  // right of the 640-pixel screen
  EXPECT_EQ(rig.e.state.text_wait, kWaitLineClick);
  EXPECT_TRUE(click(100, 100));
  EXPECT_EQ(rig.e.state.text_wait, kWaitNone);
  rig.e.state.text_wait = kWaitVoice;
  EXPECT_FALSE(click(100, 100));
  rig.e.state.text_wait = kWaitNone;
  rig.e.state.skip_mode = 1;
  EXPECT_TRUE(click(100, 100));  // a click first ends skipping
  EXPECT_EQ(rig.e.state.skip_mode, 0);
  rig.e.state.wait_timer = 500;
  play_state() = 0;  // outside the story a right click has no action of its own
  mouse(100, 100, kit::kMouseRight);
  EXPECT_FALSE(frame());  // no left button: not a story click, but the wait ends
  EXPECT_EQ(rig.e.state.wait_timer, 0);
}

TEST_F(Input, HiddenWindowComesBackWithAClickOrSpace) {
  play_state() = 1;
  rig.sys(kWindowShownVariable) = 1;
  rig.e.state.text_wait = kWaitPageClick;
  EXPECT_TRUE(tap(kKeySpace));
  EXPECT_EQ(rig.e.state.overlay, kOverlayWindowHidden);
  EXPECT_FALSE(tap(kKeySpace));  // still fading out
  EXPECT_FALSE(click(100, 100));
  int frame_opacity = 0, text_opacity = 0;
  for (int i = 0; i < 13; ++i) advance_window_fade(rig.e, frame_opacity, text_opacity);
  EXPECT_TRUE(click(100, 100));
  EXPECT_EQ(rig.e.state.overlay, kOverlayNone);
  EXPECT_EQ(rig.e.window.fade_in, 1);
  EXPECT_EQ(rig.e.window.fade_style, kFadeHide);
  EXPECT_EQ(rig.e.state.text_wait, kWaitPageClick);  // the click only showed the window
}

TEST_F(Input, QuickButtonInTheChoiceRunsInsteadOfChoosing) {
  rig.sys(kWindowShownVariable) = 1;
  rig.e.state.already_read = 1;
  rig.run_script("@SELECT\n{\n<a\n<b\n}\n@CLICK\n", 1);
  ASSERT_EQ(rig.e.state.scene_mode, kSceneChoice);
  end_transition(rig.e);  // a click during the menu's crossfade would only cut it
  mouse(25, 325, 0);  // over quick button 1 (skip) at the window's top-left
  frame();
  EXPECT_EQ(rig.e.window.hovered_button, 1);
  EXPECT_TRUE(click(25, 325));
  EXPECT_EQ(rig.e.state.skip_mode, 1);
  EXPECT_EQ(rig.e.state.scene_mode, kSceneChoice);
  const ChoiceItem& first = rig.e.choices.items[0];
  EXPECT_TRUE(click(first.x1 + 5, first.y1 + 5));
  EXPECT_EQ(rig.e.state.scene_mode, kSceneStory);
}

// The window shows the picture magnified and the pointer is mapped back
// through the same layout: under every filter and magnification the quick
// button is hovered exactly at the window pixels that start on it (surface
// pixel x covers window pixels from x * fit up to (x + 1) * fit).
TEST_F(Input, QuickButtonHitsExactlyUnderEveryScaleFilterAndMagnification) {
  rig.sys(kWindowShownVariable) = 1;
  rig.e.state.already_read = 1;
  rig.run_script("@SELECT\n{\n<a\n<b\n}\n@CLICK\n", 1);
  end_transition(rig.e);
  auto hovers_at = [&](int x, int y) {
    mouse(x, y, 0);
    frame();
    return rig.e.window.hovered_button == 1;
  };
  // The button's surface rectangle, found by the pointer itself.
  int x1 = 0, y1 = 0;
  while (x1 < 200 && !hovers_at(x1, 325)) ++x1;
  int x2 = x1, y2 = 0;
  while (hovers_at(x2, 325)) ++x2;
  const int middle_x = (x1 + x2) / 2;
  while (y1 < rig.kit.display.height && !hovers_at(middle_x, y1)) ++y1;
  for (y2 = y1; hovers_at(middle_x, y2);) ++y2;
  ASSERT_LT(x1, x2);
  ASSERT_LT(y1, y2);
  const int middle_y = (y1 + y2) / 2;

  for (kit::ScaleFilter filter : {kit::ScaleFilter::Linear, kit::ScaleFilter::Nearest, kit::ScaleFilter::Integer}) {
    for (double magnification : {1.0, 1.5, 2.0}) {
      SCOPED_TRACE(::testing::Message() << "filter " << static_cast<int>(filter) << " at " << magnification);
      kit::set_scale_filter(rig.kit, filter);
      kit::set_window_scale(rig.kit, magnification);
      int width = 0, height = 0;
      kit::requested_window_size(rig.kit, width, height);
      const kit::WindowLayout layout = kit::layout_window(rig.kit, width, height);
      const double fit = filter == kit::ScaleFilter::Integer ? std::floor(magnification) : magnification;
      ASSERT_DOUBLE_EQ(layout.fit, fit);
      // Centred, with black bars where the whole multiple leaves room.
      EXPECT_EQ(layout.picture_x, (width - layout.picture_width) / 2);
      EXPECT_EQ(layout.picture_width, static_cast<int>(std::lround(rig.kit.display.width * fit)));
      auto window_hovers = [&](int wx, int wy) {
        kit::PointerEvent event;
        event.window_x = wx;
        event.window_y = wy;
        kit::window_to_surface(layout, wx, wy, event.x, event.y);
        kit::deliver_mouse_move(rig.kit, event);
        frame();
        return rig.e.window.hovered_button == 1;
      };
      auto on_button = [&](int w, int picture_at, int first, int end) {
        double start = w - picture_at;
        return start >= first * fit && start < end * fit;
      };
      const int row = layout.picture_y + static_cast<int>(middle_y * fit);
      const int column = layout.picture_x + static_cast<int>(middle_x * fit);
      int left = layout.picture_x + static_cast<int>(std::floor(x1 * fit)) - 2;
      int right = layout.picture_x + static_cast<int>(std::ceil(x2 * fit)) + 2;
      for (int wx = left; wx <= right; ++wx)
        EXPECT_EQ(window_hovers(wx, row), on_button(wx, layout.picture_x, x1, x2)) << "window x " << wx;
      int top = layout.picture_y + static_cast<int>(std::floor(y1 * fit)) - 2;
      int bottom = layout.picture_y + static_cast<int>(std::ceil(y2 * fit)) + 2;
      for (int wy = top; wy <= bottom; ++wy)
        EXPECT_EQ(window_hovers(column, wy), on_button(wy, layout.picture_y, y1, y2)) << "window y " << wy;
    }
  }
}

// On a display of twice the ordinary density the window opens at twice the
// game's size under the menu bar, and a click at a window pixel reaches the
// surface pixel shown there: the quick button is pressed at its centre and
// not just past its edge, under the smooth and the integer filter alike.
// The standard size the menu offers after a drag is the density's.
class InputAtDensity : public ::testing::Test {
 protected:
  static kit::HeadlessOptions display() {
    kit::HeadlessOptions options;
    options.desktop_width = options.work_area_width = 2560;
    options.desktop_height = 1600;
    options.work_area_height = 1560;
    options.dpi = 192;
    return options;
  }
  test::TextRig rig{[](test::TextRig& r) {
                      r.e.config.quick_buttons[0] = {0, 0};
                      r.add_picture("SYS_QB01A", 20, 10, 0xFFFFFFFF);
                    },
                    640, 480, display()};

  void SetUp() override {
    rig.e.state.screen_width = rig.e.state.display_width = 640;
    rig.e.state.screen_height = rig.e.state.display_height = 480;
    setup_window(rig.e);
    build_window_menu(rig.e, true);
  }
  // Press and release at a window pixel, mapped as the SDL backend maps it.
  bool click_window(const kit::WindowLayout& layout, int window_x, int window_y) {
    kit::PointerEvent event;
    event.window_x = window_x;
    event.window_y = window_y;
    kit::window_to_surface(layout, window_x, window_y, event.x, event.y);
    kit::deliver_mouse_move(rig.kit, event);
    read_input(rig.e);
    kit::deliver_button(rig.kit, event, kit::kMouseLeft, true);
    bool taken = read_input(rig.e);
    kit::deliver_button(rig.kit, event, kit::kMouseLeft, false);
    read_input(rig.e);
    return taken && rig.e.state.skip_mode == 1;
  }
};

TEST_F(InputAtDensity, WindowIsTwiceTheGameAndAClickAtTheQuickButtonsCentreHitsIt) {
  ASSERT_DOUBLE_EQ(kit::density_scale(rig.kit), 2.0);
  EXPECT_DOUBLE_EQ(rig.e.state.window_scale, 2.0);
  int width = 0, height = 0;
  kit::requested_window_size(rig.kit, width, height);
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 960 + kit::kMenuBarHeight);
  EXPECT_FALSE(kit::menu_has(rig.kit, kit::sjis("標準サイズ")));

  rig.sys(kWindowShownVariable) = 1;
  rig.e.state.already_read = 1;
  rig.run_script("@SELECT\n{\n<a\n<b\n}\n@CLICK\n", 1);
  end_transition(rig.e);
  // The button's surface rectangle: the configured corner of the message
  // window plus the 20x10 picture.
  const QuickButton& button = rig.e.window.buttons[0];
  const int x1 = rig.e.window.layout.window_x + button.x, y1 = rig.e.window.layout.window_y + button.y;
  const int x2 = x1 + 20, y2 = y1 + 10;

  for (kit::ScaleFilter filter : {kit::ScaleFilter::Linear, kit::ScaleFilter::Integer}) {
    SCOPED_TRACE(filter == kit::ScaleFilter::Linear ? "linear" : "integer");
    kit::set_scale_filter(rig.kit, filter);
    const kit::WindowLayout layout = kit::layout_window(rig.kit, width, height);
    ASSERT_DOUBLE_EQ(layout.fit, 2.0);
    ASSERT_EQ(layout.picture_x, 0);
    ASSERT_EQ(layout.picture_y, kit::kMenuBarHeight);
    const int centre_x = (x1 + x2), centre_y = kit::kMenuBarHeight + (y1 + y2);  // twice the surface centre
    rig.e.state.skip_mode = 0;
    EXPECT_TRUE(click_window(layout, centre_x, centre_y));
    rig.e.state.skip_mode = 0;
    EXPECT_TRUE(click_window(layout, 2 * x2 - 1, centre_y)) << "the last window column on the button";
    rig.e.state.skip_mode = 0;
    EXPECT_FALSE(click_window(layout, 2 * x2, centre_y)) << "the first past it";
    rig.e.state.skip_mode = 0;
    EXPECT_FALSE(click_window(layout, centre_x, kit::kMenuBarHeight + 2 * y1 - 1)) << "the row above it";
  }
}

TEST_F(InputAtDensity, TheStandardSizeIsTheDensityFactor) {
  const std::string standard = kit::sjis("標準サイズ");
  rig.kit.display.scale = 1.0;  // the player dragged the frame to one device pixel per game pixel
  read_input(rig.e);
  EXPECT_TRUE(kit::menu_has(rig.kit, standard));
  for (kit::MenuEntry& entry : rig.kit.menu.entries)
    if (entry.caption == standard) entry.chosen = true;
  read_input(rig.e);
  EXPECT_FALSE(kit::menu_has(rig.kit, standard));
  EXPECT_DOUBLE_EQ(rig.e.state.window_scale, 2.0);
  EXPECT_DOUBLE_EQ(kit::window_scale(rig.kit), 2.0);
}

TEST_F(Input, NameEntryDialogSwallowsEveryKey) {
  play_state() = 1;
  rig.sys(kWindowShownVariable) = 1;
  rig.e.state.text_wait = kWaitPageClick;
  rig.e.state.dialog_kind = 1;
  EXPECT_TRUE(tap(kKeyS));
  EXPECT_TRUE(tap(kKeyL));
  EXPECT_TRUE(tap(kKeySpace));
  EXPECT_EQ(rig.e.state.overlay, kOverlayNone);
}

TEST_F(Input, InactiveWindowReadsOnlyDroppedFiles) {
  rig.add_script("STORY2", "!V5=7\n@CLICK\n");
  rig.kit.input.window_active = false;
  key(kKeyL, true);
  EXPECT_FALSE(frame());
  rig.kit.input.dropped_files = {"/games/demo/Story2.S"};
  rig.e.state.text_wait = kWaitPageClick;
  EXPECT_TRUE(frame());
  EXPECT_TRUE(rig.kit.input.dropped_files.empty());
  EXPECT_EQ(rig.story().name, "STORY2");
  EXPECT_EQ(rig.e.state.text_wait, kWaitNone);
  rig.kit.input.window_active = true;
  EXPECT_TRUE(frame());  // the held key is seen as new once the window is active

  rig.kit.input.dropped_files = {"/x/NOSUCH.S"};
  EXPECT_TRUE(frame());
  EXPECT_EQ(rig.e.state.scene_mode, kSceneStory);
  EXPECT_EQ(rig.story().name, "STORY2");
}

TEST_F(Input, DraggedWindowSizeOffersTheStandardSizeOnce) {
  const std::string standard = kit::sjis("標準サイズ");
  rig.kit.display.scale = 0.75;
  frame();
  rig.kit.display.scale = 0.5;
  frame();
  int entries = 0;
  for (const kit::MenuEntry& entry : rig.kit.menu.entries) entries += entry.caption == standard;
  EXPECT_EQ(entries, 1);
  EXPECT_DOUBLE_EQ(rig.e.state.window_scale, 0.5);
  for (kit::MenuEntry& entry : rig.kit.menu.entries)
    if (entry.caption == standard) entry.chosen = true;
  EXPECT_FALSE(frame());
  EXPECT_FALSE(kit::menu_has(rig.kit, standard));
  EXPECT_DOUBLE_EQ(rig.e.state.window_scale, 1.0);
  EXPECT_DOUBLE_EQ(kit::window_scale(rig.kit), 1.0);
  EXPECT_FALSE(rig.e.input.standard_size_menu);
}

TEST_F(Input, PanicPictureClosesWithAClick) {
  rig.e.state.overlay = kOverlayPanic;
  EXPECT_TRUE(click(100, 100));
  EXPECT_EQ(rig.e.state.overlay, kOverlayNone);
}

// The key table by scan code, written out here: whether a press is taken
// with no story playing (play state 0) and in the story (play state 1).
// Esc, Enter and the arrows hand over to the button and wheel handlers, so
// only their not-playing half is fixed here. Every code not listed is never
// taken.
TEST(KeyTable, EachScanCodeIsTakenOnlyAsListed) {
  enum Taken { kNo, kYes, kHandedOver };
  struct Key {
    int code;
    Taken idle, playing;
  } table[] = {
      {1, kHandedOver, kHandedOver}, {14, kNo, kYes},  {17, kYes, kYes}, {19, kNo, kYes},
      {28, kHandedOver, kHandedOver}, {29, kYes, kYes}, {30, kNo, kYes}, {31, kNo, kYes},
      {38, kYes, kYes},  {57, kNo, kYes},   {157, kYes, kYes}, {200, kNo, kHandedOver},
      {208, kNo, kHandedOver}, {88, kYes, kYes},
  };
  auto listed = [&](int code) -> const Key* {
    for (const Key& key : table)
      if (key.code == code) return &key;
    return nullptr;
  };
  for (int state : {0, 1}) {
    test::TextRig rig;
    rig.sys(53001) = state;
    for (int code = 0; code < 256; ++code) {
      if (!listed(code)) {
        EXPECT_FALSE(on_key_pressed(rig.e, code)) << "scan code " << code << ", play state " << state;
      }
    }
  }
  for (const Key& key : table) {
    for (int state : {0, 1}) {
      Taken expected = state == 0 ? key.idle : key.playing;
      if (expected == kHandedOver) continue;
      test::TextRig rig;
      rig.sys(53001) = state;
      EXPECT_EQ(on_key_pressed(rig.e, key.code), expected == kYes) << "scan code " << key.code << ", play state " << state;
    }
  }
}

}  // namespace
}  // namespace quor
