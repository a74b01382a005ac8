// The game of docs/authoring.md, as the page walks an author through it:
// the page shows its text files line for line, quor-build makes the game
// folder from them, and the game plays: the title menu, the story's choice,
// a quick save, and the gallery with the room seen.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "kit/files.h"
#include "support/doc_listings.h"
#include "support/paths.h"
#include "support/process.h"

namespace quor {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kWalk = "games/walk";

TEST(WalkGame, ThePageShowsEveryTextFileOfTheGameLineForLine) {
  const auto page = kit::read_file_as_string(test::source_dir() / "docs" / "authoring.md");
  ASSERT_TRUE(page);
  const auto shown = test::page_listings(*page, "games/walk/");
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(test::source_dir() / kWalk)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".S" || ext == ".toml"))
      files.insert((kWalk / fs::relative(entry.path(), test::source_dir() / kWalk)).generic_string());
  }
  ASSERT_GE(files.size(), 7u);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(shown.contains(file)) << "docs/authoring.md does not show it";
    EXPECT_EQ(shown.at(file), kit::read_file_as_string(test::source_dir() / file).value_or(""));
  }
  for (const auto& [path, body] : shown) EXPECT_TRUE(files.contains(path)) << path << " is shown but not in the game";
}

json load_json(const fs::path& path) {
  json state = json::parse(kit::read_file_as_string(path).value_or(""), nullptr, false);
  return state.is_discarded() ? json{} : state;
}

std::vector<std::string> choice_texts(const json& state) {
  std::vector<std::string> texts;
  for (const json& item : state["message_window"]["choices"]["items"]) texts.push_back(item["text"]);
  return texts;
}

// Plays the built game with `events`, dumping the state at `frames`.
test::CommandRun play(const fs::path& game, const fs::path& out, const std::string& name, const std::string& events,
                      int frames, const std::vector<int>& dumps) {
  const fs::path event_file = out / (name + ".events");
  EXPECT_TRUE(kit::write_file(event_file, events));
  std::string command = (test::binary_dir() / "tools" / "quor-headless").string() + " --game '" + game.string() +
                        "' --frames " + std::to_string(frames) + " --events '" + event_file.string() +
                        "' --save-dir '" + (out / "save").string() + "'";
  for (int frame : dumps)
    command += " --dump " + std::to_string(frame) + "='" + (out / (name + std::to_string(frame) + ".json")).string() + "'";
  return test::run_command(command + " 2>&1");
}

TEST(WalkGame, BuildsWithQuorBuildAndPlaysTheTitleTheChoiceASaveAndTheGallery) {
  const fs::path out = test::fresh_temp_dir("walk-game");
  const fs::path game = out / "game";
  const test::CommandRun build = test::run_command((test::binary_dir() / "tools" / "quor-build").string() + " '" +
                                                   (test::source_dir() / kWalk).string() + "' -o '" +
                                                   game.string() + "' 2>&1");
  ASSERT_EQ(build.status, 0) << build.output;
  EXPECT_TRUE(fs::is_regular_file(game / "qx_ogm" / "BGM01.ogg"));  // the loose music
  EXPECT_FALSE(fs::exists(game / "qx_bgm.qrx"));

  // 150: the title menu. 160: "はじめから" (its frame 70-570 x 85-125);
  // 280: Mina's line with the choice; 300: "お茶を飲む"; 400: S, a quick save.
  const test::CommandRun story =
      play(game, out, "story", "160 click 320 105\n300 click 320 135\n400 key 31\n", 500, {150, 280, 390});
  ASSERT_EQ(story.status, 0) << story.output;
  EXPECT_NE(story.output.find(", 0 reports\n"), std::string::npos) << story.output;
  const json title = load_json(out / "story150.json");
  EXPECT_EQ(title["mode_names"]["scene_mode"], "choice");
  EXPECT_EQ(choice_texts(title), (std::vector<std::string>{"はじめから", "ギャラリー", "おわり"}));
  EXPECT_EQ(title["variables"]["53808"], 1);  // music 1, a loose Ogg file, plays
  const json choice = load_json(out / "story280.json");
  EXPECT_EQ(choice["message_window"]["speaker"], "ミナ");
  EXPECT_EQ(choice_texts(choice), (std::vector<std::string>{"お茶を飲む", "外へ出る"}));
  EXPECT_EQ(load_json(out / "story390.json")["message_window"]["page_lines"],
            json({"「では、お茶を淹れますね。」"}));
  EXPECT_TRUE(fs::is_regular_file(out / "save" / "save81.sav")) << "the quick save's slot";

  // The next run: "ギャラリー" opens the gallery, its one entry seen.
  const test::CommandRun gallery = play(game, out, "gallery", "160 click 320 165\n", 300, {280});
  ASSERT_EQ(gallery.status, 0) << gallery.output;
  EXPECT_NE(gallery.output.find(", 0 reports\n"), std::string::npos) << gallery.output;
  const json viewer = load_json(out / "gallery280.json")["viewer"];
  EXPECT_EQ(viewer["open"], true);
  EXPECT_EQ(viewer["view"], 1);
  EXPECT_EQ(viewer["percentage"], 100);
}

}  // namespace
}  // namespace quor
