/*
 * Fills the command table and the service slots that the start-up stages and the frame loop rely
 * on. The modules start one after another with core last, and a final check looks for a slot that
 * none of them set.
 */
#include "core/start.h"

#include <string>

#include "core/display_mode.h"
#include "core/frame.h"
#include "core/input.h"
#include "core/main_loop.h"
#include "core/startup.h"
#include "core/system_screens.h"
#include "graphics/graphics_commands.h"
#include "kit/checks.h"
#include "script/commands.h"
#include "player/start_player.h"
#include "screens/start_screens.h"
#include "script/compiled.h"
#include "sound/sound_commands.h"
#include "text/text_module.h"
#include "viewer/start_viewer.h"

namespace quor {
namespace {

// GAMEINIT: the game-state initialisation of a new game.
int game_init(Engine& e, const CommandRecord&) {
  // second_startup_stage calls the same function once after loading the first script; a script
  // that runs GAMEINIT clears the game variables and the backlog again.
  initialise_game_state(e);
  return kStepContinue;
}

}  // namespace

void start_core(Engine& e) {
  set_handler(e.commands, RecordKind::gameinit, game_init);
  register_system_screen_commands(e.commands);
  e.services.inner_frame = inner_frame;
  e.services.rebuild_drawables = rebuild_drawables;
  e.services.return_to_story = return_to_story;
  e.services.switch_window_mode = switch_window_mode;
}

const char* start_modules(Engine& e) {
  start_script(e);
  start_sound(e);
  start_graphics(e);
  start_text(e);
  start_screens(e);
  start_player(e);
  start_viewer(e);
  start_core(e);
  // Has to follow the last module, since a slot counts as missing until its owner has started.
  const char* missing = missing_service(e.services);
  QUOR_CHECK(missing == nullptr, std::string("the service ") + missing + " was not set at start-up");
  return missing;
}

}  // namespace quor
