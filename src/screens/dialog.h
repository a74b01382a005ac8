#pragma once
// The confirmation dialog: a picture panel in the middle of the screen with
// text lines and a yes and a no button, an OK button, a timed notice, or the
// name entry. It takes every press while it is open; the story does not
// step. The dialog answers; what an answer does (quit, back to the title,
// end a recollection, the save screen's questions) is the caller's
// (core/input.cpp), since it reaches screens above this one.
//
// Pictures: "sys_panel" (the panel, its size W x H), "sys_panel_y1"/"_y2"
// (yes, normal and hovered; their size is every button's), "sys_panel_n1"/
// "_n2" (no), "sys_panel_o1"/"_o2" (OK). A missing picture is not drawn.
#include <string_view>
#include <vector>

namespace quor {

struct Engine;

constexpr int kNameEntryBytes = 8;
constexpr int kNoticeFrames = 32;

// Finishes the message being typed, stops skipping and opens the dialog;
// lines of `text` (Shift_JIS) are split at "\n".
void open_dialog(Engine&, std::string_view text, int kind);
void close_dialog(Engine&);
// Opens a dialog with the engine's own text of its kind: the quit, back to
// the title and end-of-recollection questions, the name entry's question and
// the saved notice.
void ask(Engine&, int kind);

// Every mouse move while the dialog is open.
void hover_dialog(Engine&);
// A press on the open dialog. Returns the kind whose question was answered
// yes (the dialog is closed by then), or 0. A right press is a no.
int press_dialog(Engine&, int buttons);

// Draws the dialog when one is open; a timed notice counts its frames here
// and closes itself, and the name entry follows its text field here.
void draw_dialog(Engine&);
// Makes the dialog's drawables again from its kept images, after every
// drawable was deleted.
void rebuild_dialog_drawables(Engine&);

// The text's lines, split at "\n".
std::vector<std::string_view> dialog_lines(std::string_view text);

// The notice's opacity in its frame `counter` (1, 2 ...): fades in over 8
// frames, stays, fades out, 0 from frame 32.
int notice_opacity(int counter);
// The name check: an empty text is the default first name; a text with a
// half-width character is refused (false). In the Western text mode the
// text is UTF-8 (the name entry's field holds UTF-8 there) and any printable
// characters are a name, cut to kNameEntryBytes bytes on a character boundary.
bool accept_name(Engine&, std::string_view text);

}  // namespace quor
