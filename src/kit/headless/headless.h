#pragma once
// The headless backend: a virtual display with no window, a virtual clock and
// input read from a script of events, so that tests and batch runs are
// repeatable frame by frame.
//
// Frames count presents. Events of frame N are applied by the first pump
// (process_messages) after the N-th present; frame 0 is before the first
// present. The clock starts at 0; each present moves it to the previous
// present's time + ms_per_frame unless it is already past that, and every
// 64th clock read within a frame adds 1 ms, so a loop that polls the clock
// without presenting still sees time pass.
//
// Sound is mixed by this clock: each present mixes up to the new time (see
// kit/audio.h), so sounds last the same frames on every run.
//
// Display values (desktop, work area, modes, refresh rate, dpi) come from the
// options. Any graphics mode can be set in a window; full screen is refused
// (-1) when the graphics mode's size and depth are not in the mode list, and
// always with `fail_fullscreen`, so that the engine's fallbacks can be run.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit.h"
#include "kit/platform.h"

namespace quor::kit {

struct HeadlessOptions {
  int ms_per_frame = 16;
  int desktop_width = 1920, desktop_height = 1080;
  int work_area_width = 1920, work_area_height = 1040;
  int refresh_rate = 60;
  // The dpi the display reports (0: none), turned into the density factor
  // by the same rule as a real display's; the environment is not read.
  double dpi = 0;
  std::vector<DisplayMode> modes;  // empty = a typical list
  bool fail_fullscreen = false;    // every switch to full screen fails
  int frame_limit = -1;            // pump returns -1 once this many frames were presented
  bool capture_audio = false;      // keep what the kit mixes (see captured_audio)
  // The local date and time at clock 0, which then runs on with the virtual
  // clock; unset, the system's local time.
  bool fixed_date = false;
  LocalTime date;
};

std::unique_ptr<Platform> make_headless_platform(const HeadlessOptions& options = {});

// One scripted input event. Positions are drawing-surface coordinates.
struct InputEvent {
  int frame = 0;
  enum class Kind {
    Move, Press, Release, Click, Key, KeyDown, KeyUp, Wheel, Drop, Close, Text,
    Pad, PadDown, PadUp, PadAxis
  } kind = Kind::Move;
  int x = 0, y = 0;
  int value = 0;     // button bit, scan code, wheel steps, PadButton or PadAxis
  std::string text;  // path or UTF-8 text
  int amount = 0;    // a controller axis' position
};

// The event file, one event a line:
//   FRAME move X Y            FRAME click X Y   (move and press; release on the next frame)
//   FRAME press left|right|middle              FRAME release left|right|middle
//   FRAME key SCANCODE        (down for one frame)
//   FRAME keydown SCANCODE    FRAME keyup SCANCODE
//   FRAME wheel N             (+ away from the player, - toward)
//   FRAME drop PATH           FRAME close
//   FRAME text UTF8...        (typed into the active input field)
//   FRAME pad BUTTON          (a controller button down for one frame)
//   FRAME paddown BUTTON      FRAME padup BUTTON
//   FRAME padaxis AXIS VALUE  (sticks -32768..32767, left and up negative; triggers 0..32767)
// BUTTON: a b x y back guide start leftstick rightstick leftshoulder
// rightshoulder dpup dpdown dpleft dpright; AXIS: leftx lefty rightx righty
// lefttrigger righttrigger. A controller counts as connected from the first
// controller event on.
// Blank lines and lines starting with # are ignored. On an error `error`
// names the line and nothing is added to `out`.
bool parse_events(std::string_view text, std::vector<InputEvent>& out, std::string& error);

// The display options of a headless run as text (a command line's).
// "WxH": decimal sides of 1 to 16384, nothing else.
bool parse_display_size(std::string_view text, int& width, int& height, std::string& error);
// "WxHxBPP,..." with sides as above and BPP 16 or 32; at least one mode.
// On an error `error` names the faulty item and `out` is left alone.
bool parse_display_modes(std::string_view text, std::vector<DisplayMode>& out, std::string& error);

// "YYYY-MM-DDTHH:MM:SS", a real calendar moment of the years 1970-9999.
bool parse_local_time(std::string_view text, LocalTime& out, std::string& error);

// Adds events to a headless kit's script (no-op on another backend).
void queue_events(Kit&, std::vector<InputEvent> events);
// Frames presented so far on a headless kit; 0 on another backend.
int presented_frames(Kit&);
// The message boxes a headless kit was asked to show, oldest first; empty on
// another backend.
struct ShownMessageBox {
  std::string title, message;  // UTF-8
};
const std::vector<ShownMessageBox>& shown_message_boxes(Kit&);
// The paths and addresses (UTF-8) the engine asked a headless kit to open,
// oldest first; nothing is started. Empty on another backend.
const std::vector<std::string>& opened_addresses(Kit&);
// What the kit mixed so far (interleaved stereo at the mixer's rate) when
// the options asked to capture it; empty otherwise and on another backend.
const std::vector<std::int16_t>& captured_audio(Kit&);

}  // namespace quor::kit
