#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>

#include "core/run.h"
#include "kit/files.h"
#include "kit/headless/headless.h"
#include "kit/report.h"
#include "support/paths.h"

namespace quor {
namespace {

// A game folder holding only a configuration file for an 800x600 screen
// (size code 1), or another size code.
std::filesystem::path game_without_archives(int size_code = 1) {
  auto dir = test::fresh_temp_dir("game-without-archives");
  std::array<std::uint8_t, kConfigSize> raw{};
  raw[520] = static_cast<std::uint8_t>(size_code);
  EXPECT_TRUE(kit::write_file(dir / "_CONFIG.QRX", raw));
  return dir;
}

TEST(Run, MissingArchivesShowTheFatalMessageAndEndTheGame) {
  auto old_dir = std::filesystem::current_path();
  kit::HeadlessOptions options;
  options.frame_limit = 30;
  kit::Kit kit;
  kit.platform = kit::make_headless_platform(options);
  kit::Image first_frame;
  kit.on_present = [&](const kit::Image& frame) {
    if (first_frame.pixels.empty()) first_frame = frame;
  };
  // Any key pressed a few frames in dismisses the message.
  kit::queue_events(kit, {{5, kit::InputEvent::Kind::Key, 0, 0, 28, ""}});
  Engine engine(kit);
  engine.options.game_dir = game_without_archives().string();
  engine.options.registry_path = "/nonexistent/registry.ini";
  engine.options.single_instance = false;

  EXPECT_EQ(run_engine(engine), RunResult::StartFailed);
  std::filesystem::current_path(old_dir);
  EXPECT_EQ(engine.state.quit_request, 1);
  EXPECT_LT(kit::presented_frames(kit), 30);  // the key ended the wait, not the frame limit
  EXPECT_EQ(engine.state.frame_counter, 0);   // the main loop ran no frame

  ASSERT_EQ(first_frame.width, 800);
  ASSERT_EQ(first_frame.height, 600);
  auto pixel = [&](int x, int y) { return first_frame.pixels[y * 800 + x] & 0xFFFFFF; };
  EXPECT_EQ(pixel(10, 10), 0x000000u);     // black screen
  EXPECT_EQ(pixel(400, 256), 0x808080u);   // the grey box above the text
  int white = 0;
  for (int y = 290; y < 320; ++y)
    for (int x = 0; x < 800; ++x) white += pixel(x, y) == 0xFFFFFFu;
  EXPECT_GT(white, 50);                    // the message is drawn in white
  int grey_left_edge = 0;
  while (grey_left_edge < 800 && pixel(grey_left_edge, 256) != 0x808080u) ++grey_left_edge;
  EXPECT_GT(grey_left_edge, 0);
  EXPECT_LT(grey_left_edge, 400);
}

// On a 640-pixel screen the message is made smaller until its box fits,
// rather than cut at both sides; the missing archive is reported with the
// folder it was looked for in.
TEST(Run, TheFatalMessageFitsANarrowScreenAndTheMissingArchiveIsReported) {
  auto old_dir = std::filesystem::current_path();
  kit::HeadlessOptions options;
  options.frame_limit = 3;
  kit::Kit kit;
  kit.platform = kit::make_headless_platform(options);
  kit.reporter.echo = false;
  kit::Image first_frame;
  kit.on_present = [&](const kit::Image& frame) {
    if (first_frame.pixels.empty()) first_frame = frame;
  };
  Engine engine(kit);
  const auto dir = game_without_archives(0);
  ASSERT_TRUE(kit::write_file(dir / "qx_scripts.qrx", std::string("not the name the engine looks for")));
  engine.options.game_dir = dir.string();
  engine.options.registry_path = "/nonexistent/registry.ini";
  engine.options.single_instance = false;
  engine.options.debug = true;
  EXPECT_EQ(run_engine(engine), RunResult::StartFailed);
  std::filesystem::current_path(old_dir);

  ASSERT_EQ(first_frame.width, 640);
  auto pixel = [&](int x, int y) { return first_frame.pixels[y * 640 + x] & 0xFFFFFF; };
  EXPECT_EQ(pixel(0, 200), 0x000000u);    // the box leaves the screen's edges black
  EXPECT_EQ(pixel(639, 200), 0x000000u);
  EXPECT_EQ(pixel(320, 200), 0x808080u);  // and stands in the middle

  ASSERT_FALSE(kit.reporter.lines.empty());
  EXPECT_EQ(kit.reporter.lines[0], "ARCHIVE qx_scr.qrx: not found in any letter case");
  EXPECT_EQ(kit.reporter.count, 1);
}

// Without --debug nothing is kept or printed, but every report is counted,
// and a missing file is printed once when the reporter is told to.
TEST(Reporter, CountsEveryReportAndTellsMissingFilesOnceWhenAsked) {
  kit::Reporter reporter;
  kit::report(reporter, "kept by nobody");
  kit::report_missing(reporter, "GRA:X", "qx_gra.qrx");
  EXPECT_EQ(reporter.count, 2);
  EXPECT_TRUE(reporter.lines.empty());
  EXPECT_TRUE(reporter.told.empty());  // a player's run prints nothing

  reporter.tell_missing = true;
  kit::report_missing(reporter, "GRA:X", "qx_gra.qrx");
  kit::report_missing(reporter, "GRA:X", "qx_gra.qrx");
  kit::report_missing(reporter, "GRA:Y", "qx_gra.qrx");
  EXPECT_EQ(reporter.count, 5);
  EXPECT_EQ(reporter.told, (std::set<std::string>{"GRA:X", "GRA:Y"}));  // printed once each
  EXPECT_TRUE(reporter.lines.empty());

  // A note (music the game has no piece for) is printed the same way, and is
  // no report: neither counted nor kept, with --debug either.
  kit::note_missing(reporter, "MUSIC M09", "qx_bgm.qrx");
  reporter.enabled = true;
  reporter.echo = false;
  kit::note_missing(reporter, "MUSIC M08", "qx_bgm.qrx");
  EXPECT_EQ(reporter.count, 5);
  EXPECT_TRUE(reporter.lines.empty());
  EXPECT_TRUE(reporter.told.contains("MUSIC M09"));
}

// A failure that ends the program must reach a player who started the game
// from a desktop: the kit's message box shows it (the headless backend keeps
// it), and stderr has it too.
TEST(Run, AFailureThatEndsTheProgramIsShownInAMessageBox) {
  struct Case {
    const char* what;
    void (*fail)();
    const char* message;
  } cases[] = {
      {"an exception", [] { throw std::runtime_error("out of picture memory"); }, "out of picture memory"},
      {"any other thrown value", [] { throw 42; }, "unknown error"},
  };
  auto old_dir = std::filesystem::current_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::HeadlessOptions options;
    options.frame_limit = 30;
    kit::Kit kit;
    kit.platform = kit::make_headless_platform(options);
    kit.on_present = [&](const kit::Image&) { c.fail(); };  // the first frame fails
    Engine engine(kit);
    engine.options.game_dir = game_without_archives().string();
    engine.options.registry_path = "/nonexistent/registry.ini";
    engine.options.single_instance = false;

    testing::internal::CaptureStderr();
    EXPECT_EQ(run_engine_showing_failures(engine), RunResult::Failed);
    const std::string printed = testing::internal::GetCapturedStderr();
    std::filesystem::current_path(old_dir);
    const auto& boxes = kit::shown_message_boxes(kit);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, c.message);
    EXPECT_EQ(boxes[0].title, "quor");  // the fixture's game has no title
    EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
  }
}

}  // namespace
}  // namespace quor
