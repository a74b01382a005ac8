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

}  // namespace demo
