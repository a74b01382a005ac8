#pragma once
// Fonts through fontconfig and FreeType: the Japanese font list, face lookup
// by family name, and glyphs rendered to 8-bit grey bitmaps. Used by the
// kit's default-font text drawer, the engine's glyph atlas and its dot font.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quor::kit {

struct Kit;

// Installed families with Japanese coverage whose Japanese name contains a
// double-byte Shift_JIS character, as Shift_JIS names, sorted, no duplicates.
std::vector<std::string> japanese_font_families(Kit&);

// Installed families that cover Latin text, for a translated game's font
// list: each family once under its English (else first) name, UTF-8,
// sorted; colour faces and math, symbol, emoji and dingbat faces left out,
// since no line of a story is set in them.
std::vector<std::string> latin_font_families(Kit&);

// The family (UTF-8) fontconfig takes for a name, such as "sans-serif";
// empty when it finds none.
std::string matched_font_family(Kit&, std::string_view family_utf8);

// Opens a face by family name (Shift_JIS) at a pixel em. When no installed
// family has that name, the closest installed Japanese face is used (a
// serif request gets a serif face, anything else a gothic one). Returns a
// font handle, or -1 when no usable font file exists at all.
int open_font(Kit&, std::string_view family_sjis, int pixel_em, bool bold = false);

// Opens a face by its fontconfig family name (UTF-8), for text that is not
// Japanese: the installed family of that name, else fontconfig's closest
// match for the name. -1 when no usable font file exists at all.
int open_font_family(Kit&, std::string_view family_utf8, int pixel_em, bool bold = false);

// Whether the face has a glyph of its own for the code point.
bool font_has_character(Kit&, int font, std::uint32_t codepoint);

// A face that has the code point, at the pixel em and weight of `like`:
// fontconfig's best match for the character. -1 when no installed face has it.
int open_font_for_character(Kit&, int like, std::uint32_t codepoint);

// The kerning between two characters of a face, in whole pixels (0 without
// a kerning table).
int font_kerning(Kit&, int font, std::uint32_t left, std::uint32_t right);

struct FontMetrics {
  int ascent = 0;   // pixels above the baseline
  int descent = 0;  // pixels below the baseline
  int height = 0;   // line height in pixels
};
FontMetrics font_metrics(Kit&, int font);

// A rendered glyph: `grey` holds width * height coverage bytes 0-255, rows
// top-down; `left`/`top` place its top-left corner relative to the pen on the
// baseline (top = pixels above the baseline); `advance` moves the pen.
struct GlyphBitmap {
  int width = 0, height = 0;
  int left = 0, top = 0;
  int advance = 0;
  std::vector<std::uint8_t> grey;
};

// Renders one character given as a Unicode code point. False when the font
// handle is invalid; a missing glyph renders the font's fallback (usually blank).
bool render_glyph(Kit&, int font, std::uint32_t codepoint, GlyphBitmap& out);

// The family name (UTF-8) the handle actually resolved to, for reports.
std::string font_family_name(Kit&, int font);

// The font file the handle was opened from, so that pixel-exact checks can
// tell which face they rendered with; empty for an invalid handle.
std::string font_file_path(Kit&, int font);

// Point size of a VCL-style font at 96 pixels per inch: an em of size * 96 / 72 px.
constexpr int points_to_pixels(int points) { return points * 96 / 72; }

}  // namespace quor::kit
