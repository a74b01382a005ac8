#pragma once
// Guidance for game authors writing the configuration: a complete, commented
// description to start from (`quor-config init`), and the warnings of a
// configuration that builds but makes an unusable game (`quor-config build`).
// The engine itself reads every configuration as it is: nothing here changes
// what a game does.
#include <string>
#include <vector>

#include "resources/config.h"

namespace quor {

// Every field of the TOML form of the configuration (config_text.h), each
// with its meaning, unit and a typical value: a 1280 x 720 game whose text,
// window, menus and sound work. Builds without warnings.
std::string config_init_text();

// Values that make the game unusable, and fields that contradict each other,
// one message a finding (UTF-8, naming the TOML keys). Empty when none.
std::vector<std::string> config_warnings(const GameConfig& config);

}  // namespace quor
