#include <gtest/gtest.h>

#include <cmath>

#include "core/display_mode.h"
#include "core/startup.h"
#include "core/window_menu.h"
#include "kit/density.h"
#include "kit/headless/headless.h"
#include "kit/kit_internal.h"
#include "kit/sjis.h"

namespace quor {
namespace {

struct Display {
  int desktop_width = 1920, desktop_height = 1080;
  int work_area_height = 1040;
  std::vector<kit::DisplayMode> modes = {};  // empty: the headless backend's typical list
  bool fail_fullscreen = false;
  int refresh_rate = 60;
  double dpi = 0;  // unknown: density 1
  int work_area_width = 0;  // 0: the desktop's
};

// An 800x600 game in a window on a headless display, as after start-up.
struct HeadlessEngine {
  explicit HeadlessEngine(const Display& d) {
    kit::HeadlessOptions options;
    options.desktop_width = d.desktop_width;
    options.work_area_width = d.work_area_width > 0 ? d.work_area_width : d.desktop_width;
    options.dpi = d.dpi;
    options.desktop_height = d.desktop_height;
    options.work_area_height = d.work_area_height;
    options.modes = d.modes;
    options.fail_fullscreen = d.fail_fullscreen;
    options.refresh_rate = d.refresh_rate;
    kit.platform = kit::make_headless_platform(options);
    engine.state.screen_width = engine.state.display_width = 800;
    engine.state.screen_height = engine.state.display_height = 600;
    kit::desktop_size(kit, engine.state.desktop_width, engine.state.desktop_height);
    setup_window(engine);
    kit::init(kit);
    build_window_menu(engine, true);
  }
  HeadlessEngine(int desktop_width, int desktop_height, std::vector<kit::DisplayMode> modes = {})
      : HeadlessEngine(Display{desktop_width, desktop_height, desktop_height - 40, std::move(modes)}) {}

  int mode() { return setting(engine.vars, kSettingWindowMode); }
  int refresh_variable() { return system_variable(engine.vars, kRefreshRateVariable); }
  bool has_menu(const char* utf8) { return kit::menu_has(kit, kit::sjis(utf8)); }
  // A drawable made now is gone after a switch that rebuilt them all.
  int mark_drawables() { return kit::make_screen_drawable(kit, 4, 4); }
  bool rebuilt_since(int marker) { return kit::find_drawable(kit, marker) == nullptr; }

  kit::Kit kit;
  Engine engine{kit};
};

// The window's caption is the game's title: Shift_JIS from a Japanese game's
// configuration, UTF-8 in a translated game (converted at start-up), so a
// title with a character Shift_JIS lacks keeps it.
TEST(DisplayMode, TheCaptionIsTheTitleInEitherTextMode) {
  struct Case {
    TextMode mode;
    std::string title;
    const char* caption;  // UTF-8
  } cases[] = {
      {TextMode::japanese, kit::sjis("星降る坂"), "星降る坂"},
      {TextMode::western, "Lettres d'été — Ёжик", "Lettres d'été — Ёжик"},
  };
  for (const Case& c : cases) {
    kit::Kit kit;
    kit.platform = kit::make_headless_platform({});
    Engine engine{kit};
    engine.language.mode = c.mode;
    engine.state.screen_width = engine.state.display_width = 640;
    engine.state.screen_height = engine.state.display_height = 480;
    engine.state.game_title = c.title;
    setup_window(engine);
    EXPECT_EQ(kit.display.caption, c.caption);
  }
}

TEST(DisplayMode, MaximisedFitsTheScreenToTheDesktopsAspect) {
  struct Case {
    int desktop_width, desktop_height;
    int display_width, display_height, offset_x, offset_y;
    double scale;
  } cases[] = {
      {1920, 1080, 1067, 600, 133, 0, 1.8},  // wider: fitted by height
      {1280, 1024, 800, 641, 0, 20, 1.6},    // taller: fitted by width
      // The same aspect counts as wider; 800 x da / la comes to 799.99..., so
      // the added 1 only makes it 800 again.
      {1600, 1200, 800, 600, 0, 0, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.desktop_width << "x" << c.desktop_height);
    HeadlessEngine h(Display{c.desktop_width, c.desktop_height, c.desktop_height - 40, {}, false, 75});
    int marker = h.mark_drawables();
    ASSERT_EQ(switch_window_mode(h.engine, kModeMaximised), 0);
    const EngineState& s = h.engine.state;
    EXPECT_EQ(s.display_width, c.display_width);
    EXPECT_EQ(s.display_height, c.display_height);
    EXPECT_EQ(s.screen_offset_x, c.offset_x);
    EXPECT_EQ(s.screen_offset_y, c.offset_y);
    EXPECT_DOUBLE_EQ(s.window_scale, c.scale);
    EXPECT_EQ(h.kit.display.width, c.display_width);
    EXPECT_EQ(h.kit.display.height, c.display_height);
    EXPECT_DOUBLE_EQ(h.kit.display.scale, c.scale);
    EXPECT_EQ(h.kit.display.style, kit::WindowStyle::Borderless);
    EXPECT_FALSE(h.kit.display.fullscreen);
    EXPECT_EQ(h.mode(), kModeMaximised);
    EXPECT_TRUE(h.kit.menu.entries.empty());  // no menu while maximised
    EXPECT_TRUE(h.rebuilt_since(marker));
    EXPECT_EQ(h.refresh_variable(), 75);
  }
}

TEST(DisplayMode, BackToTheWindowRestoresTheScreenSizeAndMenu) {
  HeadlessEngine h(1920, 1080);
  ASSERT_EQ(switch_window_mode(h.engine, kModeMaximised), 0);
  ASSERT_EQ(switch_window_mode(h.engine, kModeWindow), 0);
  EXPECT_EQ(h.engine.state.display_width, 800);
  EXPECT_EQ(h.engine.state.display_height, 600);
  EXPECT_EQ(h.engine.state.screen_offset_x, 0);
  EXPECT_DOUBLE_EQ(h.engine.state.window_scale, 1.0);  // 1040 work area is high enough for 664
  EXPECT_TRUE(kit::menu_has(h.kit, kit::sjis("最大化")));
  EXPECT_EQ(switch_window_mode(h.engine, kModeWindow), 0);  // already current: nothing to do
}

// The work area is asked again on the way back: a task bar that grew while
// the game was maximised shrinks the window, and the menu offers the
// standard size.
TEST(DisplayMode, LeavingMaximisedTakesUpTheWorkAreaScaleRule) {
  HeadlessEngine h(Display{1280, 1024, 600});
  EXPECT_DOUBLE_EQ(h.engine.state.window_scale, 600.0 / 664.0);
  ASSERT_EQ(switch_window_mode(h.engine, kModeMaximised), 0);
  EXPECT_EQ(h.kit.display.height, 641);
  int marker = h.mark_drawables();
  system_variable(h.engine.vars, kRefreshRateVariable) = 0;
  ASSERT_EQ(switch_window_mode(h.engine, kModeWindow), 0);
  EXPECT_EQ(h.kit.display.width, 800);
  EXPECT_EQ(h.kit.display.height, 600);
  EXPECT_EQ(h.engine.state.display_height, 600);
  EXPECT_EQ(h.engine.state.screen_offset_y, 0);
  EXPECT_DOUBLE_EQ(h.engine.state.window_scale, 600.0 / 664.0);
  EXPECT_DOUBLE_EQ(h.kit.display.scale, 600.0 / 664.0);
  EXPECT_EQ(h.kit.display.style, kit::WindowStyle::Framed);
  EXPECT_TRUE(h.has_menu("標準サイズ"));
  EXPECT_TRUE(h.has_menu("最大化"));
  EXPECT_TRUE(h.rebuilt_since(marker));
  EXPECT_EQ(h.refresh_variable(), 60);
  EXPECT_EQ(h.mode(), kModeWindow);
}

TEST(DisplayMode, FullScreenOnADesktopOfTheGamesSizeMaximisesInstead) {
  for (int asked : {kModeFullScreen, kModeFullScreen1280}) {
    HeadlessEngine h(800, 600);
    ASSERT_EQ(switch_window_mode(h.engine, asked), 0);
    EXPECT_EQ(setting(h.engine.vars, 60), kModeMaximised);
    EXPECT_FALSE(h.kit.display.fullscreen);
    EXPECT_EQ(h.kit.display.style, kit::WindowStyle::Borderless);
    EXPECT_EQ(h.kit.display.width, 800);  // the same aspect: fitted by height
    EXPECT_DOUBLE_EQ(h.kit.display.scale, 1.0);
  }
}

// Asking for the current mode changes nothing: no rebuild, no refresh read.
TEST(DisplayMode, TheSameModeTwiceDoesNothing) {
  for (int mode : {kModeWindow, kModeFullScreen, kModeFullScreen1280, kModeMaximised}) {
    SCOPED_TRACE(mode);
    HeadlessEngine h(1920, 1080, {{1280, 1024, 32}, {800, 600, 32}});
    if (mode != kModeWindow) {
      ASSERT_EQ(switch_window_mode(h.engine, mode), 0);
    }
    kit::DisplayState before = h.kit.display;
    EngineState state = h.engine.state;
    std::size_t menu_entries = h.kit.menu.entries.size();
    int marker = h.mark_drawables();
    system_variable(h.engine.vars, kRefreshRateVariable) = 0;
    EXPECT_EQ(switch_window_mode(h.engine, mode), 0);
    EXPECT_EQ(h.mode(), mode);
    EXPECT_FALSE(h.rebuilt_since(marker));
    EXPECT_EQ(h.refresh_variable(), 0);
    EXPECT_EQ(h.kit.display.width, before.width);
    EXPECT_EQ(h.kit.display.fullscreen, before.fullscreen);
    EXPECT_EQ(h.kit.display.style, before.style);
    EXPECT_EQ(h.kit.menu.entries.size(), menu_entries);
    EXPECT_EQ(h.engine.state.display_width, state.display_width);
    EXPECT_EQ(h.engine.state.screen_offset_x, state.screen_offset_x);
  }
}

TEST(DisplayMode, FullScreenCentresTheScreenInTheChosenMode) {
  // The first switch is refused (the window's 800x600 is not a listed mode),
  // so the graphics mode is set first and the switch tried once more.
  HeadlessEngine h(1920, 1080, {{1920, 1080, 32}, {1024, 768, 32}});
  int marker = h.mark_drawables();
  ASSERT_EQ(switch_window_mode(h.engine, kModeFullScreen), 0);
  EXPECT_EQ(h.engine.state.display_width, 1024);
  EXPECT_EQ(h.engine.state.display_height, 768);
  EXPECT_EQ(h.engine.state.screen_offset_x, 112);
  EXPECT_EQ(h.engine.state.screen_offset_y, 84);
  EXPECT_TRUE(h.kit.display.fullscreen);
  EXPECT_EQ(setting(h.engine.vars, 60), kModeFullScreen);
  EXPECT_TRUE(h.kit.menu.entries.empty());
  EXPECT_TRUE(h.rebuilt_since(marker));

  // Back to the window: the screen size, no offset, the menu again.
  ASSERT_EQ(switch_window_mode(h.engine, kModeWindow), 0);
  EXPECT_FALSE(h.kit.display.fullscreen);
  EXPECT_EQ(h.kit.display.width, 800);
  EXPECT_EQ(h.kit.display.height, 600);
  EXPECT_EQ(h.engine.state.display_width, 800);
  EXPECT_EQ(h.engine.state.screen_offset_x, 0);
  EXPECT_EQ(h.engine.state.screen_offset_y, 0);
  EXPECT_TRUE(h.has_menu("最大化"));
}

// A monitor offering only its desktop mode (common on Linux): the retry sets
// the graphics mode to the chosen mode although it is the desktop's size.
TEST(DisplayMode, FullScreenOnAMonitorWithOnlyItsDesktopMode) {
  HeadlessEngine h(1024, 768, {{1024, 768, 32}});
  ASSERT_EQ(switch_window_mode(h.engine, kModeFullScreen), 0);
  EXPECT_TRUE(h.kit.display.fullscreen);
  EXPECT_EQ(h.kit.display.width, 1024);
  EXPECT_EQ(h.engine.state.screen_offset_x, 112);
  EXPECT_EQ(h.engine.state.screen_offset_y, 84);
}

TEST(DisplayMode, GraphicsModeFallsBackTo16Bits) {
  // 1280x1024 is offered at 16 bits only: the 32-bit graphics mode is refused.
  HeadlessEngine h(1920, 1080, {{800, 600, 32}, {1280, 1024, 16}});
  ASSERT_EQ(switch_window_mode(h.engine, kModeFullScreen1280), 0);
  EXPECT_TRUE(h.kit.display.fullscreen);
  EXPECT_EQ(h.kit.display.width, 1280);
  EXPECT_EQ(h.kit.display.bits, 16);
  EXPECT_EQ(h.engine.state.screen_offset_x, 240);
  EXPECT_EQ(h.engine.state.screen_offset_y, 212);
  EXPECT_EQ(h.mode(), kModeFullScreen1280);
}

// Every way a full-screen switch can fail ends in a framed window at the
// screen size, G60 0, the menu back and result 1, whatever mode it left.
TEST(DisplayMode, FailedFullScreenEndsInTheWindow) {
  struct Case {
    const char* what;
    Display display;
    int from, asked;
  } cases[] = {
      {"the switch fails", {1920, 1080, 1040, {{800, 600, 32}, {1024, 768, 32}}, true}, kModeWindow, kModeFullScreen},
      {"from maximised", {1920, 1080, 1040, {{1280, 1024, 32}}, true}, kModeMaximised, kModeFullScreen1280},
      {"1280x1024 not offered", {1920, 1080, 1040, {{800, 600, 32}, {1024, 768, 32}}}, kModeWindow,
       kModeFullScreen1280},
      {"not offered, from maximised", {1920, 1080, 1040, {{1920, 1080, 32}}}, kModeMaximised,
       kModeFullScreen1280},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessEngine h(c.display);
    if (c.from != kModeWindow) {
      ASSERT_EQ(switch_window_mode(h.engine, c.from), 0);
    }
    int marker = h.mark_drawables();
    system_variable(h.engine.vars, kRefreshRateVariable) = 0;
    EXPECT_EQ(switch_window_mode(h.engine, c.asked), 1);
    EXPECT_EQ(h.mode(), kModeWindow);
    EXPECT_FALSE(h.kit.display.fullscreen);
    EXPECT_EQ(h.kit.display.style, kit::WindowStyle::Framed);
    EXPECT_EQ(h.kit.display.width, 800);
    EXPECT_EQ(h.kit.display.height, 600);
    EXPECT_EQ(h.kit.display.bits, 32);
    EXPECT_EQ(h.engine.state.display_width, 800);
    EXPECT_EQ(h.engine.state.screen_offset_x, 0);
    EXPECT_EQ(h.engine.state.screen_offset_y, 0);
    EXPECT_TRUE(h.has_menu("最大化"));
    EXPECT_TRUE(h.rebuilt_since(marker));
    EXPECT_EQ(h.refresh_variable(), 60);
  }
}

// No offered mode suits the screen: nothing changes, maximised included.
TEST(DisplayMode, FullScreenWithoutASuitableModeLeavesTheModeAlone) {
  HeadlessEngine h(1920, 1080, {{1920, 1080, 32}});  // too far beyond 800x600
  EXPECT_EQ(switch_window_mode(h.engine, kModeFullScreen), 1);
  EXPECT_EQ(h.mode(), kModeWindow);
  EXPECT_TRUE(h.has_menu("最大化"));

  ASSERT_EQ(switch_window_mode(h.engine, kModeMaximised), 0);
  EXPECT_EQ(switch_window_mode(h.engine, kModeFullScreen), 1);
  EXPECT_EQ(h.mode(), kModeMaximised);
  EXPECT_EQ(h.kit.display.width, 1067);
  EXPECT_DOUBLE_EQ(h.kit.display.scale, 1.8);
  EXPECT_EQ(h.engine.state.screen_offset_x, 133);
}

// Maximised is a window: from full screen the switch leaves full screen.
TEST(DisplayMode, MaximisedFromFullScreenLeavesFullScreen) {
  HeadlessEngine h(1920, 1080, {{1024, 768, 32}});
  ASSERT_EQ(switch_window_mode(h.engine, kModeFullScreen), 0);
  ASSERT_EQ(switch_window_mode(h.engine, kModeMaximised), 0);
  EXPECT_FALSE(h.kit.display.fullscreen);
  EXPECT_EQ(h.kit.display.style, kit::WindowStyle::Borderless);
  EXPECT_EQ(h.kit.display.width, 1067);
  EXPECT_EQ(h.engine.state.screen_offset_x, 133);
  EXPECT_EQ(h.engine.state.screen_offset_y, 0);
  EXPECT_DOUBLE_EQ(h.engine.state.window_scale, 1.8);
}

// On a high-density display the window starts at the game's size times the
// density factor, or the largest size the work area holds; the standard
// size is offered whenever the window is not at the factor.
TEST(DisplayMode, TheWindowStartsAtTheDensityScaledSizeWithinTheWorkArea) {
  struct Case {
    const char* what;
    int desktop_width, desktop_height, work_width, work_height;
    double dpi, scale;
  } cases[] = {
      {"ordinary display", 1920, 1080, 1920, 1040, 96, 1.0},
      {"twice the density, room enough", 2560, 1600, 2560, 1560, 192, 2.0},
      {"one and a half", 1920, 1080, 1920, 1040, 144, 1.5},
      {"twice, too low: by height", 1920, 1080, 1920, 1040, 192, 2.0 * 1040 / (600 * 2 + 64)},
      {"twice, too narrow: by width", 1500, 1600, 1400, 1560, 192, 1400.0 / 800},
      {"ordinary, narrower than the game", 1024, 1080, 700, 1040, 96, 700.0 / 800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessEngine h(Display{c.desktop_width, c.desktop_height, c.work_height, {}, false, 60, c.dpi, c.work_width});
    EXPECT_DOUBLE_EQ(h.engine.state.window_scale, c.scale);
    EXPECT_DOUBLE_EQ(kit::window_scale(h.kit), c.scale);
    int width = 0, height = 0;
    kit::requested_window_size(h.kit, width, height);
    EXPECT_EQ(width, static_cast<int>(std::lround(800 * c.scale)));
    EXPECT_LE(width, c.work_width);
    EXPECT_LE(height, c.work_height);
    const bool at_the_factor = c.scale == kit::density_scale(h.kit);
    EXPECT_EQ(h.has_menu("標準サイズ"), !at_the_factor);
  }
}

// Full screen and maximised leave the density alone, and the window they
// give back is the density-scaled one again.
TEST(DisplayMode, FullScreenAndMaximisedGiveBackTheDensityScaledWindow) {
  HeadlessEngine h(Display{2560, 1600, 1560, {{800, 600, 32}, {2560, 1600, 32}}, false, 60, 192});
  ASSERT_DOUBLE_EQ(h.engine.state.window_scale, 2.0);
  ASSERT_EQ(switch_window_mode(h.engine, kModeFullScreen), 0);
  EXPECT_TRUE(h.kit.display.fullscreen);
  EXPECT_EQ(h.kit.display.width, 800);
  ASSERT_EQ(switch_window_mode(h.engine, kModeWindow), 0);
  EXPECT_FALSE(h.kit.display.fullscreen);
  EXPECT_DOUBLE_EQ(kit::window_scale(h.kit), 2.0);
  EXPECT_FALSE(h.has_menu("標準サイズ"));

  ASSERT_EQ(switch_window_mode(h.engine, kModeMaximised), 0);
  EXPECT_DOUBLE_EQ(h.engine.state.window_scale, 1600.0 / 600);  // the desktop's height, in device pixels
  ASSERT_EQ(switch_window_mode(h.engine, kModeFullScreen), 0);  // from maximised: the standard size is kept for later
  EXPECT_DOUBLE_EQ(h.engine.state.window_scale, 2.0);
  ASSERT_EQ(switch_window_mode(h.engine, kModeWindow), 0);
  EXPECT_DOUBLE_EQ(kit::window_scale(h.kit), 2.0);
  ASSERT_EQ(switch_window_mode(h.engine, kModeMaximised), 0);
  ASSERT_EQ(switch_window_mode(h.engine, kModeWindow), 0);
  EXPECT_DOUBLE_EQ(kit::window_scale(h.kit), 2.0);
  EXPECT_FALSE(h.has_menu("標準サイズ"));
}

TEST(DisplayMode, StartUpTakesUpTheStoredModeUnlessShiftIsHeld) {
  for (bool shift : {false, true}) {
    SCOPED_TRACE(shift ? "Shift held" : "no Shift");
    HeadlessEngine h(1920, 1080);
    if (shift) kit::queue_events(h.kit, {{0, kit::InputEvent::Kind::KeyDown, 0, 0, 54, {}}});
    setting(h.engine.vars, kSettingWindowMode) = kModeMaximised;
    restore_window_mode(h.engine);
    EXPECT_EQ(h.mode(), shift ? kModeWindow : kModeMaximised);
    EXPECT_EQ(h.kit.display.width, shift ? 800 : 1067);
    EXPECT_EQ(h.kit.display.style, shift ? kit::WindowStyle::Framed : kit::WindowStyle::Borderless);
  }
}

TEST(DisplayMode, FullScreenModePreferenceOrder) {
  using M = kit::DisplayMode;
  struct Case {
    std::vector<M> modes;
    bool found;
    M expected;
  } cases[] = {
      {{{1024, 768, 32}, {800, 600, 32}}, true, {800, 600, 32}},
      {{{800, 720, 32}, {800, 640, 32}, {800, 1700, 32}}, true, {800, 640, 32}},
      {{{800, 600, 16}, {1024, 768, 32}}, true, {800, 600, 16}},  // the exact size at 16 bits first
      {{{800, 1900, 32}}, false, {}},  // not by width (twice the width or more), too far otherwise
      {{{1024, 768, 32}, {900, 700, 32}}, true, {900, 700, 32}},
      {{{2000, 2000, 32}}, false, {}},                   // too far beyond the screen
      {{{1024, 768, 16}}, false, {}},                    // larger modes must be 32-bit
      {{{1024, 768, 32}, {1024, 768, 32}}, true, {1024, 768, 32}},
  };
  for (const auto& c : cases) {
    M chosen;
    EXPECT_EQ(choose_full_screen_mode(c.modes, 800, 600, chosen), c.found);
    if (c.found) {
      EXPECT_EQ(chosen.width, c.expected.width);
      EXPECT_EQ(chosen.height, c.expected.height);
    }
  }
}

}  // namespace
}  // namespace quor
