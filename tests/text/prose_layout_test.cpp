// Line breaking over a few hundred lines of Japanese prose (prose_ja.txt
// beside this file), at several line widths, with and without the hanging
// indent: no display line starts with a line-start prohibited character
// unless the character before it is prohibited too (the look-ahead carries
// one character, a run of two can still split), every character appears
// once and in order, and no line passes its width except by the overhang of
// a prohibited character that ends the message.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/paths.h"
#include "text_rig.h"

namespace quor {
namespace {

std::vector<std::string> prose_lines() {
  std::ifstream in(test::source_dir() / "tests/text/prose_ja.txt", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(kit::sjis(line));
  }
  return lines;
}

int code_at(const std::string& text, std::size_t i) {
  int length = 1;
  return char_code_at(text, i, length);
}

int last_code(const std::string& text) { return code_at(text, text.size() - 2); }

struct Layout {
  int chars_per_line;
  bool hanging_indent;
};

TEST(ProseLayout, NoLineStartsWithAProhibitedCharacterUnlessTheRulesAllowIt) {
  const std::vector<std::string> prose = prose_lines();
  ASSERT_GE(prose.size(), 300u);
  int wrapped = 0, carried = 0;
  for (Layout layout : {Layout{8, false}, Layout{13, true}, Layout{20, false}, Layout{28, true}}) {
    test::TextRig rig([&](test::TextRig& r) {
      r.e.config.layout_a.chars_per_line = layout.chars_per_line;
      r.e.config.hanging_indent = layout.hanging_indent;
    });
    const int line_cells = layout.chars_per_line * 2;
    for (const std::string& message : prose) {
      clear_page(rig.e);
      hand_over_message(rig.e, message);
      while (typing_busy(rig.e)) type_message_frame(rig.e);
      const auto& lines = rig.e.typing.laid_out;
      std::string joined;
      for (std::size_t n = 0; n < lines.size(); ++n) {
        const LaidOutLine& line = lines[n];
        const std::string where = kit::sjis_to_utf8(message) + " (line " + std::to_string(n) + ", " +
                                  std::to_string(layout.chars_per_line) + " a line)";
        ASSERT_FALSE(line.text.empty()) << where;
        if (n > 0) {
          ++wrapped;
          const int first = code_at(line.text, 0);
          const int before = last_code(lines[n - 1].text);
          if (is_line_start_prohibited(first)) {
            EXPECT_TRUE(is_line_start_prohibited(before)) << where;
          }
          const LaidOutLine& previous = lines[n - 1];
          const bool short_line = previous.column + static_cast<int>(previous.text.size()) == line_cells - 2;
          if (short_line && line.text.size() >= 4 && is_line_start_prohibited(code_at(line.text, 2))) ++carried;
          EXPECT_EQ(line.column, layout.hanging_indent ? 2 : 0) << where;
        }
        const int end = line.column + static_cast<int>(line.text.size());
        const bool overhang = n + 1 == lines.size() && is_line_start_prohibited(last_code(line.text));
        EXPECT_LE(end, line_cells + (overhang ? 2 : 0)) << where;
        joined += line.text;
      }
      EXPECT_EQ(joined, message);
    }
  }
  // The corpus exercises the rules: many wraps, and characters carried with
  // the prohibited character after them.
  EXPECT_GT(wrapped, 500);
  EXPECT_GT(carried, 20);
}

}  // namespace
}  // namespace quor
