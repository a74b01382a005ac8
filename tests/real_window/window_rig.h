#pragma once
// A game window opened as the engine opens it, on the test's X server: the
// window set-up, the kit, the window menu; and what SDL made of it.
#include <SDL2/SDL.h>

#include <string>

#include "core/engine.h"
#include "kit/kit_internal.h"

namespace quor::test {

struct WindowRig {
  kit::Kit kit;
  Engine e{kit};
  std::string title;  // the game's title, as start-up leaves it
  SDL_Window* window = nullptr;

  // A game screen of this size in the first window start-up makes.
  bool start(int game_width, int game_height);
  bool sized(int width, int height) const;
  kit::WindowLayout layout() const;
};

}  // namespace quor::test
