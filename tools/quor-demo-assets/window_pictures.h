#pragma once
// The demo game's system pictures (message window, buttons, choice frames,
// click map, title, panic screen), by graphic name.
#include <functional>
#include <string>
#include <vector>

#include "painter.h"

namespace demo {

struct NamedPicture {
  std::string name;
  std::function<quor::kit::Image()> draw;
};

std::vector<NamedPicture> window_pictures();

// Glass over the whole picture with rounded corners of `radius`: the colour
// runs from `top` to `bottom`, and a thin `line` follows the edge inside.
void window_panel(quor::kit::Image&, Rgba top, Rgba bottom, Rgba line, double radius);
// A four-pointed star of radius `r` centred at (cx, cy).
void star(quor::kit::Image&, double cx, double cy, double r, Rgba colour);

}  // namespace demo
