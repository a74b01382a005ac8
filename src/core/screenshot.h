#pragma once
// Screenshots: F12 or the controller's Back button saves the picture the
// player sees as a PNG in a "screenshots" folder beside the save folder,
// named by the local date and time, and a timed notice says so when the
// dialog is free (docs/screenshots.md).
#include <filesystem>
#include <string>

#include "core/engine.h"

namespace quor {

// "2026-12-16_08-46-37.png"; the n-th taken within the same second (n > 1)
// gets "-n" before the extension.
std::string screenshot_name(const kit::LocalTime&, int n);
// "screenshots" beside the save folder; empty while the game has none.
std::filesystem::path screenshot_folder(const Engine&);
// The game screen as last composed: its rectangle of the back buffer (the
// menu bar is never in it), made opaque.
kit::Image screen_picture(const Engine&);
// Writes the picture to the next free name and shows the notice when no
// dialog is open. The path written, or empty when nothing could be (the
// reason is reported).
std::string take_screenshot(Engine&);

}  // namespace quor
