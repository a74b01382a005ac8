#pragma once
// The demo game's settings screen: the whole screen ("sys_cfg1"), its lit
// version ("sys_cfg2"), the slider knob ("sys_cfg3") and the hover version
// ("sys_cfg4"). The controls stand where the settings regions of
// games/demo/config.toml put them; the two must change together.
#include <vector>

#include "window_pictures.h"

namespace demo {

std::vector<NamedPicture> settings_pictures();

}  // namespace demo
