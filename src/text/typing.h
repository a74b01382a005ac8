#pragma once
// The typing of story text into the message window's text layer: one page at
// a time, a few characters each frame, with Japanese line breaking, a
// hanging indent, ruby and the in-text commands in square brackets.
//
// Line breaking, for a full-width character g at column c (half-width cells)
// of a line of n characters:
// - a line-start prohibited character that ends the message may stand one
//   cell past the line (the overhang);
// - when g would take the last cell and the next character may not start a
//   line, g moves to the next line with it (the look-ahead);
// - past the line width the text goes on at column 2 with the hanging indent
//   (0 without it); a line that starts at column 0 under the hanging indent
//   moves to column 2 unless it begins with an opening bracket.
//
// In-text commands: [~ruby] [=] [U] [U CV] [U SE] [CV name] [SE name]
// [BG name] [FACE name] [W ms] [S frames]; anything else is ignored.
//
// Decisions:
// - A wait that an in-text command starts ([=] and [U ...]) holds the
//   typing until it ends (a click, or the end of the voice or effect), so
//   that the rest of the message appears after the wait rather than on the
//   next frame.
// - [S n] with n below 0 is [S 0]: a negative countdown never ran down, and
//   the message stopped for good.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quor {

struct Engine;

// Message text colours.
constexpr std::uint32_t kTextWhite = 0xFFFFFF;
constexpr std::uint32_t kTextRead = 0xC0FFFF;

bool is_line_start_prohibited(int code);
bool is_opening_bracket(int code);

// The colour of message text: the read colour for text already read, unless
// the settings ask for the normal colour.
std::uint32_t message_colour(const Engine&);

// Makes `text` (after the names were substituted) the pending message.
void hand_over_message(Engine&, std::string_view text);
// One frame of typing.
void type_message_frame(Engine&);
// Types the rest of the message at once (when one is being typed).
void finish_typing(Engine&);
// True while a message waits to start or is being typed.
bool typing_busy(const Engine&);

// The end of a page: records it for the backlog and empties the text layer.
void clear_page(Engine&);
// Draws `lines` anew with the layout rules, without in-text commands.
void redraw_page(Engine&, std::uint32_t colour, std::span<const std::string> lines);
// Draws the page lines as typing left them, at once: each message placed as
// typing placed it, its ruby drawn and its other in-text commands passed
// over without running (a loaded game shows its page so).
void redraw_typed_page(Engine&, std::uint32_t colour, std::span<const std::string> lines);
// The speaker's name on the name plate; colour -1 for white. An empty name
// takes the plate away.
void set_speaker_name(Engine&, std::string_view name, std::int64_t colour = -1);
// Clears the speaker when a new scene starts.
void clear_speaker(Engine&);
// A new text face or size: the glyph atlas is made again (with the bold
// setting), and the page on show and the speaker's name are drawn again in
// it. The glyph cell is the text size + 16.
void change_text_font(Engine&, std::string_view face, int text_size);
// The characters typed a frame, from the settings: the two-way switch when
// the settings screen offers it (2, or 0 with instant text), else the
// slider's value / 52 + 1 below 208 and 0 (whole messages at once) from 208.
// Run by the game-state initialisation and when the settings screen closes.
void apply_text_speed(Engine&);
// In auto mode: the frames to wait after a message of `length` bytes.
void auto_wait(Engine&, int length);

// Backlog lists: the 301st page drops the 50 oldest.
constexpr std::size_t kBacklogLimit = 300;
constexpr std::size_t kBacklogDrop = 50;

}  // namespace quor
