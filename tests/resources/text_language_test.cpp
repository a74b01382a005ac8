/*
 * Checks how TOML settings become a TextLanguage, either from text in memory or from a file path.
 * Both functions return a usable value even for bad input and append their complaints to the
 * caller's list. The tests therefore look at the value and the list together.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "resources/text_language.h"

namespace quor {
namespace {

TEST(TextLanguage, NoFileIsTheJapaneseModeWithoutProblems) {
  std::vector<std::string> problems;
  TextLanguage language = load_text_language("/nonexistent/quor.toml", problems);
  EXPECT_EQ(language.mode, TextMode::japanese);
  EXPECT_TRUE(language.font.empty());
  EXPECT_FALSE(text_is_utf8(language));
  EXPECT_TRUE(problems.empty());
}

TEST(TextLanguage, ReadsEverySetting) {
  std::vector<std::string> problems;
  // Mode, font and line breaking are all set away from the defaults the other tests expect, so an
  // ignored setting would show.
  TextLanguage language = parse_text_language(
      "[text]\nmode = \"western\"\nfont = \"DejaVu Serif\"\nline_breaking = \"characters\"\nhanging_indent = true\n",
      problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(language.mode, TextMode::western);
  EXPECT_TRUE(text_is_utf8(language));
  EXPECT_EQ(language.font, "DejaVu Serif");
  EXPECT_EQ(language.line_breaking, LineBreaking::characters);
  EXPECT_TRUE(language.hanging_indent);
}

// Each bad value is reported and leaves only its own setting at the default.
TEST(TextLanguage, BadValuesAreReportedAndDefaultsKept) {
  struct Case {
    const char* text;
    const char* problem;  // a piece of the one report expected
    TextMode mode;
    const char* font;
    LineBreaking breaking;
  };
  const Case cases[] = {
      {"[text]\nmode = \"klingon\"\nfont = \"A\"", "text.mode", TextMode::japanese, "A", LineBreaking::words},
      {"[text]\nmode = 3\nline_breaking = \"characters\"", "not a string", TextMode::japanese, "",
       LineBreaking::characters},
      {"[text]\nmode = \"western\"\nline_breaking = \"hyphens\"", "line_breaking", TextMode::western, "",
       LineBreaking::words},
      {"[text]\nmode = \"western\"\nfont = \"A\\u0001B\"", "control characters", TextMode::western, "",
       LineBreaking::words},
      {"[text]\nmode = \"western\"\nhanging_indent = \"yes\"", "hanging_indent", TextMode::western, "",
       LineBreaking::words},
      {"[text]\nmode = \"western\"\nspeed = 3", "text.speed", TextMode::western, "", LineBreaking::words},
      {"mode = \"western\"", "unknown section or key \"mode\"", TextMode::japanese, "", LineBreaking::words},
      {"text = 5", "not a table", TextMode::japanese, "", LineBreaking::words},
      {"[text\nmode = \"western\"", "not TOML", TextMode::japanese, "", LineBreaking::words},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> problems;
    TextLanguage language = parse_text_language(c.text, problems);
    // This must stop the test on failure, since problems[0] is read next and would not exist in an
    // empty list.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    EXPECT_EQ(language.mode, c.mode);
    EXPECT_EQ(language.font, c.font);
    EXPECT_EQ(language.line_breaking, c.breaking);
  }
}

TEST(TextLanguage, AnOverlongFileIsRefusedWhole) {
  const auto path = std::filesystem::temp_directory_path() / "quor_text_language_test.toml";
  {
    // The enclosing block destroys the stream, which flushes and closes the file before it is
    // loaded.
    std::ofstream out(path);
    // The 70000 '#' characters exceed 64 KB (65536 bytes) but are just a TOML comment. The mode
    // would be western if the file were parsed, so japanese below shows that nothing was taken
    // from it.
    out << "[text]\nmode = \"western\"\n" << std::string(70000, '#') << "\n";
  }
  std::vector<std::string> problems;
  TextLanguage language = load_text_language(path.string(), problems);
  // Removed before the checks, because a failing ASSERT returns at once and would leave the file
  // behind.
  std::filesystem::remove(path);
  EXPECT_EQ(language.mode, TextMode::japanese);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("64 KB"), std::string::npos);
}

}  // namespace
}  // namespace quor
