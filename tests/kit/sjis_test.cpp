#include <gtest/gtest.h>

#include "kit/sjis.h"

namespace quor::kit {
namespace {

TEST(Sjis, RoundTripsJapaneseTextAndHalfWidthKana) {
  const std::string utf8 = "坂の上、「手紙」だ。ｱｲｳ ABC 表ソ～";
  auto sjis_text = utf8_to_sjis(utf8);
  ASSERT_TRUE(sjis_text);
  EXPECT_EQ(sjis_to_utf8(*sjis_text), utf8);
  EXPECT_EQ(sjis_text->substr(0, 2), "\x8d\xe2");  // 坂
  // Twice, so the remembered answers give the same result as the first lookups.
  EXPECT_EQ(sjis_to_utf8(*utf8_to_sjis(utf8)), utf8);
  EXPECT_EQ(sjis_code_to_unicode(0x82A0), 0x3042u);  // あ
  EXPECT_EQ(sjis_code_to_unicode(0xB1), 0xFF71u);    // ｱ
  EXPECT_EQ(sjis_code_to_unicode(0x41), 0x41u);
}

TEST(Sjis, BadInputIsMarkedNotCarried) {
  EXPECT_EQ(sjis_to_utf8("a\x82"), "a\xEF\xBF\xBD");  // a lead byte at the end
  EXPECT_EQ(sjis_to_utf8("\x85\x40"), "\xEF\xBF\xBD");  // an unassigned code
  std::size_t bad = 99;
  EXPECT_FALSE(utf8_to_sjis("ok\xF0\x9F\x98\x80", &bad));  // an emoji has no Shift_JIS form
  EXPECT_EQ(bad, 2u);
  EXPECT_FALSE(utf8_to_sjis("x\xE3\x81", &bad));  // a cut sequence
  EXPECT_EQ(bad, 1u);
  EXPECT_FALSE(utf8_to_sjis("\xC0\x80", &bad));  // an overlong form
}

TEST(Sjis, CaseChangesLeaveSecondBytesAlone) {
  const std::string a_katakana = "\x83\x41";  // ア: second byte 'A'
  EXPECT_EQ(sjis_lower("X" + a_katakana + "Y"), "x" + a_katakana + "y");
  const std::string small_a = "\x82\x81";  // ａ
  EXPECT_EQ(sjis_upper("bg" + small_a + "\x82\x61"), "BG" + small_a + "\x82\x61");
  EXPECT_EQ(sjis_char_length("\x83", 0), 1);  // a lead byte at the end stands alone
}

// For the dot font, which draws Shift_JIS only: a translated game's UTF-8
// keeps every character Shift_JIS has and marks the rest.
TEST(Sjis, Utf8ForTheDotFontMarksWhatShiftJisLacks) {
  struct Case {
    std::string utf8;
    std::string sjis;
  } cases[] = {
      {"Zoë 12/05", "Zo? 12/05"},
      {"Ёжик и 遥", sjis("Ёжик и 遥")},
      {"a\xff" "b\xe3\x81", "a?b??"},  // bytes that are not UTF-8, one mark each
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_to_sjis_or_mark(c.utf8), c.sjis) << c.utf8;
}

}  // namespace
}  // namespace quor::kit
