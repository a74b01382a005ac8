#pragma once
// The engine window's menu: quit entries, save, load, settings, the standard
// size and maximise.
#include "core/engine.h"

namespace quor {

// Empties the menu; with `windowed` fills it again in its standard order.
void build_window_menu(Engine&, bool windowed);

}  // namespace quor
