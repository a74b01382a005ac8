#pragma once
// The demo game's backlog screen pictures, by graphic name. Sizes and places
// match the backlog layout of games/demo/config.toml.
#include <vector>

#include "window_pictures.h"

namespace demo {

std::vector<NamedPicture> backlog_pictures();

}  // namespace demo
