#pragma once
// The script commands of the screens still to come: the system panel's
// dialogs, the save and load screen, the settings screen, the viewer, and
// opening an address. Until a screen lands its commands end
// the step exactly as they will then (a yield or a continue), do the part of
// their work that needs no screen, and report once per run that the screen
// is missing, so that a script's pacing never depends on what is built.
// Each screen's commands move to its own module when it lands.
#include "core/engine.h"

namespace quor {

// EXITGAME, SETNAME, LOAD, CONFIG, VIEWER, WEB and GRA_ENTRY.
void register_screens_to_come(CommandTable&);

}  // namespace quor
