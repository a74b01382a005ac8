// Saves end to end on the demo game: a headless run quick-saves with S at a
// date given on the command line, into a save folder of its own; quor-save
// reads and checks the files; a new run quick-loads with L on the title and
// is back in the story where the first one saved.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "kit/files.h"
#include "player/save_format.h"
#include "resources/png_io.h"
#include "support/paths.h"
#include "support/process.h"

namespace quor {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string program(const char* name) { return (test::binary_dir() / "tools" / name).string(); }
std::string demo() { return (test::binary_dir() / "games" / "demo").string(); }

json read_json(const std::string& text) {
  json value = json::parse(text, nullptr, false);
  return value.is_discarded() ? json{} : value;
}

TEST(HeadlessSaves, AQuickSaveLoadsBackInTheNextRun) {
  const fs::path dir = test::fresh_temp_dir("headless-saves");
  const fs::path saves = dir / "saves";
  // The demo's own clicks up to the story, then S (scan code 31) in a frame
  // that has no click (a taken click ends the frame's input).
  const std::string demo_events = kit::read_file_as_string(test::source_dir() / "games" / "demo" / "demo.events").value_or("");
  ASSERT_TRUE(kit::write_file(dir / "save.events", demo_events + "3805 key 31\n"));
  test::CommandRun first = test::run_command(
      program("quor-headless") + " --game '" + demo() + "' --frames 3810 --events '" + (dir / "save.events").string() +
      "' --save-dir '" + saves.string() + "' --date 2031-02-03T04:05:06 --dump 3809='" +
      (dir / "saved.json").string() + "' 2>&1");
  ASSERT_EQ(first.status, 0) << first.output;

  test::CommandRun check = test::run_command(program("quor-save") + " check '" + (saves / "save00.sav").string() +
                                             "' '" + (saves / "save81.sav").string() + "' 2>&1");
  EXPECT_EQ(check.status, 0) << check.output;
  test::CommandRun info = test::run_command(program("quor-save") + " info '" + (saves / "save81.sav").string() +
                                            "' --config '" + demo() + "/_CONFIG.QRX'");
  ASSERT_EQ(info.status, 0);
  const json slot = read_json(info.output);
  EXPECT_EQ(slot["kind"], "slot");
  EXPECT_EQ(slot["damaged"], false);
  // 3805 frames of 16 ms after the given moment.
  EXPECT_EQ(slot["contents"]["summary"].get<std::string>().rfind("2031/02/03 04:06:", 0), 0u) << info.output;
  EXPECT_EQ(slot["contents"]["background"], "BG_STREET");
  EXPECT_EQ(slot["contents"]["variables"]["53001"], 1);  // saved while the story is played

  // A damaged copy is found out.
  auto bytes = kit::read_file(saves / "save00.sav").value_or(std::vector<std::uint8_t>{});
  ASSERT_EQ(bytes.size(), 68629u);
  bytes[100] ^= 1;
  ASSERT_TRUE(kit::write_file(dir / "save00.sav", bytes));
  test::CommandRun damaged = test::run_command(program("quor-save") + " check '" + (dir / "save00.sav").string() + "'");
  EXPECT_EQ(damaged.status, 1) << damaged.output;
  EXPECT_NE(damaged.output.find("checksum"), std::string::npos) << damaged.output;

  // A new run: L on the title quick-loads.
  ASSERT_TRUE(kit::write_file(dir / "load.events", std::string("40 key 38\n")));
  test::CommandRun second = test::run_command(
      program("quor-headless") + " --game '" + demo() + "' --frames 80 --events '" + (dir / "load.events").string() +
      "' --save-dir '" + saves.string() + "' --dump 79='" + (dir / "loaded.json").string() + "' 2>&1");
  ASSERT_EQ(second.status, 0) << second.output;
  const json saved = read_json(kit::read_file_as_string(dir / "saved.json").value_or(""));
  const json loaded = read_json(kit::read_file_as_string(dir / "loaded.json").value_or(""));
  ASSERT_FALSE(loaded.is_null());
  EXPECT_EQ(loaded["script"]["name"], saved["script"]["name"]);
  EXPECT_EQ(loaded["message_window"]["page_lines"], saved["message_window"]["page_lines"]);
  EXPECT_EQ(loaded["message_window"]["speaker"], saved["message_window"]["speaker"]);
  EXPECT_EQ(loaded["variables"]["53001"], 1);
}

TEST(SaveTool, ThumbWritesTheSlotsThumbnailOpaque) {
  const fs::path dir = test::fresh_temp_dir("save-tool-thumb");
  std::array<std::uint8_t, kConfigSize> config{};
  config[1504] = 4;  // thumbnail 4 x 3
  config[1506] = 3;
  ASSERT_TRUE(kit::write_file(dir / "_CONFIG.QRX", config));
  SlotGame game;
  game.story_script = "MAIN";
  std::vector<std::uint32_t> thumbnail;
  for (std::uint32_t i = 0; i < 12; ++i) thumbnail.push_back(0x00102030u + i);
  int saved = 0;
  ASSERT_TRUE(kit::write_file(dir / "save05.sav", build_slot_file(game, thumbnail, 4, 3, saved)));

  test::CommandRun run = test::run_command(program("quor-save") + " thumb '" + (dir / "save05.sav").string() + "' '" +
                                           (dir / "t.png").string() + "' --config '" + (dir / "_CONFIG.QRX").string() +
                                           "' 2>&1");
  ASSERT_EQ(run.status, 0) << run.output;
  kit::Image png;
  std::string error;
  ASSERT_TRUE(read_png_file((dir / "t.png").string(), png, error)) << error;
  ASSERT_EQ(png.width, 4);
  ASSERT_EQ(png.height, 3);
  for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(png.pixels[i], thumbnail[i] | 0xFF000000u) << i;

  // Another thumbnail size than the file's: refused.
  config[1504] = 5;
  ASSERT_TRUE(kit::write_file(dir / "_CONFIG.QRX", config));
  run = test::run_command(program("quor-save") + " thumb '" + (dir / "save05.sav").string() + "' '" +
                          (dir / "u.png").string() + "' --config '" + (dir / "_CONFIG.QRX").string() + "' 2>&1");
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(fs::exists(dir / "u.png"));
}

TEST(HeadlessSaves, AMalformedDateIsRefused) {
  for (const char* date : {"2031-02-30T04:05:06", "2031-02-03 04:05:06", "2031-2-3T4:5:6", "1969-12-31T23:59:59"}) {
    test::CommandRun run = test::run_command(program("quor-headless") + " --game '" + demo() +
                                             "' --frames 1 --date '" + date + "' 2>&1");
    EXPECT_EQ(run.status, 2) << date;
    EXPECT_NE(run.output.find("--date"), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

// A Western game's slot holds UTF-8 (same layout and terminators): with the
// game's quor.toml beside its configuration, quor-save shows the text as it
// is, and a byte that is not UTF-8 as U+FFFD rather than failing.
TEST(SaveTool, InfoShowsAWesternGamesTextAsUtf8) {
  const fs::path dir = test::fresh_temp_dir("save-tool-western");
  std::array<std::uint8_t, kConfigSize> config{};
  config[1504] = 2;
  config[1506] = 1;
  ASSERT_TRUE(kit::write_file(dir / "_CONFIG.QRX", config));
  ASSERT_TRUE(kit::write_file(dir / "quor.toml", std::string("[text]\nmode = \"western\"\n")));
  SlotGame game;
  game.story_script = "MAIN";
  game.summary = "2024/05/06 07:08:09\nThe stars fall";
  game.speaker = "Ēlena";
  game.page_lines = "«Привет»\nCafé \xC3";
  game.names[0] = "Zoë";
  game.backlog.push_back({"night", "Ēlena,V001", "Она улыбнулась."});
  const std::vector<std::uint32_t> thumbnail(2, 0);
  int saved = 0;
  ASSERT_TRUE(kit::write_file(dir / "save05.sav", build_slot_file(game, thumbnail, 2, 1, saved)));

  test::CommandRun run = test::run_command(program("quor-save") + " info '" + (dir / "save05.sav").string() +
                                           "' --config '" + (dir / "_CONFIG.QRX").string() + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  const json contents = read_json(run.output)["contents"];
  EXPECT_EQ(contents["speaker"], "Ēlena");
  EXPECT_EQ(contents["page_lines"], "«Привет»\nCafé \xEF\xBF\xBD");
  EXPECT_EQ(contents["names"][0], "Zoë");
  EXPECT_EQ(contents["summary"], "2024/05/06 07:08:09\nThe stars fall");
  EXPECT_EQ(contents["backlog"][0]["text"], "Она улыбнулась.");
  EXPECT_EQ(contents["backlog"][0]["voices"], "Ēlena,V001");
}

}  // namespace
}  // namespace quor
