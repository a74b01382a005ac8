/*
 * Turns character codes into small pixel cells and copies them into memory images.
 * build_glyph_atlas comes first: it empties the caches in e.atlas and opens the faces, and until
 * it has run draw_glyph leaves the image alone. From then on a code goes through glyph_slot to its
 * slot, render_cell fills the slot on first use, and copy_cell writes it into the image. Ruby
 * takes the same route with its own font and a map keyed by code. The functions that handle whole
 * strings pass the work to their Western counterparts when western_text holds.
 */
#include "text/glyphs.h"

#include <algorithm>

#include "core/engine.h"
#include "kit/font.h"
#include "kit/sjis.h"
#include "text/western_text.h"

namespace quor {
namespace {

// Codes 32 to 223 take slots 0 to 191, so the double-byte characters start after them.
constexpr int kFirstDoubleSlot = 192;
// The renderer refuses bitmaps above 64 KB with 4-byte aligned rows.
constexpr std::size_t kMaxGlyphBitmap = 65536;
// The filter's weights add up to 8 and its result is shifted right by 11, so on an even area 512
// doubles the value and 384 gives one and a half times: 100 becomes 200 or 150.
constexpr int kDrawGain = 512, kSpreadGain = 384;

// Renders `codepoint` of `font` into the two planes of a side x side cell.
// False (planes untouched) when nothing is drawn: no glyph, an empty bitmap
// or one larger than the renderer takes.
bool render_cell(kit::Kit& kit, int font, int ascent, std::uint32_t codepoint, int side,
                 std::vector<std::uint8_t>& planes) {
  if (font < 0 || codepoint == 0) return false;
  kit::GlyphBitmap bitmap;
  if (!kit::render_glyph(kit, font, codepoint, bitmap) || bitmap.width <= 0 || bitmap.height <= 0) return false;
  std::size_t aligned = (static_cast<std::size_t>(bitmap.width) + 3) & ~std::size_t{3};
  if (aligned * static_cast<std::size_t>(bitmap.height) > kMaxGlyphBitmap) return false;

  const auto area = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
  // Zeroing matters beyond the glyph itself: spread_plane never writes the border, so those alpha
  // pixels keep this 0.
  planes.assign(2 * area, 0);
  std::uint8_t* intensity = planes.data();
  std::uint8_t* alpha = planes.data() + area;
  const int left = bitmap.left, top = ascent - bitmap.top + 2;
  for (int row = 0; row < bitmap.height; ++row) {
    int y = top + row;
    if (y < 0 || y >= side) continue;
    for (int column = 0; column < bitmap.width; ++column) {
      int x = left + column;
      if (x < 0 || x >= side) continue;
      std::uint8_t coverage = bitmap.grey[static_cast<std::size_t>(row) * bitmap.width + column];
      intensity[static_cast<std::size_t>(y) * side + x] = coverage_level(coverage);
    }
  }
  std::vector<std::uint8_t> scratch(area, 0);
  // The passes alternate between two buffers because a pass needs its source unchanged; an even
  // number of them ends in `alpha`. Each reaches one pixel further, so the outline is at most four
  // pixels wide, and `intensity` is only read and stays sharp.
  spread_plane(intensity, scratch.data(), side, kDrawGain);
  spread_plane(scratch.data(), alpha, side, kSpreadGain);
  spread_plane(alpha, scratch.data(), side, kSpreadGain);
  spread_plane(scratch.data(), alpha, side, kSpreadGain);
  return true;
}

// Copies a side x side cell into the image, clipped to it.
void copy_cell(const std::uint8_t* planes, int side, std::uint32_t colour, int x, kit::Image& image, int y) {
  if (image.indexed || image.pixels.size() < static_cast<std::size_t>(image.width) * image.height) return;
  const auto area = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
  for (int r = 0; r < side; ++r) {
    int ty = y + r;
    if (ty < 0 || ty >= image.height) continue;
    std::uint32_t* row = image.pixels.data() + static_cast<std::size_t>(ty) * image.width;
    for (int c = 0; c < side; ++c) {
      int tx = x + c;
      if (tx < 0 || tx >= image.width) continue;
      std::uint32_t intensity = planes == nullptr ? 0 : planes[static_cast<std::size_t>(r) * side + c];
      std::uint32_t alpha = planes == nullptr ? 0 : planes[area + static_cast<std::size_t>(r) * side + c];
      // The intensity is repeated in three bytes and used as a bit mask, not a factor: 0xC0C0C0 at
      // intensity 128 gives 0x808080. The mask has no top byte, so the colour's own alpha is
      // dropped.
      row[tx] = (colour & (intensity * 0x010101u)) | (alpha << 24);
    }
  }
}

int pixel_em_for(int text_size) {
  // The face is sized in points at 96 pixels per inch.
  return kit::points_to_pixels(text_size * 96 / 96);
}

}  // namespace

int glyph_slot(int code) {
  if (code < 32) return -1;
  if (code < 256) return code <= 223 ? code - 32 : -1;
  if (code < 0x8140 || code > 0xEFFF || (code >= 0xA000 && code <= 0xE03F)) return -1;
  int trail = code & 0xFF;
  if (trail < 0x40 || trail > 0xFC) return -1;
  // Each lead byte covers the 189 trail bytes 0x40 to 0xFC: 0x8140 gives slot 192 and 0x8240 gives
  // 381. The 12096 closes the gap between the two lead ranges, so 0x9FFC gets slot 6050 and 0xE040
  // follows with 6051.
  int slot = kFirstDoubleSlot + trail + (code >> 8) * 189 - 36541 + (code < 0xA000 ? 12096 : 0);
  return slot >= 0 && slot < kAtlasSlots ? slot : -1;
}

// Narrower than glyph_slot: codes 127 to 160 and double-byte codes with trail 0x7F own a slot that
// stays blank, so drawing one clears its cell.
bool glyph_is_rendered(int code) {
  if (code < 256) return (code >= 32 && code <= 126) || (code >= 161 && code <= 223);
  int lead = code >> 8, trail = code & 0xFF;
  bool lead_ok = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF);
  return lead_ok && trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
}

// `i` must lie inside the text. Bytes 0x81 0x41 give 0x8141 and length 2.
int char_code_at(std::string_view text, std::size_t i, int& length) {
  length = kit::sjis_char_length(text, i);
  auto lead = static_cast<unsigned char>(text[i]);
  if (length == 1) return lead;
  return lead * 256 + static_cast<unsigned char>(text[i + 1]);
}

// `source` and `destination` must be different planes, since the neighbours are read after earlier
// pixels have been written.
void spread_plane(const std::uint8_t* source, std::uint8_t* destination, int side, int gain) {
  for (int y = 1; y < side - 1; ++y) {
    const std::uint8_t* above = source + static_cast<std::size_t>(y - 1) * side;
    const std::uint8_t* here = above + side;
    const std::uint8_t* below = here + side;
    std::uint8_t* out = destination + static_cast<std::size_t>(y) * side;
    for (int x = 1; x < side - 1; ++x) {
      int corners = above[x - 1] / 2 + above[x + 1] / 2 + below[x - 1] / 2 + below[x + 1] / 2;
      int sum = corners + above[x] + below[x] + here[x - 1] + here[x + 1] + 2 * here[x];
      int weighted = gain * sum;
      out[x] = weighted >= 0x80000 ? 255 : static_cast<std::uint8_t>(weighted >> 11);
    }
  }
}

std::uint8_t coverage_level(std::uint8_t coverage) {
  // Rounds to steps of 1/64: coverage 1 gives 0, 2 gives level 1 and so 4, 128 gives 128. Level 64
  // would be 256, hence the 255.
  int level = (coverage * 64 + 127) / 255;
  if (level == 0) return 0;
  return level < 64 ? static_cast<std::uint8_t>(level * 4) : 255;
}

std::string choose_default_face(const GameConfig& config, const std::vector<std::string>& font_list) {
  std::string face;
  if (config.default_face == 0) face = kit::sjis("ＭＳ 明朝");
  if (config.default_face == 1) face = kit::sjis("ＭＳ ゴシック");
  std::string meiryo = kit::sjis("メイリオ");
  if (config.prefer_meiryo && std::find(font_list.begin(), font_list.end(), meiryo) != font_list.end())
    face = meiryo;
  return face;
}

void build_glyph_atlas(Engine& e) {
  GlyphAtlas& a = e.atlas;
  a.cell = std::max(1, e.atlas.cell_size);
  a.states.assign(kAtlasSlots, SlotState::Unrendered);
  a.planes.assign(kAtlasSlots, {});
  a.ruby.clear();
  a.western.clear();
  a.western_ruby.clear();
  a.bytes = 0;
  if (western_text(e) && !a.face_name.empty()) return open_western_faces(e);
  // A Western game without a face of its own writes with the configuration's Japanese face.
  const std::string face = western_text(e) ? choose_default_face(e.config, {}) : a.face_name;
  // Bold is fixed at the build, so a changed setting shows after the next one.
  bool bold = setting(e.vars, kSettingBoldText) != 0;
  a.font = kit::open_font(e.kit, face, pixel_em_for(e.atlas.text_size), bold);
  a.ruby_font = kit::open_font(e.kit, face, kRubyFontHeight, bold);
  // A face that did not open leaves its handle negative; render_cell then refuses every glyph and
  // the slots turn blank.
  a.ascent = a.font < 0 ? 0 : kit::font_metrics(e.kit, a.font).ascent;
  a.ruby_ascent = a.ruby_font < 0 ? 0 : kit::font_metrics(e.kit, a.ruby_font).ascent;
}

std::string default_text_face(const Engine& e) {
  return western_text(e) ? e.language.font : choose_default_face(e.config, e.atlas.usable_fonts);
}

// The pointer holds until the next build. A blank slot returns the address of a single byte, not a
// full cell, so a caller must check the slot's state before reading planes.
const std::uint8_t* glyph_planes(Engine& e, int code) {
  GlyphAtlas& a = e.atlas;
  int slot = glyph_slot(code);
  if (slot < 0 || a.states.size() != static_cast<std::size_t>(kAtlasSlots)) return nullptr;
  auto s = static_cast<std::size_t>(slot);
  if (a.states[s] == SlotState::Unrendered) {
    bool drawn = glyph_is_rendered(code) &&
                 render_cell(e.kit, a.font, a.ascent, kit::sjis_code_to_unicode(static_cast<std::uint16_t>(code)),
                             a.cell, a.planes[s]);
    // A failed rendering is recorded as well, so it is not tried again at every draw.
    a.states[s] = drawn ? SlotState::Rendered : SlotState::Blank;
    if (drawn) a.bytes += a.planes[s].size();
  }
  static const std::uint8_t kNoPlanes = 0;
  return a.states[s] == SlotState::Rendered ? a.planes[s].data() : &kNoPlanes;
}

void prepare_glyphs(Engine& e, std::string_view text) {
  if (western_text(e)) return prepare_western_glyphs(e, text);
  for (std::size_t i = 0; i < text.size();) {
    int length = 1;
    int code = char_code_at(text, i, length);
    glyph_planes(e, code);
    i += static_cast<std::size_t>(length);
  }
}

std::size_t full_atlas_bytes(int cell) {
  return static_cast<std::size_t>(cell) * static_cast<std::size_t>(cell) * 2 * kAtlasSlots;
}

void draw_glyph(Engine& e, int code, std::uint32_t colour, int x, kit::Image& image, int y) {
  const std::uint8_t* planes = glyph_planes(e, code);
  if (planes == nullptr) return;
  bool blank = e.atlas.states[static_cast<std::size_t>(glyph_slot(code))] != SlotState::Rendered;
  // A blank slot still replaces the pixels of its cell, with transparent black.
  copy_cell(blank ? nullptr : planes, e.atlas.cell, colour, x, image, y);
}

void draw_ruby_glyph(Engine& e, int code, int x, kit::Image& image, int y) {
  GlyphAtlas& a = e.atlas;
  if (glyph_slot(code) < 0) return;
  auto found = a.ruby.find(code);
  if (found == a.ruby.end()) {
    std::vector<std::uint8_t> planes;
    if (!glyph_is_rendered(code) ||
        !render_cell(e.kit, a.ruby_font, a.ruby_ascent, kit::sjis_code_to_unicode(static_cast<std::uint16_t>(code)),
                     kRubyCell, planes)) {
      planes.clear();
    }
    a.bytes += planes.size();
    // An empty entry marks a code that cannot be drawn, which saves another attempt.
    found = a.ruby.emplace(code, std::move(planes)).first;
  }
  copy_cell(found->second.empty() ? nullptr : found->second.data(), kRubyCell, 0xFFFFFF, x, image, y);
}

void draw_text(Engine& e, std::string_view text, int x, int y, kit::Image& image, int cell_width) {
  draw_text_colour(e, text, x, y, 0xFFFFFF, image, cell_width);
}

void draw_text_colour(Engine& e, std::string_view text, int x, int y, std::uint32_t colour, kit::Image& image,
                      int cell_width) {
  if (western_text(e)) return draw_western_text(e, text, x, y, colour, image);
  int cells = 0;  // half-width cells drawn so far
  for (std::size_t i = 0; i < text.size();) {
    int length = 1;
    int code = char_code_at(text, i, length);
    // `cell_width` is that of a double-byte character. Multiplying before halving keeps an odd
    // width from drifting: at 25 the half cells start at 0, 12, 25 and 37.
    draw_glyph(e, code, colour, x + cell_width * cells / 2, image, y);
    cells += length;
    i += static_cast<std::size_t>(length);
    if (x + cell_width * (cells + 1) / 2 >= image.width) break;
  }
}

void draw_text_centred(Engine& e, std::string_view text, int y, int cell_width, kit::Image& image,
                       std::uint32_t colour) {
  if (western_text(e)) return draw_western_centred(e, text, y, colour, image);
  // Each byte counts as half a cell: 10 bytes at width 24 take 120 pixels, so a 640-pixel image
  // starts them at 260.
  int start = (image.width - cell_width * static_cast<int>(text.size()) / 2) / 2;
  if (start < 0) return;
  int cells = 0;
  for (std::size_t i = 0; i < text.size();) {
    int length = 1;
    int code = char_code_at(text, i, length);
    int at = start + cell_width * cells / 2;
    if (at + cell_width >= image.width) break;
    draw_glyph(e, code, colour, at, image, y);
    cells += length;
    i += static_cast<std::size_t>(length);
  }
}

std::string substitute_names(const Engine& e, std::string_view text) {
  if (western_text(e)) return substitute_names_utf8(e, text);
  static const std::string kFullWidthDollar = kit::sjis("＄");
  static const std::string kFullWidthDigits[4] = {kit::sjis("０"), kit::sjis("１"), kit::sjis("２"),
                                                  kit::sjis("３")};
  // Walks whole characters, so the second byte of a double-byte character is
  // never taken for the start of a marker.
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    int length = kit::sjis_char_length(text, i);
    std::string_view rest = text.substr(i);
    int name = -1;
    std::size_t marker = 0;
    for (int n = 0; n < 4 && name < 0; ++n) {
      if (rest.starts_with(kFullWidthDollar + kFullWidthDigits[n])) name = n, marker = 4;
      // An ASCII marker counts only as a whole single-byte character; "$4" matches nothing and is
      // copied as text.
      if (length == 1 && rest.size() >= 2 && rest[0] == '$' && rest[1] == '0' + n) name = n, marker = 2;
    }
    if (name >= 0) {
      // The name is appended without being scanned, so a marker inside it stays as it is.
      out += e.state.name_table[static_cast<std::size_t>(name)];
      i += marker;
    } else {
      out.append(rest.substr(0, static_cast<std::size_t>(length)));
      i += static_cast<std::size_t>(length);
    }
  }
  return out;
}

}  // namespace quor
