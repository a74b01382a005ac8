#pragma once
// The one switch between the four ways of showing the game: a window (0),
// full screen at a mode near the game's size (1), full screen at 1280x1024
// (2), and maximised as a borderless window over the desktop (3). It keeps the
// kit's graphics mode, the window style and magnification and the engine's
// display geometry consistent, then rebuilds the menu and the drawables.
#include <vector>

#include "core/engine.h"

namespace quor {

enum WindowMode : int { kModeWindow = 0, kModeFullScreen = 1, kModeFullScreen1280 = 2, kModeMaximised = 3 };

// 0 on success or when nothing had to change; 1 when the mode cannot be set.
int switch_window_mode(Engine&, int mode);

// The full-screen display mode for a screen size, by the preference order:
// the exact size at 32 bits, at 16 bits, the screen width with the smallest
// larger height, the smallest larger mode. False when none qualifies.
bool choose_full_screen_mode(const std::vector<kit::DisplayMode>& modes, int screen_width,
                             int screen_height, kit::DisplayMode& chosen);

// Graphics mode at 32 bits, else at 16 bits; false when both fail.
bool set_graphics_mode_with_fallback(Engine&, int width, int height);

}  // namespace quor
