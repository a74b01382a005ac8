#pragma once
// SDL scan codes to the DirectInput scan codes the engine's key table uses.
#include <SDL2/SDL_scancode.h>

namespace quor::kit {

// The DirectInput scan code of a key, 0 for a key without one.
int direct_input_scan_code(SDL_Scancode);

}  // namespace quor::kit
