#include "script/dot_font.h"

#include <algorithm>

#include "kit/font.h"
#include "kit/image.h"
#include "kit/sjis.h"

namespace quor {
namespace {

// The face the font names has an ascent of 14 and a descent of 2 pixels at a
// 16-pixel em, so its em box fills the cell. The installed face that stands
// in may have other metrics; its baseline is put on the same row so that
// every glyph lands where the named face would have drawn it.
constexpr int kBaselineRow = 14;

bool is_single_cell_char(int c) { return (c >= 32 && c <= 126) || (c >= 161 && c <= 223); }

bool is_dot_lead(int lead) { return (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF); }

bool is_dot_trail(int trail) { return trail >= 0x40 && trail <= 0xFC; }

// Writes a rendered glyph into its cell, its pen at the cell's left edge and
// its baseline on kBaselineRow; what falls outside the cell is dropped.
void place_glyph(const kit::GlyphBitmap& glyph, std::uint8_t* cell) {
  for (int row = 0; row < glyph.height; ++row) {
    int y = kBaselineRow - glyph.top + row;
    if (y < 0 || y >= kDotCellSide) continue;
    for (int column = 0; column < glyph.width; ++column) {
      int x = glyph.left + column;
      if (x < 0 || x >= kDotCellSide) continue;
      cell[y * kDotCellSide + x] = glyph.grey[static_cast<std::size_t>(row * glyph.width + column)];
    }
  }
}

void render_into_cell(kit::Kit& kit, int font, int code, std::uint8_t* cell) {
  std::uint32_t codepoint = kit::sjis_code_to_unicode(static_cast<std::uint16_t>(code));
  if (codepoint == 0) return;
  kit::GlyphBitmap glyph;
  if (kit::render_glyph(kit, font, codepoint, glyph)) place_glyph(glyph, cell);
}

// Codes whose cell is filled: the double-byte table skips trail byte 0x7F.
bool rendered_code(int code) { return code < 0x100 || (code & 0xFF) != 0x7F; }

}  // namespace

int dot_font_cell(int code) {
  if (code < 0x100) return is_single_cell_char(code) ? code - 32 : -1;
  int lead = code >> 8, trail = code & 0xFF;
  if (!is_dot_lead(lead) || !is_dot_trail(trail)) return -1;
  int k = code < 0xA000 ? 12096 : 0;
  return kDotSingleCells + lead * 189 + trail + k - 36541;
}

bool build_dot_font(kit::Kit& kit, DotFont& dots) {
  dots.cells.assign(static_cast<std::size_t>(kDotCells) * kDotCellBytes, 0);
  dots.rendered.assign(static_cast<std::size_t>(kDotCells), false);
  dots.font = kit::open_font(kit, kit::sjis("ＭＳ ゴシック"), kDotCellSide);
  return dots.font >= 0;
}

const std::uint8_t* dot_glyph(kit::Kit& kit, DotFont& dots, int code) {
  int index = dot_font_cell(code);
  if (index < 0 || dots.cells.empty()) return nullptr;
  std::uint8_t* cell = dots.cells.data() + static_cast<std::size_t>(index) * kDotCellBytes;
  const auto i = static_cast<std::size_t>(index);
  if (!dots.rendered[i]) {
    if (dots.font >= 0 && rendered_code(code)) render_into_cell(kit, dots.font, code, cell);
    dots.rendered[i] = true;
  }
  return cell;
}

void draw_dot_text(kit::Kit& kit, DotFont& dots, std::string_view text, int x, int y, kit::Image& target,
                   std::uint32_t colour, int width) {
  if (dots.cells.empty() || target.indexed) return;
  const auto limit = static_cast<std::size_t>(std::max(0, std::min(static_cast<int>(text.size()), width / 8 - 2)));
  std::size_t i = 0;
  int position = 0;  // half-width cells from x
  while (i < limit) {
    int code = static_cast<unsigned char>(text[i]);
    int bytes = 1;
    if (kit::is_sjis_lead(static_cast<unsigned char>(code))) {
      if (i + 1 >= limit) break;  // the character's second byte is not drawn: neither is its first
      code = code * 256 + static_cast<unsigned char>(text[i + 1]);
      bytes = 2;
    }
    if (const std::uint8_t* cell = dot_glyph(kit, dots, code)) {
      int left = x + 8 * position;
      for (int row = 0; row < kDotCellSide; ++row) {
        int py = y + row;
        if (py < 0 || py >= target.height) continue;
        std::uint32_t* line = target.pixels.data() + static_cast<std::size_t>(py) * target.width;
        for (int column = 0; column < kDotCellSide; ++column) {
          std::uint32_t g = cell[row * kDotCellSide + column];
          int px = left + column;
          if (g == 0 || px < 0 || px >= target.width) continue;
          line[px] = (g * 0x01010101u) & colour;
        }
      }
    }
    position += bytes;
    i += static_cast<std::size_t>(bytes);
  }
}

}  // namespace quor
