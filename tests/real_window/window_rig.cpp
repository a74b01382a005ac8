/*
 * Opens a game window through the engine's own start-up calls, then finds the SDL window that
 * resulted so that its size and layout can be queried.
 */
#include "real_window/window_rig.h"

#include "core/startup.h"
#include "core/window_menu.h"
#include "kit/backend.h"

namespace quor::test {

bool WindowRig::start(int game_width, int game_height) {
  kit.platform = kit::make_sdl_platform();
  e.state.screen_width = e.state.display_width = game_width;
  e.state.screen_height = e.state.display_height = game_height;
  kit::desktop_size(kit, e.state.desktop_width, e.state.desktop_height);
  e.state.game_title = title;
  setup_window(e);
  if (kit::init(kit) != 0) return false;
  build_window_menu(e, true);
  // The window may not have the keyboard focus yet, so SDL's window ids 1 to 99 are tried as a
  // fallback.
  window = SDL_GetKeyboardFocus();
  for (Uint32 id = 1; window == nullptr && id < 100; ++id) window = SDL_GetWindowFromID(id);
  return window != nullptr;
}

bool WindowRig::sized(int width, int height) const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  return w == width && h == height;
}

kit::WindowLayout WindowRig::layout() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  return kit::layout_window(kit, w, h);
}

}  // namespace quor::test
