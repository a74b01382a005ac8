#pragma once
// Reading the input snapshot of a frame and handing every change to its
// handler: button pressed and released, mouse moved, wheel, key pressed and
// released.
#include "core/engine.h"

namespace quor {

// Reads input for this frame; true when a handler took the frame.
bool read_input(Engine&);

bool on_button_pressed(Engine&, int bits);
bool on_button_released(Engine&, int bits);
void on_mouse_moved(Engine&);
bool on_wheel(Engine&);
bool on_key_pressed(Engine&, int scan_code);
bool on_key_released(Engine&, int scan_code);

}  // namespace quor
