#pragma once
// The script commands of the screens still to come: the viewer. Until a screen lands its commands end
// the step exactly as they will then (a yield or a continue) and report
// once per run that the screen
// is missing, so that a script's pacing never depends on what is built.
// Each screen's commands move to its own module when it lands.
#include "core/engine.h"

namespace quor {

// VIEWER and GRA_ENTRY.
void register_screens_to_come(CommandTable&);

}  // namespace quor
