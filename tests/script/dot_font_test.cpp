// The built-in dot font: cell numbering, the masked drawing and the glyphs
// that the font system renders into the cells.
#include <gtest/gtest.h>

#include <chrono>

#include "kit/image.h"
#include "kit/kit.h"
#include "kit/sjis.h"
#include "script/dot_font.h"

namespace quor {
namespace {

TEST(DotFont, CellNumbers) {
  struct Case {
    int code, cell;
  } cases[] = {
      {' ', 0},        {'~', 94},        {0xA1, 129},      {0xDF, 191},  // half-width katakana end at 191
      {0x8140, 192},   {0x817E, 254},    {0x8180, 256},    {0x9FFC, 192 + 5858},
      {0xE040, 192 + 5859}, {0xEFFC, 192 + 8882},
      {0x1F, -1},      {0x7F, -1},       {0x80, -1},       {0xA0, -1},   {0xE0, -1}, {0xFD, -1},
      {0x813F, -1},    {0x81FD, -1},     {0xA040, -1},     {0xF040, -1},
  };
  for (auto c : cases) EXPECT_EQ(dot_font_cell(c.code), c.cell) << std::hex << c.code;
  EXPECT_LT(dot_font_cell(0xEFFC), kDotCells);
}

// A font whose every cell holds intensity `level` in its top-left pixel only.
DotFont one_dot_font(std::uint8_t level) {
  DotFont font;
  font.cells.assign(static_cast<std::size_t>(kDotCells) * kDotCellBytes, 0);
  font.rendered.assign(kDotCells, true);
  for (int cell = 0; cell < kDotCells; ++cell) font.cells[static_cast<std::size_t>(cell) * kDotCellBytes] = level;
  return font;
}

kit::Image canvas(std::uint32_t fill) {
  kit::Image image;
  image.width = 64;
  image.height = 20;
  image.pixels.assign(64 * 20, fill);
  return image;
}

TEST(DotFont, DrawingMasksTheColourWithTheIntensity) {
  kit::Kit kit;
  DotFont font = one_dot_font(0x80);
  kit::Image image = canvas(0x11223344);
  draw_dot_text(kit, font, "Ab", 2, 1, image, 0xFFFFFFFF, 64);
  EXPECT_EQ(image.pixels[1 * 64 + 2], 0x80808080u);   // white on intensity 0x80
  EXPECT_EQ(image.pixels[1 * 64 + 10], 0x80808080u);  // the next character 8 pixels on
  EXPECT_EQ(image.pixels[1 * 64 + 3], 0x11223344u);   // intensity 0 leaves the pixel
  EXPECT_EQ(image.pixels[0], 0x11223344u);

  draw_dot_text(kit, font, "A", 0, 0, image, 0xFF00FF00, 64);
  EXPECT_EQ(image.pixels[0], 0x80008000u);  // a mask, not a blend
}

TEST(DotFont, WidthLimitsAndBrokenCharacters) {
  kit::Kit kit;
  DotFont font = one_dot_font(0xFF);
  struct Case {
    const char* name;
    std::string text;
    int width;
    std::vector<int> inked;  // x of the dots drawn on row 0
  } cases[] = {
      {"16 pixels leave room for nothing", "AB", 16, {}},
      {"24 pixels: one byte", "AB", 24, {0}},
      {"a double-byte character advances 16 pixels", kit::sjis("あ") + "A", 64, {0, 16}},
      {"a lead byte at the end draws nothing", std::string("A\x82"), 64, {0}},
      {"a character cut by the byte limit is not drawn", kit::sjis("Aあ"), 32, {0}},
      {"control codes and invalid pairs draw nothing but take their place", std::string("\x01" "A\xF0\x40" "A"), 64,
       {8, 32}},
  };
  for (const auto& c : cases) {
    kit::Image image = canvas(0);
    draw_dot_text(kit, font, c.text, 0, 0, image, 0xFFFFFFFF, c.width);
    std::vector<int> inked;
    for (int x = 0; x < 64; ++x)
      if (image.pixels[static_cast<std::size_t>(x)] != 0) inked.push_back(x);
    EXPECT_EQ(inked, c.inked) << c.name;
  }
}

TEST(DotFont, DrawingIsClippedToTheImage) {
  DotFont font;
  font.cells.assign(static_cast<std::size_t>(kDotCells) * kDotCellBytes, 0xFF);
  font.rendered.assign(kDotCells, true);
  kit::Kit kit;
  kit::Image image = canvas(0);
  draw_dot_text(kit, font, kit::sjis("全角"), 56, 10, image, 0xFFFFFFFF, 400);
  draw_dot_text(kit, font, "A", -4, -8, image, 0xFFFFFFFF, 400);
  EXPECT_EQ(image.pixels[19 * 64 + 63], 0xFFFFFFFFu);
  EXPECT_EQ(image.pixels[0], 0xFFFFFFFFu);
  EXPECT_EQ(image.pixels[8 * 64 + 0], 0u);
}

// Inked pixels of a character's cell in rows [from, to), and its rightmost
// inked column.
struct Ink {
  int count = 0;
  int right = -1;
};
Ink ink(kit::Kit& kit, DotFont& font, int code, int from = 0, int to = kDotCellSide) {
  const std::uint8_t* cell = dot_glyph(kit, font, code);
  Ink out;
  for (int row = from; row < to; ++row)
    for (int column = 0; column < kDotCellSide; ++column)
      if (cell[row * kDotCellSide + column] != 0) {
        ++out.count;
        out.right = std::max(out.right, column);
      }
  return out;
}

TEST(DotFont, GlyphsComeFromTheGothicFace) {
  kit::Kit kit;
  DotFont font;
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(build_dot_font(kit, font)) << "no Japanese font is installed";
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  RecordProperty("build_us", static_cast<int>(us));
  EXPECT_EQ(font.cells.size(), static_cast<std::size_t>(kDotCells) * kDotCellBytes);
  EXPECT_EQ(ink(kit, font, ' ').count, 0);
  EXPECT_GT(ink(kit, font, 'A').count, 10);
  EXPECT_EQ(ink(kit, font, 'A', 0, 1).count, 0);     // room above capitals
  EXPECT_GT(ink(kit, font, 'g', 12, 16).count, 0);   // a descender below the baseline row
  EXPECT_GT(ink(kit, font, 0xB1).count, 10);         // half-width katakana ｱ
  EXPECT_GT(ink(kit, font, 0x82A0).count, 20);       // あ
  EXPECT_GT(ink(kit, font, 0x88EA).count, 10);       // 一
  EXPECT_GT(ink(kit, font, 0xEAA4).count, 20);       // 熙, the last kanji of the table
  EXPECT_EQ(ink(kit, font, 0x817F).count, 0);        // trail byte 0x7F has a cell but no glyph
  EXPECT_LT(ink(kit, font, 'A').right, 8);            // half-width glyphs stay in 8 columns
  EXPECT_GE(ink(kit, font, 0x82A0).right, 10);        // full-width ones take the cell
  EXPECT_EQ(dot_glyph(kit, font, 0x7F), nullptr);

  // Drawing renders what it needs with the same pixels.
  DotFont drawn;
  ASSERT_TRUE(build_dot_font(kit, drawn));
  kit::Image image;
  image.width = 32;
  image.height = 16;
  image.pixels.assign(32 * 16, 0);
  draw_dot_text(kit, drawn, kit::sjis("あ"), 0, 0, image, 0xFFFFFFFF, 64);
  const std::uint8_t* cell = dot_glyph(kit, font, 0x82A0);
  for (int p = 0; p < kDotCellBytes; ++p)
    EXPECT_EQ(image.pixels[static_cast<std::size_t>((p / 16) * 32 + p % 16)], cell[p] * 0x01010101u) << p;
}

}  // namespace
}  // namespace quor
