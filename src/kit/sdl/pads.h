#pragma once
// Game controllers for the SDL backend: opened when SDL reports one added
// (those connected at start-up included), closed when it is removed, and
// their buttons and axes delivered into the kit's input state as one
// controller (a button is down while any controller holds it).
#include <SDL2/SDL.h>

#include <map>
#include <vector>

#include "kit/kit.h"

namespace quor::kit {

class SdlPads {
 public:
  SdlPads() = default;
  SdlPads(const SdlPads&) = delete;
  SdlPads& operator=(const SdlPads&) = delete;
  ~SdlPads();

  // Starts SDL's controller support; false when it cannot start (no
  // controller is then ever reported).
  bool start();
  // The releases held back from the last pump (see `handle`).
  void release_deferred(Kit&);
  // True when the event was a controller's.
  bool handle(Kit&, const SDL_Event&);
  // The window lost the focus: the kit let every button go, and so do we.
  void forget_buttons();

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    int buttons = 0;  // pad_bit bits this controller holds
  };
  void added(Kit&, int device_index);
  void removed(Kit&, SDL_JoystickID id);
  void button(Kit&, SDL_JoystickID id, int sdl_button, bool down);
  int held_by_any() const;

  bool started_ = false;
  std::map<SDL_JoystickID, Pad> pads_;
  int pressed_ = 0, deferred_ = 0;  // within the current pump
};

}  // namespace quor::kit
