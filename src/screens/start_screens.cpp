/*
 * Hooks up the staff roll: its ROLLMODE handler, and its line and picture functions as services.
 */
#include "screens/start_screens.h"

#include "core/engine.h"
#include "screens/staff_roll.h"
#include "script/compiled.h"

namespace quor {

void start_screens(Engine& e) {
  set_handler(e.commands, RecordKind::rollmode, rollmode_command);
  e.services.add_roll_line = add_roll_line;
  e.services.set_roll_picture = set_roll_picture;
}

}  // namespace quor
