#pragma once
// What the X server shows: the root window's pixels, read through a
// connection of the test's own (the engine's SDL window is another client).
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace quor::test {

struct ScreenGrab {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row
};

struct PixelBox {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // x2, y2 exclusive; all 0 when nothing matched
  int width() const { return x2 - x1; }
  int height() const { return y2 - y1; }
};

// False when the display cannot be opened or read.
bool grab_screen(ScreenGrab& out);

// The name (UTF-8, _NET_WM_NAME) the X server holds for an SDL window;
// empty when it has none or the display cannot be opened.
std::string window_name(SDL_Window*);

// The smallest box holding every pixel of exactly this colour.
PixelBox box_of_colour(const ScreenGrab&, std::uint32_t rgb);

}  // namespace quor::test
