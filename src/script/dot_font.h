#pragma once
// The built-in 8 x 16 dot font: every Shift_JIS character rendered once into
// a 16 x 16 cell of intensities, drawn into memory images with a colour mask.
// The system screens use it for small text.
//
// Cells: 192 single-byte cells (character c of 32-126 and 161-223 in cell
// c - 32), then the double-byte characters with lead bytes 0x81-0x9F and
// 0xE0-0xEF and trail bytes 0x40-0xFC packed 189 to a lead byte.
#include <cstdint>
#include <string_view>
#include <vector>

namespace quor {

namespace kit {
struct Kit;
struct Image;
}  // namespace kit

constexpr int kDotCellSide = 16;
constexpr int kDotCellBytes = kDotCellSide * kDotCellSide;
constexpr int kDotSingleCells = 192;
constexpr int kDotDoubleCells = 9072;
constexpr int kDotCells = kDotSingleCells + kDotDoubleCells;

struct DotFont {
  std::vector<std::uint8_t> cells;  // kDotCells cells, rows top-down; empty until built
  std::vector<bool> rendered;       // per cell: its glyph is in `cells`
  int font = -1;                    // the kit's font handle; -1: cells stay blank
};

// Cell of a character code (a byte 0-255, or lead * 256 + trail), or -1 when
// the font has no cell for it.
int dot_font_cell(int code);

// Allocates the cells and opens the gothic face "ＭＳ ゴシック" (or the
// installed gothic face that stands in for it) at a 16-pixel em. Rendering
// all 7,000 glyphs takes a quarter of a second, which start-up cannot spare,
// so each glyph is rendered the first time it is drawn, with the same pixels.
// False when no font could be opened (every cell then stays blank).
bool build_dot_font(kit::Kit&, DotFont&);

// The 16 x 16 intensities of a character, rendered if it was not yet: the
// character written at the top-left of its cell. nullptr for a code with no
// cell or a font that was not built.
const std::uint8_t* dot_glyph(kit::Kit&, DotFont&, int code);

// Draws `text` (Shift_JIS) at x, y into a 32-bit image. At most width / 8 - 2
// bytes of text are drawn; a double-byte character that would pass that
// limit is not. Each non-zero cell intensity g sets its pixel to
// (g * 0x01010101) & colour, a mask rather than a blend; intensity 0 leaves
// the pixel. Characters advance 8 pixels per byte. Pixels outside the image
// are dropped.
void draw_dot_text(kit::Kit&, DotFont&, std::string_view text, int x, int y, kit::Image& target,
                   std::uint32_t colour, int width);

}  // namespace quor
