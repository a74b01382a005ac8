// Fonts through fontconfig and FreeType (needs the IPA fonts of the setup script).
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "kit/font.h"
#include "kit/kit.h"
#include "kit/sjis.h"

namespace quor::kit {
namespace {

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

TEST(Fonts, JapaneseFamiliesAreListedByTheirJapaneseNames) {
  Kit kit;
  std::vector<std::string> families = japanese_font_families(kit);
  // adjacent_find compares neighbours alone, so the absence of duplicates in the next check counts
  // only because the list is proved sorted here.
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
  EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end());
  // Names come back in Shift_JIS, so a UTF-8 literal has to go through sjis() before it can match.
  // The English name is plain ASCII and needs no conversion.
  EXPECT_NE(std::find(families.begin(), families.end(), sjis("IPAゴシック")), families.end());
  EXPECT_NE(std::find(families.begin(), families.end(), sjis("IPA明朝")), families.end());
  EXPECT_EQ(std::find(families.begin(), families.end(), "IPAGothic"), families.end());
}

// The faces a translated game may offer: Latin ones by their English names,
// the text faces only.
TEST(Fonts, LatinFamiliesAreTheTextFacesThatCoverLatin) {
  Kit kit;
  const std::vector<std::string> families = latin_font_families(kit);
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
  EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end());
  const auto listed = [&](const char* name) {
    return std::find(families.begin(), families.end(), name) != families.end();
  };
  EXPECT_TRUE(listed("DejaVu Sans"));
  EXPECT_TRUE(listed("DejaVu Serif"));
  EXPECT_TRUE(listed("IPAGothic"));       // a Japanese face writes Latin too, under its English name
  EXPECT_FALSE(listed("IPAゴシック"));
  EXPECT_FALSE(listed("DejaVu Math TeX Gyre"));  // no story is set in a math face
  for (const std::string& family : families) {
    // A listed name must also work as a request: the family is opened by it, and the face that
    // results must hold both ends of the Latin alphabet.
    const int font = open_font_family(kit, family, 20);
    EXPECT_TRUE(font_has_character(kit, font, 'A') && font_has_character(kit, font, 'z')) << family;
  }
  EXPECT_EQ(matched_font_family(kit, "DejaVu Serif"), "DejaVu Serif");
  // Which face a generic name leads to depends on the fontconfig setup of the machine, so the test
  // asks for some name and not a certain one.
  EXPECT_FALSE(matched_font_family(kit, "sans-serif").empty());
}

TEST(Fonts, MissingFamiliesFallBackBySerifOrGothic) {
  Kit kit;
  struct Case {
    const char* family;
    const char* resolves_to;
  };
  // A missing family with 明朝 in its name falls to a Mincho face; メイリオ and the empty name carry no
  // such hint and fall to Gothic. IPAPGothic and IPA明朝 are installed, so they must come back as
  // themselves, the second under its English name.
  const Case cases[] = {
      {"ＭＳ 明朝", "Mincho"},   {"ＭＳ ゴシック", "Gothic"}, {"メイリオ", "Gothic"},
      {"", "Gothic"},            {"IPAPGothic", "IPAPGothic"}, {"IPA明朝", "IPAMincho"},
  };
  for (const Case& c : cases) {
    int font = open_font(kit, sjis(c.family), 24);
    ASSERT_GE(font, 0) << c.family;
    EXPECT_TRUE(contains(font_family_name(kit, font), c.resolves_to))
        << c.family << " gave " << font_family_name(kit, font);
  }
  // Equal requests share one font number, and the bold flag is part of what makes a request equal:
  // dropping it from the lookup would hand regular text a bold face.
  EXPECT_EQ(open_font(kit, sjis("メイリオ"), 24), open_font(kit, sjis("メイリオ"), 24));
  EXPECT_NE(open_font(kit, sjis("メイリオ"), 24), open_font(kit, sjis("メイリオ"), 24, true));
}

TEST(Fonts, MetricsAndGlyphsAtAPixelEm) {
  Kit kit;
  int regular = open_font(kit, "", 32);
  int bold = open_font(kit, "", 32, true);
  FontMetrics m = font_metrics(kit, regular);
  EXPECT_GT(m.ascent, 20);
  EXPECT_GT(m.descent, 0);
  EXPECT_GE(m.height, m.ascent + m.descent - 1);
  GlyphBitmap plain, heavy, space;
  ASSERT_TRUE(render_glyph(kit, regular, U'漢', plain));
  ASSERT_TRUE(render_glyph(kit, bold, U'漢', heavy));
  ASSERT_TRUE(render_glyph(kit, regular, U' ', space));
  // The bitmap is packed, one grey value a pixel with no padding at the row ends.
  EXPECT_EQ(plain.grey.size(), static_cast<std::size_t>(plain.width * plain.height));
  EXPECT_GT(plain.width, 16);
  EXPECT_GT(plain.top, 16);
  EXPECT_EQ(plain.advance, 32);  // a full-width character is one em
  // The start value 0L makes accumulate add in long; its type, not that of the grey values,
  // decides the type of the sum.
  auto ink = [](const GlyphBitmap& g) { return std::accumulate(g.grey.begin(), g.grey.end(), 0L); };
  // Bold must carry over a tenth more ink than regular, which a mere difference in rounding would
  // not reach.
  EXPECT_GT(ink(heavy), ink(plain) * 11 / 10);
  EXPECT_GT(heavy.advance, plain.advance);
  EXPECT_EQ(ink(space), 0);
  EXPECT_GT(space.advance, 0);
  // A number that no open_font call gave out is refused, whether too high or negative, and metrics
  // for it come back with height 0.
  EXPECT_FALSE(render_glyph(kit, 99, U'a', plain));
  EXPECT_FALSE(render_glyph(kit, -1, U'a', plain));
  EXPECT_EQ(font_metrics(kit, -1).height, 0);
}

TEST(DefaultFont, JapaneseTextHasWidthAndDrawsPixels) {
  Kit kit;
  ASSERT_EQ(set_graphics_mode(kit, 200, 40), 0);
  set_default_font_size(kit, 24);
  const std::string text = sjis("日本語のテキスト");
  int width = text_width(kit, text);
  // Eight full-width characters of one em each: 8 * 24 = 192 pixels, and 96 once the size is 12.
  EXPECT_EQ(width, 8 * 24);
  EXPECT_EQ(text_width(kit, ""), 0);
  set_default_font_size(kit, 12);
  EXPECT_EQ(text_width(kit, text), 8 * 12);
  draw_text(kit, 4, 4, text, 0xFFFFFF);
  long lit = 0, outside = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 200; ++x) {
      // The mask drops the top byte, which is set even in a black opaque pixel and would make the
      // whole buffer count as lit.
      bool on = (kit.back_buffer.pixels[static_cast<std::size_t>(y) * 200 + x] & 0xFFFFFF) != 0;
      lit += on;
      // Text drawn at x 4 ends at 4 + 96 = 100; two more columns are allowed for glyph edges, so x
      // 102 is the first outside. Downwards the limit is y 20.
      if (on && (x >= 4 + 8 * 12 + 2 || y >= 4 + 16)) ++outside;
    }
  }
  EXPECT_GT(lit, 100);
  EXPECT_EQ(outside, 0);  // the text stays within its width and line
  draw_text(kit, -1000, 5000, text, 0xFFFFFF);  // far outside: clipped, no harm
}

}  // namespace
}  // namespace quor::kit
