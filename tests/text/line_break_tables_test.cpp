// The line-breaking character sets, checked code by code against lists
// written out here (not against the module's own tables): which characters
// may not start a line, and which opening brackets keep the hanging indent's
// column 0. Each list is checked both as a set over every double-byte code
// and through the typing itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/typing.h"
#include "text_rig.h"

namespace quor {
namespace {

// 、。・？！々ー―～… 」』】－, small katakana ァィゥェォッャュョヮヵヶ,
// small hiragana ぁぃぅぇぉっゃゅょゎ.
const std::vector<int> kNoLineStart = {
    0x8141, 0x8142, 0x8145, 0x8148, 0x8149, 0x8158, 0x815B, 0x815C, 0x8160, 0x8163, 0x8176, 0x8178,
    0x817A, 0x817C, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8362, 0x8383, 0x8385, 0x8387, 0x838E,
    0x8395, 0x8396, 0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82C1, 0x82E1, 0x82E3, 0x82E5, 0x82EC};
// 「『（【
const std::vector<int> kOpening = {0x8175, 0x8177, 0x8169, 0x8179};
// Neighbours that must stay out of the sets: full-size kana next to the small
// ones, the other brackets, the ideographic space, ー's neighbours.
const std::vector<int> kOrdinary = {0x8140, 0x8143, 0x8144, 0x815D, 0x816A, 0x8174, 0x817B,
                                    0x82A0, 0x82C2, 0x82E2, 0x82ED, 0x8341, 0x8363, 0x8394};

bool listed(const std::vector<int>& list, int code) { return std::find(list.begin(), list.end(), code) != list.end(); }

std::string sjis_char(int code) { return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}; }

std::string hex(int code) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", code);
  return text;
}

TEST(LineBreakTables, EveryDoubleByteCodeIsInTheSetsExactlyWhenListed) {
  for (int lead : {0x81, 0x82, 0x83, 0x84, 0x88, 0x93, 0x98, 0x9F, 0xE0, 0xEA, 0xFC}) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      int code = lead << 8 | trail;
      EXPECT_EQ(is_line_start_prohibited(code), listed(kNoLineStart, code)) << hex(code);
      EXPECT_EQ(is_opening_bracket(code), listed(kOpening, code)) << hex(code);
    }
  }
  for (int code = 0; code < 0x100; ++code) {
    EXPECT_FALSE(is_line_start_prohibited(code)) << hex(code);
    EXPECT_FALSE(is_opening_bracket(code)) << hex(code);
  }
}

// Ten characters fill a line of the small layout. A character met at the
// last cell moves to the next line with a prohibited character after it.
TEST(LineBreakTables, TypingKeepsEachListedCharacterOffTheLineStart) {
  test::TextRig rig;
  std::vector<int> codes = kNoLineStart;
  codes.insert(codes.end(), kOrdinary.begin(), kOrdinary.end());
  codes.insert(codes.end(), kOpening.begin(), kOpening.end());
  for (int code : codes) {
    clear_page(rig.e);
    rig.type("一二三四五六七八九十" + kit::sjis_to_utf8(sjis_char(code)) + "あ");
    std::vector<std::string> lines = rig.laid_out();
    ASSERT_EQ(lines.size(), 2u) << hex(code);
    EXPECT_EQ(lines[0], listed(kNoLineStart, code) ? "0:0:一二三四五六七八九" : "0:0:一二三四五六七八九十")
        << hex(code);
  }
}

// With the hanging indent on, a message starts at column 2 unless it begins
// with an opening bracket.
TEST(LineBreakTables, TypingStartsOnlyOpeningBracketsAtColumnZero) {
  std::vector<int> codes = kOpening;
  codes.insert(codes.end(), kOrdinary.begin(), kOrdinary.end());
  codes.push_back(0x8176);  // 」
  test::TextRig rig([](test::TextRig& r) { r.e.config.hanging_indent = true; });
  for (int code : codes) {
    clear_page(rig.e);
    rig.type(kit::sjis_to_utf8(sjis_char(code)) + "一");
    std::vector<std::string> lines = rig.laid_out();
    ASSERT_EQ(lines.size(), 1u) << hex(code);
    EXPECT_EQ(lines[0].substr(0, 4), listed(kOpening, code) ? "0:0:" : "0:2:") << hex(code);
  }
}

}  // namespace
}  // namespace quor
