// The example game of docs/game-folder.md, as an author meets it: the page
// shows its files line for line, its build script makes the game folder
// with the authors' tools, and the game plays: the speaker's lines under the
// menu, a choice, the quit question. Broken copies of it show what
// quor-headless says when a file is missing.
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

const fs::path kExample = "games/example";

TEST(ExampleGame, ThePageShowsEveryTextFileOfTheExampleLineForLine) {
  const auto page = kit::read_file_as_string(test::source_dir() / "docs" / "game-folder.md");
  ASSERT_TRUE(page);
  const auto shown = test::page_listings(*page, "games/example/");
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(test::source_dir() / kExample)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".S" || ext == ".toml" || ext == ".sh"))
      files.insert((kExample / fs::relative(entry.path(), test::source_dir() / kExample)).generic_string());
  }
  ASSERT_GE(files.size(), 5u);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(shown.contains(file)) << "docs/game-folder.md does not show it";
    EXPECT_EQ(shown.at(file), kit::read_file_as_string(test::source_dir() / file).value_or(""));
  }
  for (const auto& [path, body] : shown) EXPECT_TRUE(files.contains(path)) << path << " is shown but not in the example";
}

// Runs `command` with the built tools first on PATH; stdout and stderr.
test::CommandRun with_tools(const std::string& command) {
  return test::run_command("PATH='" + (test::binary_dir() / "tools").string() + "':\"$PATH\" " + command + " 2>&1");
}

// The example built into a fresh folder, once for the tests below.
const fs::path& built_example() {
  static const fs::path game = [] {
    fs::path dir = test::fresh_temp_dir("example-game") / "game";
    test::CommandRun build = with_tools("sh '" + (test::source_dir() / kExample / "build.sh").string() + "' '" +
                                        dir.string() + "'");
    EXPECT_EQ(build.status, 0) << build.output;
    // quor-wady's line about the music it made; nothing else, no warning.
    EXPECT_EQ(build.output.find("warning"), std::string::npos) << build.output;
    EXPECT_EQ(build.output.find("WARNING"), std::string::npos) << build.output;
    return dir;
  }();
  return game;
}

json load_json(const fs::path& path) {
  json state = json::parse(kit::read_file_as_string(path).value_or(""), nullptr, false);
  return state.is_discarded() ? json{} : state;
}

TEST(ExampleGame, BuildsWithTheAuthorsToolsAndPlaysTheSpeakerTheMenuAndTheChoice) {
  const fs::path& game = built_example();
  for (const char* file : {"_CONFIG.QRX", "qx_scr.qrx", "qx_gra.qrx", "qx_bgm.qrx"}) ASSERT_TRUE(fs::exists(game / file)) << file;

  const fs::path out = game.parent_path();
  // Frame 150: the menu over Mina's three lines. 160: the first option is
  // clicked (its frame is 70-570 x 115-155). 260: her answer; 270 a click.
  // 340: the last line; 360 a click, and the quit question.
  ASSERT_TRUE(kit::write_file(out / "play.events", "160 click 320 135\n270 click 320 300\n360 click 320 300\n"));
  test::CommandRun run = test::run_command(
      (test::binary_dir() / "tools" / "quor-headless").string() + " --game '" + game.string() + "' --frames 420" +
      " --events '" + (out / "play.events").string() + "' --save-dir '" + (out / "save").string() + "'" +
      " --dump 150='" + (out / "menu.json").string() + "' --dump 260='" + (out / "answer.json").string() + "'" +
      " --dump 340='" + (out / "end.json").string() + "' --dump 419='" + (out / "quit.json").string() + "' 2>&1");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("420 frames presented, scene mode 1, 0 reports\n"), std::string::npos) << run.output;

  json menu = load_json(out / "menu.json");
  EXPECT_EQ(menu["mode_names"]["scene_mode"], "choice");
  EXPECT_EQ(menu["message_window"]["speaker"], "ミナ");
  EXPECT_EQ(menu["message_window"]["page_lines"],
            json({"「ようこそ、小さな部屋へ。」", "「ここにあるのは、背景と立ち絵と音楽だけ。」",
                  "「それから、選択肢がひとつ。どうする？」"}));
  ASSERT_EQ(menu["message_window"]["choices"]["items"].size(), 2u);
  EXPECT_EQ(menu["message_window"]["choices"]["items"][0]["text"], "お茶を飲む");
  EXPECT_EQ(menu["message_window"]["choices"]["items"][0]["rect"], json({70, 115, 570, 155}));
  EXPECT_EQ(menu["message_window"]["choices"]["items"][1]["text"], "外へ出る");
  EXPECT_EQ(menu["variables"]["53808"], 1);  // music 1 plays

  json answer = load_json(out / "answer.json");
  EXPECT_EQ(answer["mode_names"]["scene_mode"], "story");
  EXPECT_EQ(answer["message_window"]["speaker"], "ミナ");
  EXPECT_EQ(answer["message_window"]["page_lines"], json({"「では、お茶を淹れますね。」"}));

  json end = load_json(out / "end.json");
  EXPECT_EQ(end["message_window"]["speaker"], "");  // the speaker ended with her page
  EXPECT_EQ(end["message_window"]["page_lines"], json({"おしまい。"}));
  EXPECT_EQ(end["modes"]["dialog_kind"], 0);

  EXPECT_EQ(load_json(out / "quit.json")["mode_names"]["dialog_kind"], "quit");
}

// A copy of the built example with `change` made to it.
fs::path broken_copy(const std::string& name, const std::function<void(const fs::path&)>& change) {
  fs::path copy = test::fresh_temp_dir(name) / "game";
  fs::create_directories(copy);
  for (const auto& entry : fs::directory_iterator(built_example())) fs::copy(entry.path(), copy / entry.path().filename());
  change(copy);
  return copy;
}

test::CommandRun play_headless(const fs::path& game, const std::string& extra = "") {
  return test::run_command((test::binary_dir() / "tools" / "quor-headless").string() + " --game '" + game.string() +
                           "' --frames 150 --save-dir '" + (game.parent_path() / "save").string() + "'" + extra +
                           " 2>&1");
}

// Without --debug, quor-headless names the file that is missing and where it
// was looked for; its summary counts every report and says how to see them.
TEST(ExampleGame, AMissingFileIsNamedWithWhereItWasLookedFor) {
  fs::path misnamed = broken_copy("example-misnamed", [](const fs::path& game) {
    fs::rename(game / "qx_scr.qrx", game / "qx_scripts.qrx");
  });
  test::CommandRun run = play_headless(misnamed);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("ARCHIVE qx_scr.qrx: not found in any letter case (looked for in " +
                            fs::canonical(misnamed).string() +
                            " (holding _CONFIG.QRX, qx_bgm.qrx, qx_gra.qrx, qx_scripts.qrx))\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("the game could not start, 150 frames presented, scene mode 0, 1 report (--debug prints "
                            "them all and keeps them in ERR_LOG.TXT)"),
            std::string::npos)
      << run.output;

  // A game without its sprite sets: the set script, then the set the story
  // asks for, each said once however often it is asked for.
  fs::path without_sets = broken_copy("example-without-sets", [](const fs::path& game) {
    const fs::path work = game.parent_path() / "cmp";
    test::CommandRun compiled = with_tools("quorc --encoding utf8 -o '" + work.string() + "' '" +
                                           (test::source_dir() / kExample / "scripts" / "_start.S").string() + "'");
    ASSERT_EQ(compiled.status, 0) << compiled.output;
    test::CommandRun packed = with_tools("quor-arc pack --kind scripts -o '" + (game / "qx_scr.qrx").string() + "' '" +
                                         (work / "_start.CMP").string() + "'");
    ASSERT_EQ(packed.status, 0) << packed.output;
  });
  run = play_headless(without_sets);
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string archive = fs::canonical(without_sets / "qx_scr.qrx").string();
  EXPECT_NE(run.output.find("スクリプト_sprsetがない (looked for in " + archive + ")\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("スクリプト_bgsetがない (looked for in " + archive + ")\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("GRA:#MINA がない (looked for in the sets of _sprset (a line \"#MINA\"))\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(", 3 reports (--debug prints them all"), std::string::npos) << run.output;

  // --debug prints every report as it comes and keeps them in ERR_LOG.TXT.
  run = play_headless(without_sets, " --debug");
  EXPECT_NE(run.output.find("3 reports (printed above and kept in "), std::string::npos) << run.output;
  EXPECT_TRUE(fs::exists(without_sets / "ERR_LOG.TXT"));
}

}  // namespace
}  // namespace quor
