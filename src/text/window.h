#pragma once
// The message window: its pictures (frame, name plate, click-wait icon, the
// sixteen quick buttons, the choice frames and the backlog's pictures), its
// geometry from the game configuration, the face beside the text, fading in
// and out, its part of every frame, and the quick-button actions.
//
// Decisions:
// - A frame built from a parts picture that is missing or smaller than 3 x 3
//   pixels stays transparent (pieces of no size would never fill it).
// - The text metrics that the configuration computes from the layer size
//   are left as stored when the cell width or line height is not positive.
// - The panic picture "PANIC.BMP" is a loose file found in the game folder
//   without regard to letter case.
#include <string_view>

#include "text/text_state.h"

namespace quor {

struct Engine;
struct Canvas;


// Quick-button actions.
enum QuickAction : int {
  kActionSkip = 1,
  kActionHide = 2,
  kActionBacklog = 3,
  kActionAuto = 4,
  kActionQuickSave = 5,
  kActionQuickLoad = 6,
  kActionSave = 7,
  kActionLoad = 8,
  kActionSettings = 9,
  kActionReplayVoice = 10,
  kActionExtra = 11,
  kActionQuit = 12,  // 12-15
  kActionPanic = 16,
};

// Loads every picture, lays the window out and starts an empty page.
void init_message_window(Engine&);
// Picks layout A or B and makes the text layer, frame, plate and name image.
void layout_window(Engine&);
// A new width x height memory image built from the 3 x 3 pieces of "win_parts".
int build_frame(Engine&, int width, int height);
// SPECIAL: frame picture "sys_tw2" for a non-zero choice, else "sys_tw".
void set_frame_picture(Engine&, int choice);

// Shows the face set `name` beside the text (empty: hides it); effect < 0
// starts no transition.
void set_face(Engine&, std::string_view name, int effect);
// Hides the face and gives the text its full line width back.
void hide_face(Engine&);

bool window_shown(const Engine&);
// Whether the mouse over quick button n (1-16) counts as hovering it: skip
// over unread text, saving and loading follow their settings and locks.
bool button_available(const Engine&, int n);
bool window_fading(const Engine&);
void start_window_fade_in(Engine&, int style);
void start_window_fade_out(Engine&);
// WIN_OPEN and WIN_CLOSE.
void open_window(Engine&);
void close_window(Engine&);

// Frame and text opacity of this frame, advancing a running fade: 50 a
// frame for a window a message opens, 20 for one the player hides; the frame
// never passes the window opacity setting.
void advance_window_fade(Engine&, int& frame_opacity, int& text_opacity);
// The window's part of the frame: fade, frame, text, face, name plate,
// quick buttons and the click-wait icon.
void draw_window_block(Engine&);
// Remakes the text layer's drawable when the typing changed it.
void refresh_text_layer(Engine&);
void draw_panic_picture(Engine&);
void close_panic_picture(Engine&);

// Button states from skip and auto mode and the mouse.
void update_buttons(Engine&);
// A click on the hovered button: shows it pressed and returns its action
// (core runs it), or 0 when the click is not the buttons'.
int click_button(Engine&);

// The actions of the window itself (core's quick-action dispatch runs them).
void toggle_skip(Engine&);  // by the skip setting and whether the text was read
void toggle_auto(Engine&);
// Hides the window until the next click (only while the story waits).
void hide_window_by_player(Engine&);
// Shows "PANIC.BMP" over everything, silencing the sound; without the
// picture nothing happens.
void show_panic(Engine&);

// After every drawable was lost: the window's drawables from their images.
void rebuild_window_drawables(Engine&);
// Shows the face again by name, without a transition.
void reapply_face(Engine&);
// The window, name plate and face blended onto a thumbnail's canvas.
void blend_window_into(Engine&, Canvas&);

}  // namespace quor
