#pragma once
// The seam between the kit and a window system. A backend shows the back
// buffer, pumps events into the kit's input state, keeps time and reports the
// desktop. Two backends exist: SDL (sdl/) and headless (headless/).
#include <cstdint>
#include <string_view>
#include <vector>

#include "kit/kit.h"

namespace quor::kit {

class Platform {
 public:
  virtual ~Platform() = default;
  virtual int open(Kit&) = 0;  // 0 ok, -1 failure
  virtual void close(Kit&) = 0;
  // Pump events into kit.input (and the menu and input fields); -1 when closed.
  virtual int pump(Kit&) = 0;
  // Shows `frame`; `changes` tells what differs from the frame presented
  // before (always `whole` unless `shows_changes_only`).
  virtual void present(Kit&, const Image& frame, const FrameChanges& changes) = 0;
  // True when the backend uploads only what changed and skips a present
  // that changes nothing: the kit then works out the changes for it.
  virtual bool shows_changes_only() const { return false; }
  virtual int now_ms() = 0;
  // Display changes already recorded in kit.display; the backend applies them.
  virtual int apply_display(Kit&) = 0;  // 0 ok, -1 the mode cannot be set
  virtual void set_window_position(Kit&, int x, int y) = 0;
  virtual void set_window_icon(Kit&, const Image& icon) = 0;
  virtual double current_scale(Kit&) = 0;
  virtual std::vector<DisplayMode> display_modes() = 0;
  virtual void desktop_size(int& width, int& height) = 0;
  virtual void work_area_size(int& width, int& height) = 0;
  virtual int refresh_rate() = 0;
  // The display's density factor (kit/density.h); 1 where none is known.
  virtual double density_scale() { return 1.0; }
  // A modal box with an error message (UTF-8) that the player dismisses; it
  // must work before the window opens and after it failed.
  virtual void show_message_box(std::string_view title, std::string_view message) = 0;
  // Opens a path or address (UTF-8) with the desktop's handler; false when
  // none could be started. The headless backend only keeps it.
  virtual bool open_address(std::string_view utf8);
  // The local date and time; the system's unless the backend keeps its own.
  virtual LocalTime local_time();
  // Puts the window system's pointer over a drawing-surface point; the kit
  // has already moved its own. A backend without a pointer does nothing.
  virtual void warp_pointer(Kit&, int /*x*/, int /*y*/) {}
  // True when time is virtual: the kit then mixes sound as this clock moves
  // (see kit/audio.h) rather than opening an output device.
  virtual bool clocked_audio() const { return false; }
};

}  // namespace quor::kit
