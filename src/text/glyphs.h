#pragma once
// The glyph atlas of the text font and the drawing of text into memory
// images.
//
// Every character of the text font has a slot of two cell x cell planes:
// intensity and alpha. A glyph is rendered by FreeType into coverage bytes,
// brought to 65 grey levels (0, 4, 8 ... 252, 255), placed by its origin and
// the font's ascent (2 pixels lower), and spread by four passes of a 3 x 3
// filter into the alpha plane, which gives the dark soft outline. Drawing
// copies the cell into the image: colour masked by the intensity, alpha from
// the alpha plane, replacing what was there.
//
// The full atlas would be cell * cell * 18528 bytes (29.6 MB for a 40-pixel
// cell) and take about a second to render, which the first frame cannot
// wait for. Slots are therefore rendered on first use and kept; the pixels
// are the ones the whole atlas would hold.
//
// Decision: a glyph is clipped to the image on every side. (Nothing outside
// the image is ever written, even when a caller places a cell across its
// right edge.)
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/image.h"
#include "resources/config.h"

namespace quor {

struct Engine;

// Slot of a character code (a byte, or lead * 256 + trail), or -1 when the
// code has none.
int glyph_slot(int code);
// Whether the atlas renders the code at all (the others keep blank slots).
bool glyph_is_rendered(int code);
// Code of the character at `text[i]` and its byte length (1 or 2).
int char_code_at(std::string_view text, std::size_t i, int& length);

// One pass of the spreading filter over a side x side plane: every pixel but
// the one-pixel border of `destination` becomes (gain * sum) >> 11, 255 from
// 0x80000 up, where sum = halved corners + edge neighbours + twice the centre.
void spread_plane(const std::uint8_t* source, std::uint8_t* destination, int side, int gain);
// Grey level of an 8-bit coverage value: 65 levels mapped as 0, 4v, 255.
std::uint8_t coverage_level(std::uint8_t coverage);

// The default text face (Shift_JIS): "ＭＳ 明朝" or "ＭＳ ゴシック" by the
// configuration, "メイリオ" instead when it asks for that face and
// `font_list` holds it; empty for a face code of neither.
std::string choose_default_face(const GameConfig&, const std::vector<std::string>& font_list);

// The face the text has when neither the registry nor the settings chose
// one: choose_default_face in the Japanese mode; in the Western mode the
// language file's font (UTF-8; empty: the configuration's Japanese face).
std::string default_text_face(const Engine&);

// Frees the atlas and opens the text face for the current text font, size
// and bold setting; glyphs are then rendered as they are first drawn. In the
// Western mode the face name is a fontconfig family (UTF-8).
void build_glyph_atlas(Engine&);
// The slot's planes (intensity, then alpha), rendering it when needed;
// nullptr for a code without a slot.
const std::uint8_t* glyph_planes(Engine&, int code);
// Renders every glyph of `text` now, so that drawing it later costs only copies.
void prepare_glyphs(Engine&, std::string_view text);
// Bytes the whole atlas would take, for comparison with what it holds.
std::size_t full_atlas_bytes(int cell);

// Copies one glyph cell into `image` at (x, y).
void draw_glyph(Engine&, int code, std::uint32_t colour, int x, kit::Image& image, int y);
// A ruby character: an 18 x 18 cell at font height 9, in white.
void draw_ruby_glyph(Engine&, int code, int x, kit::Image& image, int y);

// A line of text from x in white; stops before a character that would end at
// or past the image's right edge.
void draw_text(Engine&, std::string_view text, int x, int y, kit::Image& image, int cell_width);
void draw_text_colour(Engine&, std::string_view text, int x, int y, std::uint32_t colour,
                      kit::Image& image, int cell_width);
// Centred in the image; nothing when the text is wider than the image.
void draw_text_centred(Engine&, std::string_view text, int y, int cell_width, kit::Image& image,
                       std::uint32_t colour);

// "＄０"-"＄３" and "$0"-"$3" replaced by the character names 0-3.
std::string substitute_names(const Engine&, std::string_view text);

}  // namespace quor
