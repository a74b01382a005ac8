#include "core/gamepad.h"

#include <cstdlib>

#include "core/focus.h"
#include "core/input.h"
#include "screens/panel.h"

namespace quor {
namespace {

bool held(int buttons, int button) { return (buttons & kit::pad_bit(button)) != 0; }

// The D-pad first, else the left stick past the threshold along its larger axis.
int held_direction(Engine& e, int buttons) {
  if (held(buttons, kit::kPadUp)) return kFocusUp;
  if (held(buttons, kit::kPadDown)) return kFocusDown;
  if (held(buttons, kit::kPadLeft)) return kFocusLeft;
  if (held(buttons, kit::kPadRight)) return kFocusRight;
  const int x = kit::pad_axis(e.kit, kit::kPadLeftX), y = kit::pad_axis(e.kit, kit::kPadLeftY);
  if (std::abs(x) >= std::abs(y)) {
    if (x <= -kPadStickThreshold) return kFocusLeft;
    if (x >= kPadStickThreshold) return kFocusRight;
  } else {
    if (y <= -kPadStickThreshold) return kFocusUp;
    if (y >= kPadStickThreshold) return kFocusDown;
  }
  return 0;
}

int held_scroll(Engine& e) {
  const int y = kit::pad_axis(e.kit, kit::kPadRightY);
  if (y <= -kPadStickThreshold) return 1;  // up: away from the player, as the wheel
  if (y >= kPadStickThreshold) return -1;
  return 0;
}

// True when `value` is held and is due: just taken up, or held past its
// next repeat time (which then moves on).
bool due(int value, int& kept, int& repeat_at, int now, int first_delay, int delay) {
  if (value != kept) {
    kept = value;
    repeat_at = now + first_delay;
    return value != 0;
  }
  if (value == 0 || now < repeat_at) return false;
  repeat_at = now + delay;
  return true;
}

// A warp to where the mouse already rests is no move for the mouse reading
// to see; the hover rules run here instead (a panel opened under the mouse).
void hover_in_place(Engine& e) {
  int x = 0, y = 0;
  kit::mouse_position(e.kit, x, y);
  if (x == e.state.raw_mouse_x && y == e.state.raw_mouse_y) on_mouse_moved(e);
}

// Start: the bar of the system panel (save, load, settings, title, quit),
// which a controller cannot reach through the window menu, or closes an
// open panel. Where a right click would not open the pop-up, nothing.
bool start_button(Engine& e) {
  const EngineState& s = e.state;
  if (s.panel_kind != kPanelNone) {
    close_panel(e);
    return true;
  }
  const bool panel_scene = s.scene_mode >= kSceneStory && s.scene_mode <= kSceneViewer;
  if (s.dialog_kind != kDialogNone || !panel_scene || s.overlay != kOverlayNone ||
      s.blocking_visual != kBlockingNone || e.objects.movie_drawable != kit::kNoHandle ||
      system_variable(e.vars, kPlayStateVariable) == kPlayStateOutside)
    return false;
  open_panel(e, kPanelTopBar);
  if (focus_first(e)) hover_in_place(e);
  return true;
}

// The buttons that stand for keys and the panel, on their press (and the
// left shoulder's release).
bool pad_button_changes(Engine& e, int pressed, int released) {
  if (held(pressed, kit::kPadLeftShoulder) && on_key_pressed(e, kKeyLeftCtrl)) return true;
  if (held(released, kit::kPadLeftShoulder) && on_key_released(e, kKeyLeftCtrl)) return true;
  if (held(pressed, kit::kPadRightShoulder) && on_key_pressed(e, kKeyA)) return true;
  if (held(pressed, kit::kPadX) && on_key_pressed(e, kKeySpace)) return true;
  if (held(pressed, kit::kPadStart) && start_button(e)) return true;
  if (held(pressed, kit::kPadBack) && on_key_pressed(e, kKeyF12)) return true;
  return false;
}

}  // namespace

int pad_mouse_buttons(Engine& e) {
  const int buttons = kit::pad_buttons(e.kit);
  return (held(buttons, kit::kPadA) ? kit::kMouseLeft : 0) | (held(buttons, kit::kPadB) ? kit::kMouseRight : 0);
}

bool read_pad(Engine& e) {
  CoreInput& in = e.input;
  const int buttons = kit::pad_buttons(e.kit);
  const int pressed = buttons & ~in.pad_buttons, released = in.pad_buttons & ~buttons;
  in.pad_buttons = buttons;
  const int direction = held_direction(e, buttons), scroll = held_scroll(e);
  // The clock only while something is held: a headless clock creeps with
  // its reads, and a run without a controller must see the reads it always did.
  const int now = direction != 0 || scroll != 0 ? kit::now_ms(e.kit) : 0;
  if (due(direction, in.pad_direction, in.pad_direction_repeat_ms, now, kPadFirstRepeatMs, kPadRepeatMs) &&
      move_focus(e, direction))
    hover_in_place(e);
  if (pad_button_changes(e, pressed, released)) return true;
  if (due(scroll, in.pad_scroll, in.pad_scroll_repeat_ms, now, kPadFirstRepeatMs, kPadScrollRepeatMs)) {
    e.state.wheel = scroll;
    return on_wheel(e);
  }
  return false;
}

}  // namespace quor
