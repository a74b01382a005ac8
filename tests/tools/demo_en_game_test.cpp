// The English demo (games/demo-en): the demo's pictures and sounds with
// Unicode scripts in the Western text mode, played headless with its own
// event file from the title through the story, the menu, the click map and
// the staff roll back to the title.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "kit/files.h"
#include "support/paths.h"
#include "support/process.h"

namespace quor {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr int kPlayFrames = 4400;
constexpr int kDumpEvery = 25;

struct EnglishPlay {
  fs::path dir;
  test::CommandRun run;
};

const EnglishPlay& english_play() {
  static const EnglishPlay play = [] {
    EnglishPlay p{test::fresh_temp_dir("demo-en-game"), {}};
    std::string command = (test::binary_dir() / "tools" / "quor-headless").string() + " --game '" +
                          (test::binary_dir() / "games" / "demo-en").string() + "' --frames " +
                          std::to_string(kPlayFrames) + " --events '" +
                          (test::source_dir() / "games" / "demo-en" / "demo-en.events").string() + "' --save-dir '" +
                          (p.dir / "save").string() + "'";
    for (int frame = kDumpEvery; frame < kPlayFrames; frame += kDumpEvery)
      command += " --dump " + std::to_string(frame) + "='" + (p.dir / (std::to_string(frame) + ".json")).string() + "'";
    p.run = test::run_command(command + " 2>&1");
    return p;
  }();
  return play;
}

json state_at(int frame) {
  auto text = kit::read_file_as_string(english_play().dir / (std::to_string(frame) + ".json"));
  json value = text ? json::parse(*text, nullptr, false) : json{};
  return value.is_discarded() ? json{} : value;
}

// Every state dumped, in frame order.
std::vector<json> states() {
  std::vector<json> out;
  for (int frame = kDumpEvery; frame < kPlayFrames; frame += kDumpEvery) out.push_back(state_at(frame));
  return out;
}

// The first dumped page whose lines hold `words`, or null.
json page_with(const std::vector<json>& all, const std::string& words) {
  for (const json& state : all) {
    const json& lines = state["message_window"]["page_lines"];
    if (!lines.is_array()) continue;
    for (const json& line : lines)
      if (line.is_string() && line.get<std::string>().find(words) != std::string::npos) return state;
  }
  return json{};
}

TEST(EnglishDemo, PlaysThroughTheStoryWithoutAReport) {
  const EnglishPlay& play = english_play();
  ASSERT_EQ(play.run.status, 0) << play.run.output;
  EXPECT_NE(play.run.output.find(" 0 reports"), std::string::npos) << play.run.output;
  const std::vector<json> all = states();

  // The prologue names the heroine by the default name of the configuration.
  const json prologue = page_with(all, "It was addressed to me");
  ASSERT_FALSE(prologue.is_null());
  EXPECT_EQ(prologue["names"][0], "Haruka");
  EXPECT_EQ(prologue["title"], "Letters from the Hill");

  // The street page, its long first message broken at a space onto a second line.
  const json street = page_with(all, "The envelope was pale blue");
  ASSERT_FALSE(street.is_null());
  const json& laid_out = street["message_window"]["laid_out"];
  ASSERT_GE(laid_out.size(), 3u);
  EXPECT_EQ(laid_out[0]["text"].get<std::string>().back(), ' ');
  EXPECT_EQ(laid_out[1]["text"].get<std::string>().rfind("single letter", 0), 0u);
  EXPECT_EQ(page_with(all, "Mind if I look too?")["message_window"]["speaker"], "Minato");

  // The menu's English options, each centred by its measured width.
  bool menu_seen = false;
  for (const json& state : all) {
    const json& items = state["message_window"]["choices"]["items"];
    if (!items.is_array() || items.empty() || items[0]["text"] != "To the park on the hill") continue;
    menu_seen = true;
    EXPECT_EQ(items[1]["text"], "To the library, to look up the flower");
  }
  EXPECT_TRUE(menu_seen);

  // The last lines of the story, then the staff roll and the title again.
  EXPECT_FALSE(page_with(all, "Then two, then three").is_null());
  EXPECT_EQ(all.back()["script"]["name"], "STITLE");
}

}  // namespace
}  // namespace quor
