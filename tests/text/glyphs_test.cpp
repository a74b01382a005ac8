// The glyph atlas: slots by character code, the grey levels, the spreading
// filter, rendering on first use with the pixels of a full render, and the
// text drawers.
#include <gtest/gtest.h>

#include <algorithm>

#include "kit/font.h"
#include "text_rig.h"

namespace quor {
namespace {

TEST(GlyphSlots, ByCharacterCode) {
  struct Case {
    int code, slot;
  } cases[] = {
      {0x20, 0},     {'A', 33},      {0xDF, 191},    {0x8140, 192},  {0x8141, 193},  {0x817E, 254},
      {0x8180, 256}, {0x81FC, 380},  {0x8240, 381},  {0x9FFC, 6050}, {0xE040, 6051}, {0xEFFC, 9074},
      {0x1F, -1},    {0xE0, -1},     {0xFF, -1},     {0x813F, -1},   {0x8100, -1},   {0x81FD, -1},
      {0xA000, -1},  {0xE03F, -1},   {0xF040, -1},   {0x7FFF, -1},
  };
  for (auto c : cases) EXPECT_EQ(glyph_slot(c.code), c.slot) << std::hex << c.code;
}

TEST(GlyphSlots, RenderedRanges) {
  for (int code : {0x20, 0x7E, 0xA1, 0xDF, 0x8140, 0x9FFC, 0xE040, 0xEFFC}) EXPECT_TRUE(glyph_is_rendered(code)) << code;
  for (int code : {0x7F, 0x80, 0xA0, 0x817F, 0xF040}) EXPECT_FALSE(glyph_is_rendered(code)) << code;
}

TEST(GlyphLevels, SixtyFiveGreyLevels) {
  EXPECT_EQ(coverage_level(0), 0);
  EXPECT_EQ(coverage_level(1), 0);    // below half a level
  EXPECT_EQ(coverage_level(4), 4);    // level 1
  EXPECT_EQ(coverage_level(128), 128);  // level 32
  EXPECT_EQ(coverage_level(250), 252);  // level 63
  EXPECT_EQ(coverage_level(255), 255);  // level 64
}

TEST(GlyphFilter, SpreadsAPointAndKeepsTheBorder) {
  constexpr int side = 5;
  std::vector<std::uint8_t> source(side * side, 0), out(side * side, 7);
  source[2 * side + 2] = 255;
  spread_plane(source.data(), out.data(), side, 512);
  EXPECT_EQ(out[2 * side + 2], 127);  // 512 * 510 >> 11
  EXPECT_EQ(out[1 * side + 2], 63);   // an edge neighbour: 512 * 255 >> 11
  EXPECT_EQ(out[1 * side + 1], 31);   // a corner counts half: 512 * 127 >> 11
  for (int i = 0; i < side; ++i) {
    EXPECT_EQ(out[i], 7);  // top row
    EXPECT_EQ(out[i * side], 7);
    EXPECT_EQ(out[i * side + side - 1], 7);
    EXPECT_EQ(out[(side - 1) * side + i], 7);
  }
  std::vector<std::uint8_t> full(side * side, 255);
  spread_plane(full.data(), out.data(), side, 384);
  EXPECT_EQ(out[2 * side + 2], 255);  // 384 * 2038 passes 0x80000
}

class Atlas : public ::testing::Test {
 protected:
  test::TextRig rig;
  std::vector<std::uint8_t> planes(int code) {
    const std::uint8_t* p = glyph_planes(rig.e, code);
    if (p == nullptr) return {};
    if (rig.e.atlas.states[static_cast<std::size_t>(glyph_slot(code))] != SlotState::Rendered) return {};
    return {p, p + 2 * rig.e.atlas.cell * rig.e.atlas.cell};
  }
};

TEST_F(Atlas, GlyphsRenderOnFirstUseWithTheSamePixelsInAnyOrder) {
  const int a = 0x82A0, kanji = 0x8E9A;  // あ 字
  ASSERT_EQ(rig.e.atlas.bytes, 0u);
  std::vector<std::uint8_t> first = planes(a);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(rig.e.atlas.bytes, first.size());
  planes(kanji);
  build_glyph_atlas(rig.e);  // a fresh atlas: render others first, then あ again
  planes(kanji);
  for (int code = 0x8340; code < 0x8360; ++code) planes(code);
  EXPECT_EQ(planes(a), first);
  EXPECT_LT(rig.e.atlas.bytes, full_atlas_bytes(rig.e.atlas.cell) / 100);
}

TEST_F(Atlas, IntensityIsPlacedByOriginAndAscentAndSpreadIntoAlpha) {
  const int code = 0x8CFB;  // 口: a box, so its ink starts where the bitmap does
  std::vector<std::uint8_t> p = planes(code);
  ASSERT_FALSE(p.empty());
  kit::GlyphBitmap bitmap;
  ASSERT_TRUE(kit::render_glyph(rig.kit, rig.e.atlas.font, kit::sjis_code_to_unicode(code), bitmap));
  const int cell = rig.e.atlas.cell;
  int top = cell, left = cell;
  for (int y = 0; y < cell; ++y)
    for (int x = 0; x < cell; ++x)
      if (p[static_cast<std::size_t>(y * cell + x)] != 0) top = std::min(top, y), left = std::min(left, x);
  auto bitmap_ink_row = [&] {
    for (int y = 0; y < bitmap.height; ++y)
      for (int x = 0; x < bitmap.width; ++x)
        if (coverage_level(bitmap.grey[static_cast<std::size_t>(y * bitmap.width + x)])) return y;
    return 0;
  };
  auto bitmap_ink_column = [&] {
    int best = bitmap.width;
    for (int y = 0; y < bitmap.height; ++y)
      for (int x = 0; x < bitmap.width; ++x)
        if (coverage_level(bitmap.grey[static_cast<std::size_t>(y * bitmap.width + x)])) best = std::min(best, x);
    return best;
  };
  EXPECT_EQ(top, rig.e.atlas.ascent - bitmap.top + 2 + bitmap_ink_row());
  EXPECT_EQ(left, bitmap.left + bitmap_ink_column());
  for (int i = 0; i < cell * cell; ++i) {
    std::uint8_t v = p[static_cast<std::size_t>(i)];
    EXPECT_TRUE(v % 4 == 0 || v == 255) << "level " << int(v);
  }
  // The outline reaches past the ink: alpha covers every inked pixel and more.
  int ink = 0, outline = 0;
  for (int i = 0; i < cell * cell; ++i) {
    ink += p[static_cast<std::size_t>(i)] != 0;
    outline += p[static_cast<std::size_t>(cell * cell + i)] != 0;
  }
  EXPECT_GT(outline, ink);
}

TEST_F(Atlas, BoldEmboldensAndBlankCodesStayBlank) {
  std::vector<std::uint8_t> regular = planes(0x8E9A);
  rig.g(52) = 1;
  build_glyph_atlas(rig.e);
  std::vector<std::uint8_t> bold = planes(0x8E9A);
  auto ink = [&](const std::vector<std::uint8_t>& p) {
    long sum = 0;
    for (int i = 0; i < rig.e.atlas.cell * rig.e.atlas.cell; ++i) sum += p[static_cast<std::size_t>(i)];
    return sum;
  };
  EXPECT_GT(ink(bold), ink(regular) * 11 / 10);
  EXPECT_TRUE(planes(0x8140).empty());  // the full-width space has no ink
  EXPECT_TRUE(planes(0x7F).empty());    // not in the rendered ranges
  EXPECT_EQ(glyph_planes(rig.e, 0xF040), nullptr);
}

TEST_F(Atlas, DrawGlyphReplacesTheCellAndClipsToTheImage) {
  kit::Image image;
  image.width = 50;
  image.height = 40;
  image.pixels.assign(50 * 40, 0xFF123456u);
  draw_glyph(rig.e, 0x8140, 0xFFFFFF, 0, image, 0);  // blank: the cell becomes transparent black
  const int cell = rig.e.atlas.cell;
  EXPECT_EQ(image.pixels[0], 0u);
  EXPECT_EQ(image.pixels[static_cast<std::size_t>((cell - 1) * 50 + cell - 1)], 0u);
  EXPECT_EQ(image.pixels[static_cast<std::size_t>(cell)], 0xFF123456u);  // right of the cell

  draw_glyph(rig.e, 0x8E9A, 0x00FF8000, 40, image, 20);  // past the right and bottom edges
  std::vector<std::uint8_t> p = planes(0x8E9A);
  for (int y = 20; y < 40; ++y)
    for (int x = 40; x < 50; ++x) {
      std::uint32_t intensity = p[static_cast<std::size_t>((y - 20) * cell + x - 40)];
      std::uint32_t alpha = p[static_cast<std::size_t>(cell * cell + (y - 20) * cell + x - 40)];
      ASSERT_EQ(image.pixels[static_cast<std::size_t>(y * 50 + x)],
                (0x00FF8000u & (intensity * 0x010101u)) | alpha << 24);
    }
  draw_glyph(rig.e, 0x8E9A, 0xFFFFFF, -10, image, -10);  // before the left and top edges: no crash
}

TEST_F(Atlas, DrawTextStopsBeforeTheRightEdge) {
  kit::Image image;
  image.width = 160;
  image.height = 40;
  image.pixels.assign(160 * 40, 0);
  // Cells of 30: after the fourth character 30 * (8 + 1) / 2 = 135 < 160, after the fifth 165.
  draw_text(rig.e, kit::sjis("一二三四五六七"), 0, 0, image, 30);
  EXPECT_TRUE(test::any_ink(image, 120, 0, 150, 40));
  EXPECT_FALSE(test::any_ink(image, 150, 0, 160, 40));
  std::fill(image.pixels.begin(), image.pixels.end(), 0);
  draw_text(rig.e, kit::sjis("AB一"), 0, 0, image, 30);  // half-width letters take half a cell
  EXPECT_TRUE(test::any_ink(image, 15, 0, 30, 40));
  EXPECT_TRUE(test::any_ink(image, 30, 0, 60, 40));
  EXPECT_FALSE(test::any_ink(image, 60, 0, 160, 40));
}

TEST_F(Atlas, CentredTextAndTextTooWide) {
  kit::Image image;
  image.width = 200;
  image.height = 40;
  image.pixels.assign(200 * 40, 0);
  draw_text_centred(rig.e, kit::sjis("一二"), 0, 40, image, 0xFFFFFF00);  // starts at (200 - 80) / 2
  EXPECT_FALSE(test::any_ink(image, 0, 0, 55, 40));
  EXPECT_TRUE(test::any_ink(image, 60, 0, 100, 40));
  EXPECT_FALSE(test::any_ink(image, 145, 0, 200, 40));
  std::fill(image.pixels.begin(), image.pixels.end(), 0);
  draw_text_centred(rig.e, kit::sjis("一二三四五六"), 0, 40, image, 0xFFFFFF00);  // 240 > 200
  EXPECT_FALSE(test::any_ink(image, 0, 0, 200, 40));
}

TEST_F(Atlas, NamesAreSubstitutedByWholeCharacters) {
  rig.e.state.name_table = {kit::sjis("遥"), kit::sjis("湊"), "C", "D"};
  struct Case {
    std::string in, out;
  } cases[] = {
      {kit::sjis("＄０さん"), kit::sjis("遥さん")},
      {kit::sjis("$1と＄３"), kit::sjis("湊とD")},
      {kit::sjis("$4$"), kit::sjis("$4$")},
      {kit::sjis("＄＄２"), kit::sjis("＄C")},
      // 0x88 0x81 is one character whose second byte starts "＄" (0x81 0x90):
      // the bytes 81 90 82 4F in the middle are not "＄０".
      {std::string("\x88\x81\x90\x82\x4F"), std::string("\x88\x81\x90\x82\x4F")},
  };
  for (const auto& c : cases) EXPECT_EQ(substitute_names(rig.e, c.in), c.out) << kit::sjis_to_utf8(c.in);
}

}  // namespace
}  // namespace quor
