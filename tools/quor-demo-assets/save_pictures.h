#pragma once
// The demo game's save and load screen: the screen in its normal, lit and
// hovered looks for each mode, and the slot frames.
#include <vector>

#include "window_pictures.h"

namespace demo {

std::vector<NamedPicture> save_pictures();

}  // namespace demo
