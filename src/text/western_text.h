#pragma once
// The Western text mode (a translated game's "quor.toml"): UTF-8 text drawn
// at each character's own advance, with the font's kerning, and laid out in
// words.
//
// Glyphs come from the text face (the language file's font, else the face
// the configuration and settings choose), or, for a character that face
// lacks, from the face fontconfig finds for it; each is rendered on first
// use with the outline of the Japanese atlas (65 grey levels, four passes of
// the spreading filter) into a box of its own, keyed by code point. A glyph
// is drawn on the same baseline as an atlas cell would put it, and merged
// with what is there (the brighter colour and the stronger outline win), so
// that close letters never cut each other's outline.
//
// Line breaking ("words", the default): a line breaks before a word that
// does not fit, at the space before it; the space itself is dropped at a
// line end and at a line start. A word longer than a line breaks by
// character. CJK characters are words of their own. "characters" breaks
// before any character that does not fit. The line is the window's line
// width in pixels (characters per line * cell width); the hanging indent,
// when the language file asks for it, starts a message's wrapped lines one
// cell width in.
//
// Typing keeps the Japanese mode's pacing: a character counts as a
// full-width one (two units of the speed), and the in-text commands, the
// waits and the read colour are the same. Ruby ([~text]) is centred above
// the word that follows it, which is moved to the next line first when it
// does not fit.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/image.h"
#include "text/text_state.h"

namespace quor {

struct Engine;

// True when the engine draws in the Western text mode.
bool western_text(const Engine&);

// Opens the text and ruby faces of the Western mode from the atlas's face
// name, a fontconfig family (build_glyph_atlas).
void open_western_faces(Engine&);
// The glyph of a code point, rendered on first use.
const WesternGlyph& western_glyph(Engine&, std::uint32_t codepoint, bool ruby = false);
// Renders every glyph of `utf8` now.
void prepare_western_glyphs(Engine&, std::string_view utf8);
// The pen advance of `utf8` with kerning (no in-text commands read).
int western_text_width(Engine&, std::string_view utf8);
// What the pen moves for `cp` after `previous` (0 at a line's start): the
// kerning between them and the glyph's advance. A line's width is the sum.
int western_advance(Engine&, std::uint32_t previous, std::uint32_t cp);

// The settings screen's font list in the Western mode: the game's face
// first (the language file's font; none when empty), then the installed
// faces fontconfig takes for sans-serif, serif and monospace text, then the
// other installed Latin faces in order, each once, at most `most` names.
std::vector<std::string> western_face_list(std::string_view game_face, const std::vector<std::string>& generic_faces,
                                           const std::vector<std::string>& installed, std::size_t most);
// That list from the faces installed here.
std::vector<std::string> western_font_list(Engine&);
constexpr std::size_t kWesternFontListSize = 16;  // one column of the list

// A line of text from x with its top at y (as an atlas cell's top); stops
// before a character that would end past the image's right edge.
void draw_western_text(Engine&, std::string_view utf8, int x, int y, std::uint32_t colour, kit::Image&);
// Centred by its measured width; nothing when it is wider than the image.
void draw_western_centred(Engine&, std::string_view utf8, int y, std::uint32_t colour, kit::Image&);

// The message typing of the Western mode (typing.cpp hands over to these).
void western_type_line(Engine&, const std::string& line);
void western_lay_out_typed_line(Engine&, std::string_view line, std::uint32_t colour);
void western_redraw_lines(Engine&, std::uint32_t colour, std::span<const std::string> lines);
// The end of a message: the next starts on a new line at the left edge.
void western_end_message(Engine&);

// "$0"-"$3" and "＄０"-"＄３" (UTF-8) replaced by the character names.
std::string substitute_names_utf8(const Engine&, std::string_view text);

}  // namespace quor
