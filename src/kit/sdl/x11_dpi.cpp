// Reads the X desktop's dpi over a short connection of the kit's own.
#include "kit/sdl/x11_dpi.h"

#include <X11/Xlib.h>

#include "kit/density.h"

namespace quor::kit {

X11Dpi read_x11_dpi() {
  X11Dpi dpi;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return dpi;
  if (const char* resources = XResourceManagerString(display); resources != nullptr)
    dpi.chosen = xft_dpi(resources);
  int screen = DefaultScreen(display);
  int millimetres = DisplayWidthMM(display, screen);
  if (millimetres > 0) dpi.screen = DisplayWidth(display, screen) * 25.4 / millimetres;
  XCloseDisplay(display);
  return dpi;
}

}  // namespace quor::kit
