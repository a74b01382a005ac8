#pragma once
// What the system panel's entries, the dialog's answers and the right click
// do. The panel and the dialog (screens/) only show and answer; their
// actions reach the quick-button actions, the display switch, the story
// and the screens above them, so core runs them.
#include "core/engine.h"

namespace quor {

// A press offered to the system panel in the story, choice, click-map and
// viewer scenes: an open panel's entry, or the right-click action when none
// is open. True when the press ends there.
bool press_on_panel(Engine&, int buttons);
// A press while a dialog is open: the dialog answers, the answer is run.
void press_on_dialog(Engine&, int buttons);
// The answer yes to the dialog of `kind`: quit, back to the title, end the
// recollection.
void answer_yes(Engine&, int kind);
// The quit question of the quick buttons and the keys: ending the
// recollection while one is played, else quitting the game.
void ask_to_quit(Engine&);

// EXITGAME, SETNAME and WEB.
void register_system_screen_commands(CommandTable&);

}  // namespace quor
