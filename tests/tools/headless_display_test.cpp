// quor-headless's virtual display: the desktop and work area given on the
// command line reach the engine's display modes, the state dump shows them,
// and a malformed size is refused before anything runs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "kit/files.h"
#include "support/paths.h"
#include "support/process.h"

namespace quor {
namespace {

using nlohmann::json;

std::string headless() { return (test::binary_dir() / "tools" / "quor-headless").string(); }
std::string demo_game() { return (test::binary_dir() / "games" / "demo").string(); }

json read_json(const std::filesystem::path& path) {
  json state = json::parse(kit::read_file_as_string(path).value_or(""), nullptr, false);
  return state.is_discarded() ? json{} : state;
}

// The demo's 1280x720 screen on a 1280x1024 desktop whose task bar leaves
// 600 pixels: a shrunken window, W maximises (fitted by width), W again
// brings the shrunken window back.
TEST(HeadlessDisplay, DesktopAndWorkAreaReachTheDisplayModes) {
  auto dir = test::fresh_temp_dir("headless-display");
  ASSERT_TRUE(kit::write_file(dir / "w.events", std::string("5 key 17\n20 key 17\n")));
  std::string command = headless() + " --game '" + demo_game() + "' --frames 30 --desktop 1280x1024" +
                        " --work-area 1280x600 --display-modes 1280x720x32,1280x1024x16 --fail-fullscreen" +
                        " --events '" + (dir / "w.events").string() + "'";
  for (int frame : {3, 10, 25})
    command += " --dump " + std::to_string(frame) + "='" + (dir / (std::to_string(frame) + ".json")).string() + "'";
  test::CommandRun run = test::run_command(command + " 2>&1");
  ASSERT_EQ(run.status, 0) << run.output;

  const double shrunken = 600.0 / (720 + 64);
  json window = read_json(dir / "3.json")["display"];
  EXPECT_EQ(window["window_mode"], 0);
  EXPECT_EQ(window["size"], json({{"width", 1280}, {"height", 720}}));
  EXPECT_DOUBLE_EQ(window["window_scale"].get<double>(), shrunken);
  EXPECT_EQ(window["window_style"], "framed");
  EXPECT_EQ(window["fullscreen"], false);

  json maximised = read_json(dir / "10.json")["display"];
  EXPECT_EQ(maximised["window_mode"], 3);
  EXPECT_EQ(maximised["size"], json({{"width", 1280}, {"height", 1025}}));
  EXPECT_EQ(maximised["screen_offset"], json({{"x", 0}, {"y", 152}}));
  EXPECT_DOUBLE_EQ(maximised["window_scale"].get<double>(), 1.0);
  EXPECT_EQ(maximised["window_style"], "borderless");
  EXPECT_EQ(maximised["depth"], 32);

  json back = read_json(dir / "25.json")["display"];
  EXPECT_EQ(back["window_mode"], 0);
  EXPECT_EQ(back["size"], json({{"width", 1280}, {"height", 720}}));
  EXPECT_DOUBLE_EQ(back["window_scale"].get<double>(), shrunken);
}

// The display's dpi opens the window at its density: twice the demo's size
// on a 192-dpi desktop with room for it, the largest that fits on a lower one.
TEST(HeadlessDisplay, TheDpiScalesTheFirstWindow) {
  auto dir = test::fresh_temp_dir("headless-dpi");
  struct Case {
    const char* options;
    double scale;
  } cases[] = {
      {"--dpi 192 --desktop 2560x1600", 2.0},
      {"--dpi 144 --desktop 2560x1600", 1.5},
      {"--dpi 192 --desktop 1920x1080", 2.0 * 1040 / (2 * 720 + 64)},
      {"--desktop 2560x1600", 1.0},
  };
  for (const Case& c : cases) {
    const auto dump = dir / "1.json";
    test::CommandRun run = test::run_command(headless() + " --game '" + demo_game() + "' --frames 3 " + c.options +
                                             " --dump 1='" + dump.string() + "' 2>&1");
    ASSERT_EQ(run.status, 0) << c.options << "\n" << run.output;
    EXPECT_DOUBLE_EQ(read_json(dump)["display"]["window_scale"].get<double>(), c.scale) << c.options;
  }
}

TEST(HeadlessDisplay, MalformedDisplayOptionsAreRefused) {
  struct Case {
    const char* options;
    const char* message;
  } cases[] = {
      {"--desktop 1920x", "--desktop: expected WxH"},
      {"--desktop 1920x1080junk", "--desktop: expected WxH"},
      {"--work-area 0x600", "--work-area: expected WxH"},
      {"--work-area 1920x1200", "does not fit in the desktop"},
      {"--display-modes 800x600x24", "--display-modes: expected WxHxBPP"},
      {"--display-modes 800x600x32,,1024x768x32", "--display-modes: expected WxHxBPP"},
      {"--dpi abc", "--dpi: expected a plain decimal number"},
      {"--dpi -192", "--dpi: expected a plain decimal number"},
      {"--dpi 0", "--dpi: expected a plain decimal number"},
      {"--dpi 961", "--dpi: expected a plain decimal number"},
  };
  for (const Case& c : cases) {
    test::CommandRun run =
        test::run_command(headless() + " --game '" + demo_game() + "' --frames 1 " + c.options + " 2>&1");
    EXPECT_EQ(run.status, 2) << c.options << "\n" << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.options << "\n" << run.output;
  }
}

}  // namespace
}  // namespace quor
