// The window on a high-density display, in a real X server: ctest starts an
// Xvfb of the test's own, once at 192 dpi (the HighDpi tests) and once at
// an ordinary dpi with QUOR_SCALE=1.5 in the environment (the Setting
// tests). The test reads back the X window's size as SDL reports it and the
// picture the server shows, and moves the real pointer over it.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "core/display_mode.h"
#include "core/startup.h"
#include "core/window_menu.h"
#include "kit/backend.h"
#include "kit/density.h"
#include "kit/kit_internal.h"
#include "kit/sjis.h"
#include "real_window/screen_grab.h"
#include "real_window/window_rig.h"

namespace quor {
namespace {

constexpr int kGameWidth = 640, kGameHeight = 480;
constexpr std::uint32_t kGameColour = 0x3080C0, kLineColour = 0xE0E020;
constexpr int kSettleRounds = 150;

struct DenseWindow : test::WindowRig {
  DenseWindow() { title = kit::sjis("密度"); }
  bool start() { return WindowRig::start(kGameWidth, kGameHeight); }

  // The game's colour over the screen, and surface column 1 in another.
  void draw_game() {
    kit::set_draw_target(kit, kit::kBackBuffer);
    kit::clear_target(kit);
    kit::set_blend(kit, kit::Blend::None, 255);
    int x = e.state.screen_offset_x, y = e.state.screen_offset_y;
    kit::fill_rect(kit, x, y, x + kGameWidth, y + kGameHeight, kGameColour);
    kit::fill_rect(kit, x + 1, y, x + 2, y + kGameHeight, kLineColour);
  }

  bool settle(const std::function<bool()>& done) {
    for (int round = 0; round < kSettleRounds; ++round) {
      draw_game();
      kit::present(kit);
      if (kit::process_messages(kit) != 0) return false;
      if (done()) return true;
    }
    return false;
  }
};

// The boxes of the game's colour and of the line as the server shows them,
// relative to the window's corner, once both are on the screen.
struct Shown {
  test::PixelBox game, line;
};

::testing::AssertionResult shows(DenseWindow& w, test::PixelBox game, test::PixelBox line) {
  Shown seen;
  bool matched = w.settle([&] {
    test::ScreenGrab grab;
    if (!test::grab_screen(grab)) return false;
    int x = 0, y = 0;
    SDL_GetWindowPosition(w.window, &x, &y);
    seen.game = test::box_of_colour(grab, kGameColour);
    seen.line = test::box_of_colour(grab, kLineColour);
    for (test::PixelBox* box : {&seen.game, &seen.line}) {
      box->x1 -= x, box->x2 -= x;
      box->y1 -= y, box->y2 -= y;
    }
    auto same = [](const test::PixelBox& a, const test::PixelBox& b) {
      return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
    };
    return same(seen.line, line) && seen.game.x1 == game.x1 && seen.game.y1 == game.y1 &&
           seen.game.x2 == game.x2 && seen.game.y2 == game.y2;
  });
  if (matched) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "game at " << seen.game.x1 << "," << seen.game.y1 << ".." << seen.game.x2
                                       << "," << seen.game.y2 << ", line at " << seen.line.x1 << "," << seen.line.y1
                                       << ".." << seen.line.x2 << "," << seen.line.y2;
}

// The surface point the engine reads with the real pointer at a window pixel.
bool surface_point_at(DenseWindow& w, int window_x, int window_y, int& x, int& y) {
  SDL_WarpMouseInWindow(w.window, window_x, window_y);
  bool arrived = w.settle([&] {
    int at_x = -1, at_y = -1;
    SDL_GetMouseState(&at_x, &at_y);
    return at_x == window_x && at_y == window_y;
  });
  x = w.kit.input.mouse_x;
  y = w.kit.input.mouse_y;
  return arrived;
}

class RealDensity : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("QUOR_XVFB_SCREEN") == nullptr)
      GTEST_SKIP() << "run through ctest: it starts an Xvfb of its own for this test";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("GDK_SCALE");
    ASSERT_TRUE(w.start()) << "SDL cannot open a window on the X server: " << SDL_GetError();
  }
  DenseWindow w;
};

// At 192 dpi the window is twice the game under the menu bar, the server
// shows each game pixel as 2x2 window pixels under the smooth and the
// integer filter, and the pointer reads the surface pixel shown under it.
TEST_F(RealDensity, HighDpiWindowIsTwiceTheGameAndThePointerStaysExact) {
  const char* setting = std::getenv("QUOR_SCALE");
  ASSERT_TRUE(setting == nullptr || *setting == '\0') << "this server's dpi must decide";
  EXPECT_DOUBLE_EQ(kit::density_scale(w.kit), 2.0);
  EXPECT_DOUBLE_EQ(w.e.state.window_scale, 2.0);
  ASSERT_TRUE(w.settle([&] { return w.sized(2 * kGameWidth, 2 * kGameHeight + kit::kMenuBarHeight); }));
  const int bar = kit::kMenuBarHeight;
  for (kit::ScaleFilter filter : {kit::ScaleFilter::Integer, kit::ScaleFilter::Nearest}) {
    SCOPED_TRACE(filter == kit::ScaleFilter::Integer ? "integer" : "nearest");
    kit::set_scale_filter(w.kit, filter);
    EXPECT_DOUBLE_EQ(w.layout().fit, 2.0);
    EXPECT_TRUE(shows(w, {0, bar, 2 * kGameWidth, bar + 2 * kGameHeight}, {2, bar, 4, bar + 2 * kGameHeight}));
  }
  struct Point {
    int window_x, window_y, x, y;
  } points[] = {
      {0, bar, 0, 0},       {1, bar + 1, 0, 0},     {2, bar, 1, 0},
      {3, bar + 3, 1, 1},   {4, bar + 4, 2, 2},     {1279, bar + 959, 639, 479},
      {0, bar - 1, 0, -1},  // over the menu bar
  };
  for (const Point& p : points) {
    int x = 0, y = 0;
    ASSERT_TRUE(surface_point_at(w, p.window_x, p.window_y, x, y)) << p.window_x << "," << p.window_y;
    EXPECT_EQ(x, p.x) << "window " << p.window_x << "," << p.window_y;
    if (p.y >= 0) {
      EXPECT_EQ(y, p.y) << "window " << p.window_x << "," << p.window_y;
    }
  }
}

// QUOR_SCALE=1.5 wins over the server's dpi: the window is 1.5 times the
// game; the integer filter shows it once between black bars; full screen
// and back give the same window again.
TEST_F(RealDensity, SettingScalesTheWindowAndFullScreenGivesItBack) {
  const char* setting = std::getenv("QUOR_SCALE");
  ASSERT_TRUE(setting != nullptr && std::string(setting) == "1.5") << "ctest sets QUOR_SCALE=1.5 for this test";
  EXPECT_DOUBLE_EQ(kit::density_scale(w.kit), 1.5);
  const int bar = kit::kMenuBarHeight;
  ASSERT_TRUE(w.settle([&] { return w.sized(960, 720 + bar); }));
  EXPECT_FALSE(kit::menu_has(w.kit, kit::sjis("標準サイズ")));

  kit::set_scale_filter(w.kit, kit::ScaleFilter::Integer);
  EXPECT_DOUBLE_EQ(w.layout().fit, 1.0);
  EXPECT_TRUE(shows(w, {160, bar + 120, 800, bar + 600}, {161, bar + 120, 162, bar + 600}));
  int x = 0, y = 0;
  ASSERT_TRUE(surface_point_at(w, 161, bar + 120, x, y));
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 0);

  ASSERT_EQ(switch_window_mode(w.e, kModeFullScreen), 0);
  ASSERT_TRUE(w.settle([&] { return (SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN) != 0; }));
  ASSERT_EQ(switch_window_mode(w.e, kModeWindow), 0);
  ASSERT_TRUE(w.settle([&] { return w.sized(960, 720 + bar); }));
  EXPECT_DOUBLE_EQ(kit::window_scale(w.kit), 1.5);
  EXPECT_TRUE(shows(w, {160, bar + 120, 800, bar + 600}, {161, bar + 120, 162, bar + 600}));
}

}  // namespace
}  // namespace quor
