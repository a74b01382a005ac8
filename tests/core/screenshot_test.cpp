// Screenshots: F12 in the event file saves the frame the player saw, pixel
// for pixel, named by the date and time with a suffix for a second one in
// the same second, beside the saves; the notice follows when the dialog is
// free.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/input.h"
#include "core/main_loop.h"
#include "core/screenshot.h"
#include "graphics/layers.h"
#include "kit/headless/headless.h"
#include "resources/png_io.h"
#include "screens/dialog.h"
#include "support/paths.h"
#include "text/text_rig.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

kit::HeadlessOptions at_a_fixed_moment() {
  kit::HeadlessOptions options;
  options.fixed_date = true;
  options.date = {2026, 12, 16, 8, 46, 37};
  return options;
}

struct Screenshots : ::testing::Test {
  fs::path game = test::fresh_temp_dir("screenshots");
  test::TextRig rig{{}, 640, 480, at_a_fixed_moment()};
  std::vector<kit::Image> presented;

  void SetUp() override {
    rig.e.saves.folder = (game / "save").string();
    rig.kit.on_present = [this](const kit::Image& frame) { presented.push_back(frame); };
    // A picture whose every pixel differs from its neighbours, under the message window.
    rig.add_painted("SCENE", 640, 480, [](int x, int y) {
      return 0xFF000000u | static_cast<std::uint32_t>(x * 0x010203 + y * 0x030101);
    });
    set_background(rig.e, "SCENE", -1);
    rig.sys(kWindowShownVariable) = 1;
    rig.run_script("あいうえお\n@CLICK\n", 10);
  }

  // Runs the main loop's frames with the event lines of `script`, whose
  // frame numbers count from now.
  void play(const std::string& script, int frames) {
    std::vector<kit::InputEvent> events;
    std::string error;
    ASSERT_TRUE(kit::parse_events(script, events, error)) << error;
    const int start = kit::presented_frames(rig.kit);
    for (kit::InputEvent& event : events) event.frame += start;
    kit::queue_events(rig.kit, std::move(events));
    for (int i = 0; i < frames; ++i) {
      rig.e.state.frame_start = kit::now_ms(rig.kit);
      frame_step(rig.e);
      kit::process_messages(rig.kit);
      kit::present(rig.kit);
    }
  }

  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(game / "screenshots")) out.push_back(entry.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(Screenshots, F12SavesTheFrameShownBeforeIt) {
  presented.clear();
  play("2 key 88\n", 5);
  ASSERT_EQ(files(), std::vector<std::string>{"2026-12-16_08-46-37.png"});
  kit::Image saved;
  std::string error;
  ASSERT_TRUE(read_png_file((game / "screenshots" / files()[0]).string(), saved, error)) << error;
  // The key's frame reads input before it composes: the picture is the
  // frame presented just before, which the notice is not in yet.
  const kit::Image& shown = presented.at(2);
  ASSERT_EQ(saved.width, 640);
  ASSERT_EQ(saved.height, 480);
  std::size_t differing = 0;
  for (std::size_t i = 0; i < saved.pixels.size(); ++i)
    if ((saved.pixels[i] | 0xFF000000u) != (shown.pixels[i] | 0xFF000000u)) ++differing;
  EXPECT_EQ(differing, 0u);
  EXPECT_EQ(rig.e.state.dialog_kind, kDialogNotice);
  EXPECT_EQ(rig.e.dialog.text, kit::sjis("画面を保存しました"));
}

TEST_F(Screenshots, ASecondInTheSameSecondGetsASuffixAndAnOpenDialogStays) {
  play("0 key 88\n", 2);
  ask(rig.e, kDialogQuit);
  play("0 key 88\n", 2);  // the controller's Back is the same key
  play("0 pad back\n", 2);
  EXPECT_EQ(files(), (std::vector<std::string>{"2026-12-16_08-46-37-2.png", "2026-12-16_08-46-37-3.png",
                                               "2026-12-16_08-46-37.png"}));
  EXPECT_EQ(rig.e.state.dialog_kind, kDialogQuit);  // no notice over a question
}

TEST(ScreenshotName, DateAndTimeWithASuffixFromTheSecond) {
  EXPECT_EQ(screenshot_name({2026, 1, 2, 3, 4, 5}, 1), "2026-01-02_03-04-05.png");
  EXPECT_EQ(screenshot_name({2026, 12, 31, 23, 59, 59}, 12), "2026-12-31_23-59-59-12.png");
}

TEST(ScreenshotPicture, TheScreenOfALargerSurfaceOnlyAndNothingWithoutASaveFolder) {
  test::EngineRig rig(800, 600);
  rig.e.state.screen_width = 640;
  rig.e.state.screen_height = 480;
  rig.e.state.screen_offset_x = 80;
  rig.e.state.screen_offset_y = 60;
  rig.frame();  // the back buffer takes the graphics mode's size
  kit::Image& surface = rig.kit.back_buffer;
  ASSERT_EQ(surface.width, 800);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) surface.pixels[static_cast<std::size_t>(y) * 800 + x] = (y << 12) | x;
  const kit::Image picture = screen_picture(rig.e);
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 480);
  EXPECT_EQ(picture.pixels.front(), 0xFF000000u | (60u << 12) | 80u);
  EXPECT_EQ(picture.pixels.back(), 0xFF000000u | (539u << 12) | 719u);
  EXPECT_EQ(take_screenshot(rig.e), "");
  EXPECT_TRUE(rig.reported("スクリーンショットを保存できない"));
  EXPECT_EQ(rig.e.state.dialog_kind, kDialogNone);
}

}  // namespace
}  // namespace quor
