#pragma once
// Reading the input snapshot of a frame and handing every change to its
// handler: files dropped on the window, the window menu, the window size the
// player dragged to, the mouse, its buttons and wheel, and the keys in
// ascending scan-code order. Each handler offers the event to its owners in
// a fixed order (the dialog, the system panel, the overlay screen, the
// scene); a handler that takes the event takes the frame, and the frame step
// then skips the scene's work.
//
// docs/input.md lists the owners that are not wired yet.
#include "core/engine.h"

namespace quor {

// Scan codes the engine reacts to.
enum ScanCode : int {
  kKeyEsc = 1,
  kKeyBackspace = 14,
  kKeyW = 17,
  kKeyR = 19,
  kKeyEnter = 28,
  kKeyLeftCtrl = 29,
  kKeyA = 30,
  kKeyS = 31,
  kKeyL = 38,
  kKeySpace = 57,
  kKeyF12 = 88,
  kKeyRightCtrl = 157,
  kKeyUp = 200,
  kKeyDown = 208,
};

// Reads input for this frame; true when a handler took the frame.
bool read_input(Engine&);

bool on_button_pressed(Engine&, int bits);
bool on_button_released(Engine&, int bits);
void on_mouse_moved(Engine&);
bool on_wheel(Engine&);
bool on_key_pressed(Engine&, int scan_code);
bool on_key_released(Engine&, int scan_code);

// Back to the plain story screen: the overlay screen closed, the choice or
// click map closed, a recollection ended, no wait, and the page ended.
void return_to_story(Engine&);

}  // namespace quor
