#pragma once
// The player's entry in the start-up list: sets the services the saves offer
// to the modules below them (the system save of GAMECLR, the automatic save
// of a choice being opened) and registers the save screen's command, LOAD,
// and the settings screen's, CONFIG.

namespace quor {

struct Engine;

void start_player(Engine&);

}  // namespace quor
