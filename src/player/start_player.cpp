/*
 * Hooks the player's save functions into the engine's services and adds the save and settings
 * screens' commands to its table.
 */
#include "player/start_player.h"

#include "core/engine.h"
#include "player/save_screen.h"
#include "player/saves.h"
#include "player/settings_screen.h"

namespace quor {

void start_player(Engine& e) {
  e.services.write_system_save = write_system_save;
  e.services.auto_save = auto_save;
  register_save_screen_commands(e.commands);
  register_settings_commands(e.commands);
}

}  // namespace quor
