/*
 * Sets UTF-8 text in proportional glyphs: typed messages with wrapping, ruby and bracket commands,
 * and single lines drawn straight into an image. Glyphs are rendered on first use into caches in
 * the engine's atlas, so the faces must be opened before the first lookup. Typing and page redraw
 * share one pen in e.typing: the column in pixels, the line and the previous character. A
 * character is first placed, which may wrap the line, and then put, which draws it and advances
 * the pen. A previous character of 0 marks a line start for kerning, spaces and wrapping alike.
 */
#include "text/western_text.h"

#include <algorithm>

#include "core/engine.h"
#include "kit/font.h"
#include "kit/utf8.h"
#include "text/glyphs.h"
#include "text/typing.h"
#include "text/typing_internal.h"

namespace quor {
namespace {

constexpr int kRubyBand = 12;         // pixels above each line's text, as in the Japanese mode
constexpr int kOutlineMargin = 5;     // the four filter passes reach four pixels out; the border stays 0
constexpr int kMaxGlyphSide = 1024;   // a larger bitmap is a broken font, not a glyph
constexpr int kDrawGain = 512, kSpreadGain = 384;

// ---------------------------------------------------------------------------
// Glyphs.

// Renders the code point of `font`, or of a fallback face when `font` lacks it.
WesternGlyph render_western(kit::Kit& kit, int font, std::uint32_t codepoint) {
  WesternGlyph glyph;
  if (font < 0) return glyph;
  // The face really used is kept with the glyph, because kerning applies only between two glyphs
  // of the same face.
  glyph.font = font;
  if (codepoint >= 0x20 && !kit::font_has_character(kit, font, codepoint)) {
    const int fallback = kit::open_font_for_character(kit, font, codepoint);
    if (fallback >= 0) glyph.font = fallback;
  }
  kit::GlyphBitmap bitmap;
  if (!kit::render_glyph(kit, glyph.font, codepoint, bitmap)) return glyph;
  glyph.advance = std::max(0, bitmap.advance);
  // A glyph without pixels, such as a space, keeps its advance but gets no planes, so it still
  // moves the pen.
  if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.width > kMaxGlyphSide || bitmap.height > kMaxGlyphSide)
    return glyph;
  const int width = bitmap.width + 2 * kOutlineMargin, height = bitmap.height + 2 * kOutlineMargin;
  const int side = std::max(width, height);  // the filter works on square planes
  const auto area = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
  std::vector<std::uint8_t> intensity(area, 0), alpha(area, 0), scratch(area, 0);
  for (int row = 0; row < bitmap.height; ++row) {
    for (int column = 0; column < bitmap.width; ++column) {
      const std::uint8_t coverage = bitmap.grey[static_cast<std::size_t>(row) * bitmap.width + column];
      intensity[static_cast<std::size_t>(row + kOutlineMargin) * side + column + kOutlineMargin] =
          coverage_level(coverage);
    }
  }
  // The passes alternate between two buffers so that the result ends in `alpha`, while `intensity`
  // stays untouched as the letter's own shape. Adding or removing a single pass would leave the
  // result in `scratch`.
  spread_plane(intensity.data(), scratch.data(), side, kDrawGain);
  spread_plane(scratch.data(), alpha.data(), side, kSpreadGain);
  spread_plane(alpha.data(), scratch.data(), side, kSpreadGain);
  spread_plane(scratch.data(), alpha.data(), side, kSpreadGain);
  glyph.width = width;
  glyph.height = height;
  // The box grew by the margin on each side, so its origin moves back by as much: with a bitmap
  // left of 2 the box starts at -3, and the first bitmap column, 5 pixels in, lands at 2 again.
  glyph.left = bitmap.left - kOutlineMargin;
  glyph.top = bitmap.top + kOutlineMargin;
  const auto box = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Two planes of width * height bytes lie one after the other, intensity first and outline
  // second; merge_glyph relies on this order.
  glyph.planes.resize(2 * box);
  for (int row = 0; row < height; ++row) {
    // Rows are cut out of the square: a 20 by 30 bitmap gives a 30 by 40 box in planes 40 wide, so
    // each row copies 30 bytes and skips 10.
    const auto from = static_cast<std::size_t>(row) * side;
    std::copy_n(intensity.begin() + static_cast<std::ptrdiff_t>(from), width,
                glyph.planes.begin() + static_cast<std::ptrdiff_t>(row) * width);
    std::copy_n(alpha.begin() + static_cast<std::ptrdiff_t>(from), width,
                glyph.planes.begin() + static_cast<std::ptrdiff_t>(box) + static_cast<std::ptrdiff_t>(row) * width);
  }
  return glyph;
}

// Merges a glyph box into the image with its pen at x on `baseline`: the
// brighter colour and the stronger outline win; clipped to the image.
void merge_glyph(const WesternGlyph& glyph, std::uint32_t colour, int x, int baseline, kit::Image& image) {
  if (glyph.width == 0 || image.indexed ||
      image.pixels.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
    return;
  const int x0 = x + glyph.left, y0 = baseline - glyph.top;
  const auto box = static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.height);
  for (int r = 0; r < glyph.height; ++r) {
    const int ty = y0 + r;
    if (ty < 0 || ty >= image.height) continue;
    std::uint32_t* row = image.pixels.data() + static_cast<std::size_t>(ty) * image.width;
    for (int c = 0; c < glyph.width; ++c) {
      const int tx = x0 + c;
      if (tx < 0 || tx >= image.width) continue;
      const auto at = static_cast<std::size_t>(r) * glyph.width + c;
      const std::uint32_t intensity = glyph.planes[at], alpha = glyph.planes[box + at];
      if (intensity == 0 && alpha == 0) continue;
      // The colour is masked by the intensity bits, not multiplied: 0xC0FFFF at intensity 0xF0
      // gives 0xC0F0F0. The outline strength goes into the top byte.
      const std::uint32_t drawn = (colour & (intensity * 0x010101u)) | (alpha << 24);
      std::uint32_t merged = 0;
      for (int shift = 0; shift < 32; shift += 8)
        merged |= std::max((row[tx] >> shift) & 0xFFu, (drawn >> shift) & 0xFFu) << shift;
      // Taking the maximum of each channel lets neighbouring boxes overlap by their margins
      // without the later glyph's outline darkening the earlier letter.
      row[tx] = merged;
    }
  }
}

int baseline_of(const Engine& e, int cell_top) { return cell_top + e.atlas.ascent + 2; }

// Kerning is 0 at a line start and between different faces, as after a fallback. `a` is still held
// while the second lookup may insert, so the glyph cache must keep references valid on insertion.
int kerning(Engine& e, std::uint32_t left, std::uint32_t right) {
  if (left == 0) return 0;
  const WesternGlyph& a = western_glyph(e, left);
  const WesternGlyph& b = western_glyph(e, right);
  return a.font == b.font ? kit::font_kerning(e.kit, a.font, left, right) : 0;
}

// ---------------------------------------------------------------------------
// Layout.

bool is_cjk(std::uint32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
         (cp >= 0x20000 && cp <= 0x3FFFF);
}

bool words_mode(const Engine& e) { return e.language.line_breaking == LineBreaking::words; }
// In pixels, like t.column in this mode; the cell width only turns the configured number of
// characters into a length.
int line_width(const Engine& e) { return e.typing.chars_per_line * e.typing.cell_width; }
int wrap_column(const Engine& e) { return e.language.hanging_indent ? e.typing.cell_width : 0; }

// Continues the same message on the next line, at the hanging indent; western_end_message is the
// counterpart that returns to column 0 for a new message.
void new_western_line(Engine& e) {
  Typing& t = e.typing;
  t.column = wrap_column(e);
  ++t.line;
  t.previous = 0;
}

// Code point at i of a message, with its length.
std::uint32_t char_at(std::string_view line, std::size_t i, int& length) { return kit::utf8_at(line, i, length); }

// The width of the word starting at `i` (to the next space, a CJK character
// or the end; in-text commands are skipped), kerned after `before`.
int word_width(Engine& e, std::string_view line, std::size_t i, std::uint32_t before) {
  int width = 0;
  std::uint32_t previous = before;
  bool first = true;
  while (i < line.size()) {
    if (line[i] == '[') {
      const std::size_t close = command_end(line, i, true);
      if (close != std::string_view::npos) {
        i = close + 1;
        continue;
      }
    }
    int length = 1;
    const std::uint32_t cp = char_at(line, i, length);
    if (cp == ' ' || (!first && is_cjk(cp))) break;
    width += kerning(e, previous, cp) + western_glyph(e, cp).advance;
    previous = cp;
    i += static_cast<std::size_t>(length);
    if (is_cjk(cp)) break;
    first = false;
  }
  return width;
}

// Moves the pen to the next line when the word starting at `i` does not fit
// on this one (words mode).
void wrap_before_word(Engine& e, std::string_view line, std::size_t i) {
  Typing& t = e.typing;
  // At a line start the word stays even when it is too wide, since another line would not help;
  // place_western then breaks it between characters.
  if (!words_mode(e) || t.previous == 0) return;
  if (t.column + word_width(e, line, i, t.previous) > line_width(e)) new_western_line(e);
}

// Places the character `cp` at `i`: true when it is drawn at the pen (whose
// column then already includes the kerning), false when it is dropped (a
// space at a line start or end).
bool place_western(Engine& e, std::string_view line, std::size_t i, std::uint32_t cp) {
  Typing& t = e.typing;
  if (cp == ' ') {
    // Returning without touching t.previous keeps the line start, so a whole run of spaces there
    // is dropped.
    if (t.previous == 0) return false;
    if (t.column + western_glyph(e, cp).advance > line_width(e)) {
      new_western_line(e);
      return false;
    }
    return true;
  }
  // Whole-word wrapping is tried only where a word can begin: after a space or next to a CJK
  // character. Inside a word only the character check below applies.
  if (t.previous == ' ' || is_cjk(t.previous) || is_cjk(cp)) wrap_before_word(e, line, i);
  const int kern = kerning(e, t.previous, cp);
  // Example with a line of 480 pixels: column 470, kerning -1 and advance 14 make 483, so the
  // character wraps. This is also the sole break when words mode is off.
  if (t.previous != 0 && t.column + kern + western_glyph(e, cp).advance > line_width(e)) new_western_line(e);
  // t.previous is tested again because the wrap above sets it to 0; the kerning to a character
  // left on the old line must not shift the new one.
  t.column += t.previous == 0 ? 0 : kern;
  return true;
}

kit::Image* text_layer(Engine& e) { return kit::find_image(e.kit.images, e.window.text_layer.image); }

// Draws the character at the pen, moves it on and notes it for the dump.
void put_character(Engine& e, std::uint32_t cp, std::string_view bytes, std::uint32_t colour) {
  Typing& t = e.typing;
  const WesternGlyph& glyph = western_glyph(e, cp);
  // Without a layer the pen still moves and the character is still noted, so the layout does not
  // depend on the image.
  if (kit::Image* layer = text_layer(e); layer != nullptr && cp >= 0x20) {
    merge_glyph(glyph, colour, t.column + t.left_offset, baseline_of(e, t.line * t.line_height + kRubyBand), *layer);
  }
  note_laid_out(e, bytes);
  t.column += glyph.advance;
  t.previous = cp;
  t.layer_dirty = true;
}

// Ruby centred above the word that starts at `next`, in white.
void draw_western_ruby(Engine& e, std::string_view ruby, std::string_view line, std::size_t next) {
  Typing& t = e.typing;
  // The wrap happens before the ruby is placed, so that the ruby stands on the line its word will
  // go to. When the word is placed later, the pen is already at a line start or the word fits, and
  // it does not wrap again.
  wrap_before_word(e, line, next);
  kit::Image* layer = text_layer(e);
  if (layer == nullptr) return;
  const int word = word_width(e, line, next, 0);
  int ruby_width = 0;
  for (std::size_t i = 0; i < ruby.size();) {
    int length = 1;
    ruby_width += western_glyph(e, char_at(ruby, i, length), true).advance;
    i += static_cast<std::size_t>(length);
  }
  // Ruby wider than its word hangs over both sides: a word of 60 and ruby of 80 start the ruby 10
  // pixels left of the pen.
  int x = t.column + t.left_offset + (word - ruby_width) / 2;
  // kRubyBand is not added here: the ruby uses the band that put_character leaves free above the
  // text.
  const int baseline = t.line * t.line_height + e.atlas.ruby_ascent + 2;
  for (std::size_t i = 0; i < ruby.size();) {
    int length = 1;
    const WesternGlyph& glyph = western_glyph(e, char_at(ruby, i, length), true);
    merge_glyph(glyph, kTextWhite, x, baseline, *layer);
    x += glyph.advance;
    i += static_cast<std::size_t>(length);
  }
  t.layer_dirty = true;
}

}  // namespace

bool western_text(const Engine& e) { return text_is_utf8(e.language); }

// Sets the faces and ascents but leaves the glyph caches as they are. They are keyed by code point
// alone, so a change of face or size needs them emptied too.
void open_western_faces(Engine& e) {
  GlyphAtlas& a = e.atlas;
  const bool bold = setting(e.vars, kSettingBoldText) != 0;
  const int em = kit::points_to_pixels(a.text_size);
  a.font = kit::open_font_family(e.kit, a.face_name, em, bold);
  a.ruby_font = kit::open_font_family(e.kit, a.face_name, kRubyFontHeight, bold);
  a.ascent = a.font < 0 ? 0 : kit::font_metrics(e.kit, a.font).ascent;
  a.ruby_ascent = a.ruby_font < 0 ? 0 : kit::font_metrics(e.kit, a.ruby_font).ascent;
}

// A glyph that could not be rendered is cached as an empty one, so the attempt is not repeated for
// each use. Ruby has its own cache because it is rendered from another font.
const WesternGlyph& western_glyph(Engine& e, std::uint32_t codepoint, bool ruby) {
  GlyphAtlas& a = e.atlas;
  auto& glyphs = ruby ? a.western_ruby : a.western;
  auto found = glyphs.find(codepoint);
  if (found == glyphs.end()) {
    WesternGlyph glyph = render_western(e.kit, ruby ? a.ruby_font : a.font, codepoint);
    a.bytes += glyph.planes.size();
    found = glyphs.emplace(codepoint, std::move(glyph)).first;
  }
  return found->second;
}

// Fills the main text cache ahead of use, so that later drawing finds the glyphs rendered; the
// ruby cache is not filled.
void prepare_western_glyphs(Engine& e, std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    int length = 1;
    western_glyph(e, char_at(utf8, i, length));
    i += static_cast<std::size_t>(length);
  }
}

// Measures one unwrapped line in which brackets count as text, with the same pen steps that
// draw_western_text takes.
int western_text_width(Engine& e, std::string_view utf8) {
  int width = 0;
  std::uint32_t previous = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    int length = 1;
    const std::uint32_t cp = char_at(utf8, i, length);
    width += western_advance(e, previous, cp);
    previous = cp;
    i += static_cast<std::size_t>(length);
  }
  return width;
}

int western_advance(Engine& e, std::uint32_t previous, std::uint32_t cp) {
  return kerning(e, previous, cp) + western_glyph(e, cp).advance;
}

// The order is the game's face, the installed generic faces, then the other installed ones,
// without duplicates and cut at `most`. The game's face is not checked against `installed`. Game
// A, generic B, B, C, installed B, D and a limit of 3 give A, B, D.
std::vector<std::string> western_face_list(std::string_view game_face, const std::vector<std::string>& generic_faces,
                                           const std::vector<std::string>& installed, std::size_t most) {
  std::vector<std::string> list;
  const auto add = [&](std::string_view face) {
    if (list.size() < most && !face.empty() && std::find(list.begin(), list.end(), face) == list.end())
      list.emplace_back(face);
  };
  add(game_face);
  for (const std::string& face : generic_faces)
    if (std::find(installed.begin(), installed.end(), face) != installed.end()) add(face);
  for (const std::string& face : installed) add(face);
  return list;
}

std::vector<std::string> western_font_list(Engine& e) {
  std::vector<std::string> generic;
  for (const char* family : {"sans-serif", "serif", "monospace"})
    generic.push_back(kit::matched_font_family(e.kit, family));
  return western_face_list(e.language.font, generic, kit::latin_font_families(e.kit), kWesternFontListSize);
}

void draw_western_text(Engine& e, std::string_view utf8, int x, int y, std::uint32_t colour, kit::Image& image) {
  int pen = x;
  std::uint32_t previous = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    int length = 1;
    const std::uint32_t cp = char_at(utf8, i, length);
    const WesternGlyph& glyph = western_glyph(e, cp);
    pen += kerning(e, previous, cp);
    // Drawing stops at the first character whose advance would pass the right edge of the image;
    // nothing wraps here.
    if (pen + glyph.advance > image.width) break;
    if (cp >= 0x20) merge_glyph(glyph, colour, pen, baseline_of(e, y), image);
    pen += glyph.advance;
    previous = cp;
    i += static_cast<std::size_t>(length);
  }
}

void draw_western_centred(Engine& e, std::string_view utf8, int y, std::uint32_t colour, kit::Image& image) {
  const int width = western_text_width(e, utf8);
  // Text wider than the image is not drawn at all, rather than cut off on the right from a
  // negative start.
  if (width > image.width) return;
  draw_western_text(e, utf8, (image.width - width) / 2, y, colour, image);
}

void western_type_line(Engine& e, const std::string& line) {
  Typing& t = e.typing;
  const std::uint32_t colour = message_colour(e);
  int units = 0;
  const auto size = static_cast<int>(line.size());
  // read_position counts bytes from 1, so the message is finished once it exceeds the size.
  while (t.read_position <= size) {
    const auto i = static_cast<std::size_t>(t.read_position - 1);
    if (line[i] == '[') {
      const std::size_t close = command_end(line, i, true);
      bool stop = false;
      if (close == std::string_view::npos) {
        t.read_position += 1;  // "[" without its "]" is skipped
      } else {
        // The position moves past the "]" before the command runs, so a command that stops typing
        // is not run again next frame. In "[U]Hi" the bracket closes at index 2, and position 4 is
        // the "H".
        t.read_position = static_cast<int>(close) + 2;
        const std::string_view command = std::string_view(line).substr(i + 1, close - i - 1);
        if (!command.empty() && command[0] == '~') draw_western_ruby(e, command.substr(1), line, close + 1);
        else stop = run_text_command(e, command);
      }
      // A message that ends in a command leaves the pen where it is, as in the Japanese mode.
      if (t.read_position > size) t.state = kTypingIdle;
      if (stop || t.read_position > size) return;
      continue;
    }
    int length = 1;
    const std::uint32_t cp = char_at(line, i, length);
    t.read_position += length;
    if (cp >= 0x20 && place_western(e, line, i, cp)) {
      put_character(e, cp, std::string_view(line).substr(i, static_cast<std::size_t>(length)), colour);
      units += 2;  // a character counts as a full-width one: the Japanese pace in characters per frame
    }
    if (t.read_position > size) {
      auto_wait(e, t.read_position);
      western_end_message(e);
      t.state = kTypingIdle;
      return;
    }
    // The pace is not checked until something has been drawn, so leading spaces that are dropped
    // do not use up a frame.
    if (units > 0 && !keep_typing(e, units)) return;
  }
}

// Uses the same placing steps as western_type_line, without pace or waits, so that a redrawn
// message breaks where the typed one did.
void western_lay_out_typed_line(Engine& e, std::string_view line, std::uint32_t colour) {
  bool ended_on_character = false;
  for (std::size_t i = 0; i < line.size();) {
    ended_on_character = false;
    if (line[i] == '[') {
      const std::size_t close = command_end(line, i, true);
      if (close != std::string_view::npos) {
        const std::string_view command = line.substr(i + 1, close - i - 1);
        if (!command.empty() && command[0] == '~') draw_western_ruby(e, command.substr(1), line, close + 1);
        i = close + 1;
        continue;
      }
      i += 1;
      continue;
    }
    int length = 1;
    const std::uint32_t cp = char_at(line, i, length);
    if (cp >= 0x20 && place_western(e, line, i, cp))
      put_character(e, cp, line.substr(i, static_cast<std::size_t>(length)), colour);
    i += static_cast<std::size_t>(length);
    ended_on_character = true;
  }
  // Only a message that ends on a character moves to a new line: after "Hi" the pen goes down,
  // after "Hi[=]" it stays behind the "i", as typing left it.
  if (ended_on_character) western_end_message(e);
}

void western_redraw_lines(Engine& e, std::uint32_t colour, std::span<const std::string> lines) {
  // Brackets are text here, and each entry goes on where the last one ended.
  for (const std::string& line : lines) {
    for (std::size_t i = 0; i < line.size();) {
      int length = 1;
      const std::uint32_t cp = char_at(line, i, length);
      if (cp >= 0x20 && place_western(e, line, i, cp))
        put_character(e, cp, std::string_view(line).substr(i, static_cast<std::size_t>(length)), colour);
      i += static_cast<std::size_t>(length);
    }
  }
}

void western_end_message(Engine& e) {
  Typing& t = e.typing;
  t.column = 0;
  ++t.line;
  t.previous = 0;
}

// Replaces $0 to $3, in ASCII or full-width form, by the names in the table: with name 1 as "Ann",
// "$1 waits" becomes "Ann waits". Inserted names are not searched for markers, and "$4" stays as
// it is.
std::string substitute_names_utf8(const Engine& e, std::string_view text) {
  static constexpr std::string_view kFullWidthMarkers[4] = {"＄０", "＄１", "＄２", "＄３"};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view rest = text.substr(i);
    int name = -1;
    std::size_t marker = 0;
    for (int n = 0; n < 4 && name < 0; ++n) {
      if (rest.starts_with(kFullWidthMarkers[n])) name = n, marker = kFullWidthMarkers[n].size();
      if (rest.size() >= 2 && rest[0] == '$' && rest[1] == '0' + n) name = n, marker = 2;
    }
    if (name >= 0) {
      out += e.state.name_table[static_cast<std::size_t>(name)];
      i += marker;
      continue;
    }
    // Copying whole characters keeps the search on character boundaries, so a marker is not looked
    // for inside a multi-byte sequence.
    int length = 1;
    kit::utf8_at(text, i, length);
    out.append(rest.substr(0, static_cast<std::size_t>(length)));
    i += static_cast<std::size_t>(length);
  }
  return out;
}

}  // namespace quor
