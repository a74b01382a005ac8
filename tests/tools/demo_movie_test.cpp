// The demo's opening movie, built with the game: the title menu's corner
// button plays it over the whole screen with the title theme silent, the
// story waits, and the title menu comes back when it has ended, with
// nothing reported.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "kit/files.h"
#include "support/paths.h"
#include "support/process.h"

namespace quor {
namespace {

using nlohmann::json;

// The click on the corner button, a frame while the movie plays (its title
// up), and one after its four seconds.
constexpr int kClick = 60, kPlaying = 250, kBack = 400, kFrames = 410;

TEST(DemoMovie, TheTitleMenuPlaysTheOpeningMovieAndComesBack) {
  const auto dir = test::fresh_temp_dir("demo-movie");
  kit::write_file(dir / "events", std::to_string(kClick) + " click 1160 46\n");
  std::string command = (test::binary_dir() / "tools" / "quor-headless").string() + " --game '" +
                        (test::binary_dir() / "games" / "demo").string() + "' --save-dir '" + (dir / "save").string() +
                        "' --frames " + std::to_string(kFrames) + " --events '" + (dir / "events").string() + "'";
  for (int frame : {kPlaying, kBack})
    command += " --dump " + std::to_string(frame) + "='" + (dir / (std::to_string(frame) + ".json")).string() + "'";
  const test::CommandRun run = test::run_command(command + " 2>&1");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find(" 0 reports"), std::string::npos) << run.output;

  const json playing = json::parse(kit::read_file_as_string(dir / (std::to_string(kPlaying) + ".json")).value_or("{}"));
  EXPECT_EQ(playing["modes"]["blocking_visual"], 1);
  EXPECT_EQ(playing["script"]["name"], "STITLE");
  const json back = json::parse(kit::read_file_as_string(dir / (std::to_string(kBack) + ".json")).value_or("{}"));
  EXPECT_EQ(back["modes"]["blocking_visual"], 0);
  EXPECT_EQ(back["modes"]["scene_mode"], 3) << "the title menu's click map again";
}

}  // namespace
}  // namespace quor
