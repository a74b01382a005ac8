#pragma once
// The numbered quick-button actions: what the message window's buttons, the
// keys and (later) the system panel end in. Core runs them because they
// reach every module: the window, the sound, and the screens built on top.
#include "core/engine.h"

namespace quor {

// Runs quick-button action `action` (kActionSkip ... kActionPanic) when the
// story or a choice runs without an overlay screen; refreshes the buttons.
void run_quick_action(Engine&, int action);

}  // namespace quor
