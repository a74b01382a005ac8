// The configuration an author starts from (quor-config init) and the
// warnings of one that builds but makes an unusable game.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "resources/config_guide.h"
#include "resources/config_text.h"

namespace quor {
namespace {

using Raw = std::array<std::uint8_t, kConfigSize>;

Raw built(const std::string& toml) {
  Raw raw{};
  std::string error;
  EXPECT_TRUE(build_config_from_text(toml, raw, error)) << error;
  return raw;
}

std::vector<std::string> warnings_of(const std::string& toml) { return config_warnings(parse_game_config(built(toml))); }

// The top-level keys of a TOML text: "key = ..." at the start of a line.
std::vector<std::string> keys_of(const std::string& toml) {
  std::vector<std::string> keys;
  static const std::regex key(R"(^([a-z_0-9]+) = )");
  std::istringstream lines(toml);
  for (std::string line; std::getline(lines, line);)
    if (std::smatch m; std::regex_search(line, m, key)) keys.push_back(m[1]);
  return keys;
}

// The init text with the line of each key replaced by "key = value".
std::string init_with(const std::vector<std::pair<std::string, std::string>>& changes) {
  std::istringstream lines(config_init_text());
  std::string out;
  for (std::string line; std::getline(lines, line);) {
    for (const auto& [key, value] : changes)
      if (line.starts_with(key + " = ")) line = key + " = " + value;
    out += line + "\n";
  }
  return out;
}

TEST(ConfigInit, BuildsWithoutWarningsAndDescribesEveryField) {
  const std::string init = config_init_text();
  const Raw raw = built(init);
  EXPECT_EQ(config_warnings(parse_game_config(raw)), std::vector<std::string>{});

  // Every field the TOML form has (its dump lists them all) is in the text.
  const std::vector<std::string> described = keys_of(init);
  const std::string dump = dump_config_text(raw);
  for (const std::string& key : keys_of(dump))
    EXPECT_NE(std::find(described.begin(), described.end(), key), described.end()) << key << " is not described";
  EXPECT_EQ(dump.find("\n[unlisted]\n"), std::string::npos);  // no byte outside the named fields

  // Each field is explained: a comment line opens the block of keys it is in.
  std::istringstream lines(init);
  std::string previous;
  for (std::string line; std::getline(lines, line); previous = line) {
    const bool key_line = !keys_of(line + "\n").empty();
    const bool previous_key_or_comment = previous.starts_with("#") || !keys_of(previous + "\n").empty() ||
                                         previous.starts_with(" ");  // a continued array
    if (key_line) EXPECT_TRUE(previous_key_or_comment) << "no comment above: " << line;
  }
}

// A description with nothing but a title builds a game nobody can play; the
// build says why.
TEST(ConfigWarnings, ANearlyEmptyDescriptionIsWarnedOf) {
  const std::vector<std::string> warnings = warnings_of("title = \"x\"\n");
  for (const char* expected : {"base_text_size is 0", "layout_a: cell width 0", "name_plate: the name area is 0 x 0",
                               "window_opacity is 0", "default_volumes[0] (master) is 0",
                               "default_volumes[1] (music) is 0"}) {
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(),
                            [&](const std::string& w) { return w.find(expected) != std::string::npos; }))
        << expected;
  }
}

TEST(ConfigWarnings, EachUnusableValueOrContradictionHasItsWarning) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> changes;
    const char* warning;  // nullptr: none
  } cases[] = {
      {{{"screen_width", "800"}},
       "screen_width and screen_height (800 x 720) are not used: screen_size_code 3 makes the screen 1280 x 720"},
      {{{"screen_size_code", "4"}}, nullptr},  // takes the 1280 x 720 given
      {{{"screen_size_code", "4"}, {"screen_height", "0"}},
       "screen_size_code 4 takes screen_width and screen_height, and 1280 x 0 is no screen"},
      {{{"screen_size_code", "0"}, {"screen_width", "0"}, {"screen_height", "0"}, {"layout_a", "[32, 40, 16, 3, 600, 160, 20, 300, 560, 130, 20, 10]"}},
       nullptr},  // the code alone decides: nothing contradicts it
      {{{"title", "\"\""}}, "title is empty"},
      {{{"base_text_size", "0"}}, "base_text_size is 0: message text is invisible"},
      {{{"base_text_size", "5"}}, "base_text_size is 5: message text is too small to read"},
      {{{"default_face", "2"}}, "default_face 2 is neither 0 (mincho) nor 1 (gothic)"},
      {{{"layout_a", "[32, 0, 32, 4, 1160, 216, 60, 494, 1080, 170, 44, 18]"}},
       "layout_a: cell width 32 and line height 0 place no text"},
      {{{"layout_a", "[32, 40, 0, 4, 1160, 216, 60, 494, 1080, 170, 44, 18]"}},
       "layout_a: 0 characters per line and 4 lines per page: no text fits"},
      {{{"layout_a", "[32, 40, 36, 4, 1160, 216, 60, 494, 1080, 170, 44, 18]"}},
       "layout_a: 36 characters of 32 pixels need 1152 pixels, and the text layer is 1080 wide"},
      {{{"layout_a", "[32, 40, 32, 4, 1160, 216, 60, 494, 0, 170, 44, 18]"}},
       "layout_a: the text layer is 0 x 170: message text is not shown"},
      {{{"layout_a", "[16, 40, 32, 4, 1160, 216, 60, 494, 1080, 170, 44, 18]"}},
       "layout_a: characters 16 pixels apart overlap at base_text_size 22"},
      {{{"layout_a", "[32, 40, 32, 4, 1160, 216, 60, 600, 1080, 170, 44, 18]"}},
       "layout_a: the message window at 60, 600 of 1160 x 216 passes the edge of the 1280 x 720 screen"},
      // Only the layout in use counts, and fitting the text to the layer
      // works the counts out first.
      {{{"layout_b", "[0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]"}}, nullptr},
      {{{"window_layout", "1"}, {"layout_b", "[0, 40, 32, 4, 1160, 216, 60, 494, 1080, 170, 44, 18]"}},
       "layout_b: cell width 0"},
      {{{"fit_text_to_layer", "1"}, {"layout_a", "[32, 40, 32, 4, 1160, 216, 60, 494, 1080, 40, 44, 18]"}},
       "layout_a: 32 characters per line and 0 lines per page: no text fits"},
      {{{"fit_text_to_layer", "1"}, {"layout_a", "[32, 40, 99, 0, 1160, 216, 60, 494, 1080, 170, 44, 18]"}},
       nullptr},  // 32 characters and 4 lines worked out from the layer
      {{{"name_plate", "[220, 44, 28, -38, 200, 0, 14, 2]"}}, "name_plate: the name area is 200 x 0"},
      {{{"window_opacity", "0"}}, "window_opacity is 0: the message window's frame is invisible"},
      {{{"default_volumes", "[255, 0, 255, 220, 200]"}},
       "default_volumes[1] (music) is 0: the music is silent until the player raises the volume"},
      {{{"default_volumes", "[0, 200, 255, 220, 200]"}}, "default_volumes[0] (master) is 0: every sound is silent"},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const auto& [key, value] : c.changes) trace += key + " = " + value + "; ";
    SCOPED_TRACE(trace);
    const std::vector<std::string> warnings = warnings_of(init_with(c.changes));
    if (c.warning == nullptr) {
      EXPECT_EQ(warnings, std::vector<std::string>{});
      continue;
    }
    ASSERT_EQ(warnings.size(), 1u) << (warnings.empty() ? "" : warnings[0] + " / " + warnings.back());
    EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
  }
}

}  // namespace
}  // namespace quor
