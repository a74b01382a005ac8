#pragma once
// The backlog: past pages read again, in one of two views.
//
// The in-window backlog (overlay 3, setting G56 = 0) shows one past page at a
// time in the message window, in yellow, over the scene that was on screen
// when the page was read, and plays the page's voice. The wheel away from the
// player (or a step back) goes to older pages; toward the player, or a left
// click, to newer ones; past the newest, or with a right click, the present
// comes back: its page, scene, face, speaker and window.
//
// The backlog screen (overlay 2, G56 = 1, and always from the backlog quick
// button) lists the whole history cut into display lines, each page under a
// header with its speaker and a voice button, with a scroll bar whose
// buttons scroll a line a frame while held. Its look is nine pictures and
// the backlog layout block of the game configuration:
//   "sys_bl_base"                 the screen, loaded when it first opens
//   "sys_bl_bar", "sys_bl_cur"    the scroll bar and its thumb
//   "sys_bl_up1" / "sys_bl_up2"   the up button, and under the mouse
//   "sys_bl_down1" / "sys_bl_down2"
//   "sys_bl_vr1" / "sys_bl_vr2"   a voice button, and under the mouse
// (the eight small ones are the message window's, loaded at start-up).
//
// While either view is open the story does not advance; returning to the
// story closes it. docs/backlog.md says where every number comes from.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "player/backlog_state.h"
#include "resources/config.h"

namespace quor {

struct Engine;

// The layout block, by name. Offsets are screen pixels; the track and the
// buttons are placed relative to the scroll bar.
struct BacklogLayout {
  int bar_x = 0, bar_y = 0;
  int track_top = 0, track_bottom = 0;  // below the bar's y
  int thumb_x = 0;                      // right of the bar's x
  int up_y = 0, down_y = 0;             // below the bar's y
  int buttons_x = 0;                    // right of the bar's x, both buttons
  int text_width = 0, text_height = 0;
  int text_x = 0, text_y = 0;
  int line_height = 0;
  int voice_x = 0;  // the voice buttons' x on the screen
};

BacklogLayout backlog_layout(const GameConfig&);
constexpr int kVoiceButtonWidth = 300;  // a voice button's hit area, whatever its picture
// (text height - 20) / line height, at most 20; 0 for a layout without lines.
int visible_lines(const BacklogLayout&);

// The backlog screen's display lines of a history into `out`, oldest page
// first: each page's header (when it has a speaker or a voice), its text
// cut to `chars_per_line` full-width characters, and an empty separator
// line. What `out` held is replaced; its memory is used again.
void backlog_display_lines(const BacklogLists&, int chars_per_line, std::vector<BacklogLine>& out);

// How a Western line is measured: the pen's move for `cp` after `previous`
// (0 at a line's start), kerning included.
using WesternAdvance = std::function<int(std::uint32_t previous, std::uint32_t cp)>;
// The same lines for a Western game's UTF-8 history, each page's text cut
// by width (see cut_western_page_text).
void western_backlog_display_lines(const BacklogLists&, int width, bool by_words, const WesternAdvance&,
                                   std::vector<BacklogLine>& out);
// A Western page's text cut into display lines at most `width` pixels wide
// as the message window lays it out: by words, a line breaks at the space
// before the word that does not fit, a word longer than a line (and, by
// characters, any line) breaks before the character that does not fit, a
// CJK character is a word of its own; spaces at a line's end or start are
// dropped; a "\n" ends a line. A line holds at least one character.
void cut_western_page_text(std::string_view utf8, int width, bool by_words, const WesternAdvance&,
                           std::vector<std::string>& out);
// A page's text cut into display lines of at most 2c - 2 bytes, a
// double-byte character never split, a "\n" ending a line. No line starts
// with a line-start prohibited character: a comma or full stop hangs in the
// spare cell at the end of the line before; any other (or a mark followed
// by another) takes the characters before it down with it.
void cut_page_text(std::string_view text, int chars_per_line, std::vector<std::string>& out);
// The text as the reader sees it: the in-text commands in square brackets
// (ruby, voices, waits ...) taken out. Shift_JIS, or UTF-8 when `utf8`.
std::string without_text_commands(std::string_view text, bool utf8 = false);

// The wheel away from the player, or the Up key: the view setting G56 picks.
void open_backlog(Engine&);
// Closes whichever view is open.
void close_backlog(Engine&);
// Empties the page lines and the history.
void clear_backlog(Engine&);

// The in-window backlog.
void open_window_backlog(Engine&);
void close_window_backlog(Engine&);
// `movement` > 0 away from the player: an older page; < 0: a newer one, or the present.
void wheel_window_backlog(Engine&, int movement);
// Left: a newer page (as the wheel toward the player); right: the present.
void click_window_backlog(Engine&, int buttons);

// The backlog screen.
void open_backlog_screen(Engine&);
void close_backlog_screen(Engine&);
void wheel_backlog_screen(Engine&, int movement);
// Every mouse move while it is open.
void hover_backlog_screen(Engine&);
// Its work of every frame: a held scroll button scrolls a line.
void backlog_screen_frame(Engine&);
// Right: closes it; left on a voice button: plays that voice.
void click_backlog_screen(Engine&, int buttons);
void draw_backlog_screen(Engine&);
// Makes its drawables again after every drawable was lost.
void rebuild_backlog_drawables(Engine&);

}  // namespace quor
