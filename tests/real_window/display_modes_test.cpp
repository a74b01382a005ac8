// The display modes in a real X server: the engine's switch drives the SDL
// backend through window -> maximised -> full screen -> window, and the
// test reads back what SDL made of the window and what the server shows.
//
// ctest runs it through with_xvfb.sh, which starts a 1280x720 Xvfb for it
// alone; run any other way it skips, so that it never switches the display
// of a developer's desktop. Xvfb offers one display mode, its screen size,
// so a 640x480 game chooses 1280x720 for full screen, and the fixed
// 1280x1024 mode is refused and falls back to the window. A movie plays in
// the window too, its sound on SDL's device.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <functional>
#include <string>

#include "core/display_mode.h"
#include "core/frame.h"
#include "core/input.h"
#include "core/startup.h"
#include "core/window_menu.h"
#include "kit/backend.h"
#include "kit/kit_internal.h"
#include "kit/movie.h"
#include "kit/movie_writer.h"
#include "kit/sjis.h"
#include "real_window/screen_grab.h"
#include "real_window/window_rig.h"
#include "graphics/objects.h"
#include "screens/panel.h"

namespace quor {
namespace {

constexpr int kDesktopWidth = 1280, kDesktopHeight = 720;
constexpr int kGameWidth = 640, kGameHeight = 480;
constexpr std::uint32_t kGameColour = 0x3080C0;
// Bounded waits for the X server to apply a change: presents and pumps.
constexpr int kSettleRounds = 150;
// Linear filtering blends the picture's edge into the black around it.
constexpr int kEdgeSlack = 2;

struct RealWindow : test::WindowRig {
  RealWindow() { title = kit::sjis("表示モード"); }
  bool start() { return WindowRig::start(kGameWidth, kGameHeight); }

  // The game screen drawn where the engine keeps it in the graphics mode,
  // black around it, as the composer leaves it.
  void draw_game() {
    kit::set_draw_target(kit, kit::kBackBuffer);
    kit::clear_target(kit);
    kit::set_blend(kit, kit::Blend::None, 255);
    int x = e.state.screen_offset_x, y = e.state.screen_offset_y;
    kit::fill_rect(kit, x, y, x + kGameWidth, y + kGameHeight, kGameColour);
  }

  // Presents and pumps until `done`, a bounded number of times; with
  // `reading`, the engine reads the input and draws its system panel too.
  bool settle(const std::function<bool()>& done, bool reading = false) {
    for (int round = 0; round < kSettleRounds; ++round) {
      if (reading) read_input(e);
      draw_game();
      if (reading) draw_panel(e);
      kit::present(kit);
      if (kit::process_messages(kit) != 0) return false;
      if (done()) return true;
    }
    return false;
  }

  Uint32 flags() const { return SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS); }
  int mode() { return setting(e.vars, kSettingWindowMode); }
};

bool near(int actual, int expected) { return std::abs(actual - expected) <= kEdgeSlack; }

// Waits for the server to show the game's colour in the box (edges within
// the filtering slack), and tells what it showed last.
::testing::AssertionResult shows_game_at(RealWindow& w, int x1, int y1, int x2, int y2) {
  test::PixelBox box;
  bool shown = w.settle([&] {
    test::ScreenGrab grab;
    if (!test::grab_screen(grab)) return false;
    box = test::box_of_colour(grab, kGameColour);
    return near(box.x1, x1) && near(box.y1, y1) && near(box.x2, x2) && near(box.y2, y2);
  });
  if (shown) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the game shows at " << box.x1 << "," << box.y1 << ".." << box.x2 << ","
                                       << box.y2 << ", not " << x1 << "," << y1 << ".." << x2 << "," << y2;
}

// The top bar belongs to the maximised and full-screen displays: the mouse
// at the top edge of the real window opens it, and the server shows the
// hovered entry's highlight magnified with the picture. Called maximised.
void expect_top_bar_at_the_top_edge(RealWindow& w) {
  Engine& e = w.e;
  constexpr std::uint32_t kBarHighlight = 0x3030C0;
  e.state.scene_mode = kSceneStory;
  // Window x 300 is surface x 200, inside the bar's first cell (107..227).
  SDL_WarpMouseInWindow(w.window, 300, 300);
  ASSERT_TRUE(w.settle([&] { return e.state.raw_mouse_y == 200; }, true));
  EXPECT_EQ(e.state.panel_kind, kPanelNone);
  SDL_WarpMouseInWindow(w.window, 300, 6);
  ASSERT_TRUE(w.settle([&] { return e.state.panel_kind == kPanelTopBar; }, true));
  SDL_WarpMouseInWindow(w.window, 303, 6);  // the bar follows the next move
  ASSERT_TRUE(w.settle([&] { return e.panel.hovered == 1; }, true));
  test::PixelBox box;
  bool shown = w.settle(
      [&] {
        test::ScreenGrab grab;
        if (!test::grab_screen(grab)) return false;
        box = test::box_of_colour(grab, kBarHighlight);
        return near(box.x1, 160) && near(box.y1, 0) && near(box.x2, 340) && near(box.y2, 36);
      },
      true);
  EXPECT_TRUE(shown) << "the highlight shows at " << box.x1 << "," << box.y1 << ".." << box.x2 << "," << box.y2;
  // Leaving the top 24 surface pixels closes it.
  SDL_WarpMouseInWindow(w.window, 303, 200);
  EXPECT_TRUE(w.settle([&] { return e.state.panel_kind == kPanelNone; }, true));
  e.state.scene_mode = kSceneStopped;
}

class RealDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* screen = std::getenv("QUOR_XVFB_SCREEN");
    if (screen == nullptr) GTEST_SKIP() << "run through ctest: it starts an Xvfb of its own for this test";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("QUOR_SCALE");  // these tests want the server's ordinary density
    unsetenv("GDK_SCALE");
    ASSERT_TRUE(w.start()) << "SDL cannot open a window on the X server: " << SDL_GetError();
    ASSERT_EQ(e().state.desktop_width, kDesktopWidth) << "Xvfb's screen is " << screen;
    ASSERT_EQ(e().state.desktop_height, kDesktopHeight) << "Xvfb's screen is " << screen;
  }
  Engine& e() { return w.e; }
  RealWindow w;
};

// A translated game: its title (UTF-8 after start-up) is the window's name
// on the X server as it is, not read as Shift_JIS (which made "é" two
// half-width kana). SDL's X11 driver sets a name through the C locale of the
// process, so the title keeps to Latin-1 here (docs/text-languages.md).
class RealWesternDisplay : public RealDisplay {
 protected:
  void SetUp() override {
    w.e.language.mode = TextMode::western;
    w.title = "Lettres d'été";
    RealDisplay::SetUp();
  }
};

TEST_F(RealWesternDisplay, TheTitleIsTheWindowsName) {
  std::string shown;
  EXPECT_TRUE(w.settle([&] { return (shown = test::window_name(w.window)) == w.title; })) << "the server shows " << shown;
}

TEST_F(RealDisplay, WindowMaximisedFullScreenAndBack) {
  // A framed window at the game's size under the 20-pixel menu bar.
  ASSERT_TRUE(w.settle([&] { return w.sized(kGameWidth, kGameHeight + 20); }));
  EXPECT_EQ(w.flags(), 0u);
  EXPECT_DOUBLE_EQ(w.layout().fit, 1.0);
  int x = 0, y = 0;
  SDL_GetWindowPosition(w.window, &x, &y);
  EXPECT_TRUE(shows_game_at(w, x, y + 20, x + kGameWidth, y + 20 + kGameHeight));

  // Maximised: the graphics mode widened to 16:9 (854x480, the screen 107
  // from the left), magnified 1.5 into a borderless window at the corner.
  ASSERT_EQ(switch_window_mode(e(), kModeMaximised), 0);
  EXPECT_EQ(e().state.display_width, 854);
  EXPECT_EQ(e().state.screen_offset_x, 107);
  EXPECT_DOUBLE_EQ(e().state.window_scale, 1.5);
  ASSERT_TRUE(w.settle([&] { return w.sized(1281, kDesktopHeight); }));
  EXPECT_EQ(w.flags(), static_cast<Uint32>(SDL_WINDOW_BORDERLESS));
  SDL_GetWindowPosition(w.window, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  kit::WindowLayout maximised = w.layout();
  EXPECT_DOUBLE_EQ(maximised.fit, 1.5);
  EXPECT_EQ(maximised.picture_x, 0);
  EXPECT_EQ(maximised.picture_y, 0);
  EXPECT_TRUE(shows_game_at(w, 160, 0, 1121, kDesktopHeight));  // 107 x 1.5 .. 747 x 1.5
  EXPECT_DOUBLE_EQ(kit::window_scale(w.kit), 1.5);  // the server's fitting is not a drag
  expect_top_bar_at_the_top_edge(w);

  // Full screen: 640x480 is not offered, so the engine takes the one mode
  // there is, 1280x720, and centres the screen in it.
  ASSERT_EQ(switch_window_mode(e(), kModeFullScreen), 0);
  EXPECT_EQ(w.mode(), kModeFullScreen);
  EXPECT_EQ(e().state.screen_offset_x, 320);
  EXPECT_EQ(e().state.screen_offset_y, 120);
  ASSERT_TRUE(w.settle([&] { return w.sized(kDesktopWidth, kDesktopHeight); }));
  EXPECT_EQ(w.flags() & SDL_WINDOW_FULLSCREEN_DESKTOP, static_cast<Uint32>(SDL_WINDOW_FULLSCREEN));
  SDL_DisplayMode shown;
  ASSERT_EQ(SDL_GetWindowDisplayMode(w.window, &shown), 0);
  EXPECT_EQ(shown.w, kDesktopWidth);
  EXPECT_EQ(shown.h, kDesktopHeight);
  EXPECT_DOUBLE_EQ(w.layout().fit, 1.0);
  EXPECT_EQ(kit::menu_bar_height(w.kit), 0);
  EXPECT_TRUE(shows_game_at(w, 320, 120, 960, 600));

  // Back to the window: framed, the game's size, the menu bar again.
  ASSERT_EQ(switch_window_mode(e(), kModeWindow), 0);
  ASSERT_TRUE(w.settle([&] { return w.sized(kGameWidth, kGameHeight + 20); }));
  EXPECT_EQ(w.flags(), 0u);
  EXPECT_EQ(e().state.screen_offset_x, 0);
  EXPECT_DOUBLE_EQ(w.layout().fit, 1.0);
  EXPECT_TRUE(kit::menu_has(w.kit, kit::sjis("最大化")));
  SDL_GetWindowPosition(w.window, &x, &y);
  EXPECT_TRUE(shows_game_at(w, x, y + 20, x + kGameWidth, y + 20 + kGameHeight));
}

// The drawing-surface point the engine reads with the mouse at a window
// pixel, once SDL has seen the mouse there.
bool surface_point_at(RealWindow& w, int window_x, int window_y, int& x, int& y) {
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

// Sharp scaling as the server shows it: at magnification 1.5 the integer
// filter shows the picture at 1x in the middle of black bars, and at 2 the
// nearest filter repeats surface column 1 in window columns 2 and 3; the
// mouse reads the same surface pixels the window shows. (The window is
// taller than the 720-line screen: only what the screen shows is checked.)
TEST_F(RealDisplay, SharpScalingShowsWholePixelsAndTheMouseReadsThem) {
  constexpr std::uint32_t kLineColour = 0xE0E020;
  auto draw_line = [&] {
    kit::set_draw_target(w.kit, kit::kBackBuffer);
    kit::set_blend(w.kit, kit::Blend::None, 255);
    kit::fill_rect(w.kit, 1, 0, 2, kGameHeight, kLineColour);
  };
  ASSERT_TRUE(w.settle([&] { return w.sized(kGameWidth, kGameHeight + 20); }));

  kit::set_scale_filter(w.kit, kit::ScaleFilter::Integer);
  kit::set_window_scale(w.kit, 1.5);
  ASSERT_TRUE(w.settle([&] { return w.sized(960, 720 + 20); }));
  kit::WindowLayout layout = w.layout();
  EXPECT_DOUBLE_EQ(layout.fit, 1.0);
  EXPECT_EQ(layout.picture_x, 160);
  EXPECT_EQ(layout.picture_y, 20 + 120);
  int x = 0, y = 0;
  SDL_GetWindowPosition(w.window, &x, &y);
  EXPECT_TRUE(shows_game_at(w, x + 160, y + 140, x + 800, std::min(y + 620, kDesktopHeight)));
  struct Point {
    int window_x, window_y, x, y;
  };
  for (Point p : {Point{160, 140, 0, 0}, Point{159, 139, -1, -1}, Point{799, 579, 639, 439}, Point{800, 580, 640, 440}}) {
    int sx = 0, sy = 0;
    ASSERT_TRUE(surface_point_at(w, p.window_x, p.window_y, sx, sy)) << "window " << p.window_x << "," << p.window_y;
    EXPECT_EQ(sx, p.x) << "window " << p.window_x << "," << p.window_y;
    EXPECT_EQ(sy, p.y) << "window " << p.window_x << "," << p.window_y;
  }

  kit::set_scale_filter(w.kit, kit::ScaleFilter::Nearest);
  kit::set_window_scale(w.kit, 2.0);
  ASSERT_TRUE(w.settle([&] { return w.sized(1280, 960 + 20); }));
  test::PixelBox line;
  bool shown = false;
  for (int round = 0; round < 50 && !shown; ++round) {
    w.draw_game();
    draw_line();
    kit::present(w.kit);
    kit::process_messages(w.kit);
    test::ScreenGrab grab;
    if (!test::grab_screen(grab)) continue;
    line = test::box_of_colour(grab, kLineColour);
    shown = line.width() > 0;
  }
  ASSERT_TRUE(shown) << "the line is not on the screen";
  SDL_GetWindowPosition(w.window, &x, &y);
  EXPECT_EQ(line.x1 - x, 2);
  EXPECT_EQ(line.x2 - x, 4);
  for (int column = line.x1 - x - 1; column <= line.x2 - x; ++column) {
    int sx = 0, sy = 0;
    w.draw_game();
    draw_line();
    ASSERT_TRUE(surface_point_at(w, column, 300, sx, sy));
    bool on_line = column >= line.x1 - x && column < line.x2 - x;
    EXPECT_EQ(sx == 1, on_line) << "window column " << column << " reads surface x " << sx;
  }
}

TEST_F(RealDisplay, FullScreenAtAModeTheServerLacksFallsBackToTheWindow) {
  ASSERT_TRUE(w.settle([&] { return w.sized(kGameWidth, kGameHeight + 20); }));
  EXPECT_EQ(switch_window_mode(e(), kModeFullScreen1280), 1);
  EXPECT_EQ(w.mode(), kModeWindow);
  ASSERT_TRUE(w.settle([&] { return w.sized(kGameWidth, kGameHeight + 20); }));
  EXPECT_EQ(w.flags(), 0u);
  EXPECT_EQ(w.kit.display.width, kGameWidth);
  EXPECT_TRUE(kit::menu_has(w.kit, kit::sjis("最大化")));
}

// A movie in the real window: ANIM's movie drawn by the composer through the
// SDL backend, its sound on SDL's (dummy) device leading the clock, its two
// halves (one colour each) shown in turn, the story let go at its end.
bool near_colour(std::uint32_t a, std::uint32_t b) {
  int distance = 0;
  for (int shift : {0, 8, 16}) distance += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
  return distance <= 30;
}

TEST_F(RealDisplay, AMoviePlaysInTheWindowWithItsSound) {
  constexpr std::uint32_t kFirst = 0x2080E0, kSecond = 0xE0A020;
  const auto path = std::filesystem::temp_directory_path() / ("quor-real-window-movie-" + std::to_string(getpid()) + ".webm");
  kit::MovieRecipe recipe;
  recipe.width = 64;
  recipe.height = 48;
  recipe.frames_per_second = 10;
  recipe.frame_count = 10;
  recipe.draw = [&](int index, kit::Image& picture) { kit::fill_image(picture, 0xFF000000u | (index < 5 ? kFirst : kSecond)); };
  recipe.sound.rate = 22050;
  recipe.sound.channels = 1;
  for (int i = 0; i < 22050; ++i) recipe.sound.samples.push_back(static_cast<std::int16_t>((i / 50) % 2 ? 6000 : -6000));
  std::string error;
  ASSERT_TRUE(kit::write_movie(path.string(), recipe, error)) << error;

  ASSERT_TRUE(w.settle([&] { return w.sized(kGameWidth, kGameHeight + 20); }));
  ASSERT_EQ(kit::open_audio(w.kit), 0);
  setting(e().vars, kSettingMasterVolume) = setting(e().vars, kSettingLoopEffectVolume) = 255;
  e().state.scene_mode = kSceneStory;
  start_movie(e(), "#" + path.string(), "");
  ASSERT_EQ(e().state.blocking_visual, kBlockingUncuttable);
  ASSERT_NE(w.kit.audio->movie_stream, nullptr);

  int x = 0, y = 0;
  SDL_GetWindowPosition(w.window, &x, &y);
  const int centre_x = x + kGameWidth / 2, centre_y = y + 20 + kGameHeight / 2;
  bool saw_first = false, saw_second = false, sound_played = false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (e().state.blocking_visual == kBlockingUncuttable && std::chrono::steady_clock::now() < give_up) {
    if (w.kit.audio->movie_stream && kit::movie_stream_played_frames(*w.kit.audio) > 0) sound_played = true;
    compose_frame(e());
    kit::present(w.kit);
    ASSERT_EQ(kit::process_messages(w.kit), 0);
    test::ScreenGrab grab;
    if (test::grab_screen(grab) && centre_y < grab.height && centre_x < grab.width) {
      const std::uint32_t shown = grab.pixels[static_cast<std::size_t>(centre_y) * grab.width + centre_x];
      saw_first |= near_colour(shown, kFirst) && !saw_second;
      saw_second |= near_colour(shown, kSecond);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(saw_first) << "the first half reached the screen";
  EXPECT_TRUE(saw_second) << "then the second";
  EXPECT_EQ(e().state.blocking_visual, kBlockingNone) << "the movie ended and let the story go";
  EXPECT_FALSE(kit::movie_open(w.kit));
  EXPECT_TRUE(sound_played) << "the device played the movie's sound";
  e().state.scene_mode = kSceneStopped;
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace quor
