#pragma once
// The X desktop's dpi, which SDL 2.26 does not read: its own display dpi
// comes from the monitor's measured size through RandR only, and is missing
// where RandR reports no size (Xvfb).

namespace quor::kit {

struct X11Dpi {
  double chosen = 0;  // the desktop's Xft.dpi; 0 when it set none
  double screen = 0;  // the screen's dpi as the server states it; 0 unknown
};

// Asks the X server named by DISPLAY over a connection of its own (the
// window may not exist yet); all zero when none can be opened.
X11Dpi read_x11_dpi();

}  // namespace quor::kit
