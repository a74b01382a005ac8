#pragma once
// The script commands of the scene layers, transitions and effects, sprite
// moves, scroll, objects and movies. Each handler reads its compiled record
// and calls the graphics operation that carries the effect.
#include "script/commands.h"

namespace quor {

// Registers the graphics commands.
void start_graphics(Engine&);

}  // namespace quor
