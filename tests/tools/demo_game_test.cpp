// The built demo game played headless with its own event file: the story
// reaches its speakers, face, menu and click map with every system picture
// in place, and nothing is reported along the way.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "kit/files.h"
#include "support/paths.h"
#include "support/process.h"

namespace quor {
namespace {

using nlohmann::json;

json window_at(const std::filesystem::path& dir, int frame) {
  const auto text = kit::read_file_as_string(dir / (std::to_string(frame) + ".json"));
  json state = json::parse(text.value_or(""), nullptr, false);
  return state.is_discarded() ? json{} : state;
}

std::string laid_out_text(const json& state) {
  std::string text;
  for (const json& line : state["message_window"]["laid_out"]) text += line["text"].get<std::string>();
  return text;
}

TEST(DemoGame, PlaysThroughSpeakersFaceMenuAndClickMap) {
  auto dir = test::fresh_temp_dir("demo-game");
  std::string command = (test::binary_dir() / "tools" / "quor-headless").string() + " --game '" +
                        (test::binary_dir() / "games" / "demo").string() + "' --frames 4800 --events '" +
                        (test::source_dir() / "games" / "demo" / "demo.events").string() + "'";
  for (int frame : {3795, 4290, 4415, 4575, 4605})
    command += " --dump " + std::to_string(frame) + "='" + (dir / (std::to_string(frame) + ".json")).string() + "'";
  test::CommandRun run = test::run_command(command + " 2>&1");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find(" 0 reports"), std::string::npos) << run.output;

  json speaking = window_at(dir, 3795)["message_window"];
  EXPECT_EQ(speaking["speaker"], "湊");
  EXPECT_EQ(speaking["name_plate"], 1);
  EXPECT_EQ(speaking["hovered_button"], 4);  // AUTO under the mouse
  EXPECT_EQ(speaking["quick_buttons"], json({0, 0, 0, 1, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, 0}));

  EXPECT_EQ(window_at(dir, 4290)["message_window"]["face"], "#FACE_HARUKA_BLUSH");

  json menu = window_at(dir, 4415);
  EXPECT_EQ(menu["modes"]["scene_mode"], 2);
  EXPECT_EQ(menu["mode_names"]["scene_mode"], "choice");
  ASSERT_EQ(menu["message_window"]["choices"]["items"].size(), 3u);
  EXPECT_EQ(menu["message_window"]["choices"]["items"][0]["rect"], json({340, 139, 940, 191}));  // 600 x 52 frames
  EXPECT_EQ(menu["message_window"]["choices"]["hovered"], 2);

  json map = window_at(dir, 4575);
  EXPECT_EQ(map["modes"]["scene_mode"], 3);
  EXPECT_EQ(map["mode_names"]["scene_mode"], "click map");
  EXPECT_EQ(map["message_window"]["choices"]["items"].size(), 3u);  // the lamp is offered after the park
  EXPECT_EQ(map["message_window"]["choices"]["hovered"], 1);

  EXPECT_NE(laid_out_text(window_at(dir, 4605)).find("街灯の下で"), std::string::npos);
}

TEST(DemoGame, OutputFilesAreNamedFromWhereTheRunStarted) {
  // The engine moves into the game folder; relative output names must not follow it.
  auto dir = test::fresh_temp_dir("demo-relative");
  std::string command = "cd '" + dir.string() + "' && " +
                        (test::binary_dir() / "tools" / "quor-headless").string() + " --game '" +
                        (test::binary_dir() / "games" / "demo").string() +
                        "' --frames 40 --shot 30=title.png --dump 30=title.json --wav run.wav 2>&1";
  test::CommandRun run = test::run_command(command);
  EXPECT_EQ(run.status, 0) << run.output;
  for (const char* name : {"title.png", "title.json", "run.wav"})
    EXPECT_TRUE(std::filesystem::exists(dir / name)) << name << "\n" << run.output;
  const std::string wav = kit::read_file_as_string(dir / "run.wav").value_or("");
  EXPECT_NE(wav.find_first_not_of('\0', 44), std::string::npos);  // the title theme is heard
}

}  // namespace
}  // namespace quor
