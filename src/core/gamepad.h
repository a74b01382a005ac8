#pragma once
// The game controller, read once a frame with the rest of the input
// (docs/controllers.md has the table):
//   A, B          the left and the right mouse button (added to the mouse's bits)
//   D-pad, left stick   the focus to the next control that way (core/focus.h)
//   left shoulder       skip while held, as Ctrl
//   right shoulder      auto mode on or off, as A on the keyboard
//   X                   hide or show the window, as Space
//   Start               the system panel's bar, or closes an open panel
//   Back                a screenshot, as F12 (core/screenshot.h)
//   right stick         the wheel: up is away from the player (the backlog)
// A held direction or stick repeats after kPadFirstRepeatMs, then every
// kPadRepeatMs.
#include "core/engine.h"

namespace quor {

constexpr int kPadStickThreshold = 16384;  // half-way out
constexpr int kPadFirstRepeatMs = 400, kPadRepeatMs = 120, kPadScrollRepeatMs = 80;

// The mouse-button bits the controller holds (A left, B right).
int pad_mouse_buttons(Engine&);
// The controller's part of a frame's input before the mouse is read: focus
// moves (the warp is read as a mouse move right after), then the buttons
// and the right stick; true when a handler took the frame.
bool read_pad(Engine&);

}  // namespace quor
