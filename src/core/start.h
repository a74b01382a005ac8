#pragma once
// The one start-up list: every module registers its script commands and
// sets the services it offers, in the order the modules build on each
// other. Nothing here reads files or opens devices; the start-up stages
// (core/startup.h) do that afterwards.
#include "core/engine.h"

namespace quor {

// Registers core's own commands (GAMEINIT, and the commands of the screens
// still to come) and sets its services.
void start_core(Engine&);

// start_script, start_sound, start_graphics, start_text, start_screens,
// start_core. Returns
// the name of a service slot left unset, or nullptr; a build with
// QUOR_CHECKS aborts there instead, naming the slot.
const char* start_modules(Engine&);

}  // namespace quor
