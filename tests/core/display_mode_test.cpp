#include <gtest/gtest.h>

#include "core/display_mode.h"
#include "kit/headless/headless.h"
#include "kit/sjis.h"

namespace quor {
namespace {

struct HeadlessEngine {
  explicit HeadlessEngine(int desktop_width, int desktop_height, std::vector<kit::DisplayMode> modes = {}) {
    kit::HeadlessOptions options;
    options.desktop_width = options.work_area_width = desktop_width;
    options.desktop_height = desktop_height;
    options.work_area_height = desktop_height - 40;
    options.modes = std::move(modes);
    kit.platform = kit::make_headless_platform(options);
    kit::set_graphics_mode(kit, 800, 600);
    kit::init(kit);
    engine.state.screen_width = engine.state.display_width = 800;
    engine.state.screen_height = engine.state.display_height = 600;
    kit::desktop_size(kit, engine.state.desktop_width, engine.state.desktop_height);
  }
  kit::Kit kit;
  Engine engine{kit};
};

TEST(DisplayMode, MaximisedOnAWideDesktopFitsByHeight) {
  HeadlessEngine h(1920, 1080);
  ASSERT_EQ(switch_window_mode(h.engine, kModeMaximised), 0);
  EXPECT_EQ(h.engine.state.display_width, 1067);
  EXPECT_EQ(h.engine.state.display_height, 600);
  EXPECT_EQ(h.engine.state.screen_offset_x, 133);
  EXPECT_EQ(h.engine.state.screen_offset_y, 0);
  EXPECT_DOUBLE_EQ(h.engine.state.window_scale, 1.8);
  EXPECT_EQ(h.kit.display.width, 1067);
  EXPECT_EQ(setting(h.engine.vars, 60), kModeMaximised);
  EXPECT_FALSE(kit::menu_has(h.kit, kit::sjis("最大化")));  // no menu while maximised
}

TEST(DisplayMode, MaximisedOnATallDesktopFitsByWidth) {
  HeadlessEngine h(1280, 1024);
  ASSERT_EQ(switch_window_mode(h.engine, kModeMaximised), 0);
  EXPECT_EQ(h.engine.state.display_width, 800);
  EXPECT_EQ(h.engine.state.display_height, 641);
  EXPECT_EQ(h.engine.state.screen_offset_y, 20);
  EXPECT_DOUBLE_EQ(h.engine.state.window_scale, 1.6);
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

TEST(DisplayMode, FullScreenOnADesktopOfTheGamesSizeMaximisesInstead) {
  HeadlessEngine h(800, 600);
  ASSERT_EQ(switch_window_mode(h.engine, kModeFullScreen), 0);
  EXPECT_EQ(setting(h.engine.vars, 60), kModeMaximised);
}

TEST(DisplayMode, FullScreenCentresTheScreenInTheChosenMode) {
  // The first switch is refused (the window's 800x600 is not a listed mode),
  // so the graphics mode is set first and the switch tried once more.
  HeadlessEngine h(1920, 1080, {{1920, 1080, 32}, {1024, 768, 32}});
  ASSERT_EQ(switch_window_mode(h.engine, kModeFullScreen), 0);
  EXPECT_EQ(h.engine.state.display_width, 1024);
  EXPECT_EQ(h.engine.state.display_height, 768);
  EXPECT_EQ(h.engine.state.screen_offset_x, 112);
  EXPECT_EQ(h.engine.state.screen_offset_y, 84);
  EXPECT_TRUE(h.kit.display.fullscreen);
  EXPECT_EQ(setting(h.engine.vars, 60), kModeFullScreen);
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
