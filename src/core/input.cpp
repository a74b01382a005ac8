#include "core/input.h"

#include "core/window_menu.h"
#include "kit/sjis.h"

namespace quor {
namespace {

// Scan codes the engine reacts to.
constexpr int kKeyEsc = 1, kKeyEnter = 28, kKeyLeftCtrl = 29, kKeyRightCtrl = 157;

// The user dragged the window frame: offer the way back to the standard size.
void track_window_scale(Engine& e) {
  double scale = kit::window_scale(e.kit);
  if (scale == e.state.window_scale) return;
  if (scale != 1.0 && !e.state.standard_size_menu) {
    kit::menu_add(e.kit, "", kit::sjis("標準サイズ"));
    e.state.standard_size_menu = true;
  }
  e.state.window_scale = scale;
}

bool read_standard_size_menu(Engine& e) {
  if (!kit::menu_was_chosen(e.kit, kit::sjis("標準サイズ"))) return false;
  kit::menu_remove(e.kit, kit::sjis("標準サイズ"));
  e.state.window_scale = 1.0;
  e.state.standard_size_menu = false;
  kit::set_window_scale(e.kit, 1.0);
  return false;
}

bool read_mouse_and_buttons(Engine& e) {
  EngineState& s = e.state;
  int x = 0, y = 0;
  kit::mouse_position(e.kit, x, y);
  s.raw_mouse_x = x;
  s.raw_mouse_y = y;
  if (x - s.screen_offset_x != s.mouse_x || y - s.screen_offset_y != s.mouse_y) {
    s.mouse_x = x - s.screen_offset_x;
    s.mouse_y = y - s.screen_offset_y;
    on_mouse_moved(e);
  }
  int now = kit::mouse_buttons(e.kit);
  int before = s.mouse_buttons;
  s.previous_mouse_buttons = before;
  s.mouse_buttons = now;
  system_variable(e.vars, 53005) = now;
  if (now == before) return false;
  int pressed = (now ^ before) & now;
  if (pressed != 0 && on_button_pressed(e, pressed)) return true;
  int released = (now ^ before) & before;
  return released != 0 && on_button_released(e, released);
}

bool read_keys(Engine& e) {
  EngineState& s = e.state;
  const auto& previous = s.key_buffers[s.key_buffer_index];
  s.key_buffer_index ^= 1;
  auto& current = s.key_buffers[s.key_buffer_index];
  kit::read_keys(e.kit, current.data());
  // Ascending scan: the first handler that takes a change ends the frame's scan.
  for (int code = 0; code < 256; ++code) {
    if (current[code] == previous[code]) continue;
    bool taken = current[code] ? on_key_pressed(e, code) : on_key_released(e, code);
    if (taken) return true;
  }
  return false;
}

}  // namespace

bool read_input(Engine& e) {
  if (!kit::dropped_files(e.kit).empty()) {
    kit::clear_dropped_files(e.kit);
    return true;
  }
  if (!kit::window_active(e.kit)) return false;
  read_standard_size_menu(e);
  track_window_scale(e);
  if (read_mouse_and_buttons(e)) return true;
  e.state.wheel = kit::read_wheel(e.kit);
  if (e.state.wheel != 0 && on_wheel(e)) return true;
  return read_keys(e);
}

bool on_button_pressed(Engine& e, int bits) {
  EngineState& s = e.state;
  if (s.mouse_y < 0) return false;
  s.wait_timer = 0;
  if (s.scene_mode != kSceneStory && s.scene_mode != kSceneStopped) return true;
  if (s.scene_mode == kSceneStory &&
      (s.mouse_x >= s.screen_width || s.mouse_y >= s.screen_height))
    return false;
  if (!(bits & kit::kMouseLeft)) return false;
  switch (s.text_wait) {
    case kWaitNone: return true;
    case kWaitPageClick:
    case kWaitLineClick: s.text_wait = kWaitNone; return true;
    default: return false;
  }
}

bool on_button_released(Engine&, int) { return false; }

void on_mouse_moved(Engine&) {}

bool on_wheel(Engine&) { return false; }

bool on_key_pressed(Engine& e, int code) {
  EngineState& s = e.state;
  if (code == kKeyEsc) return on_button_pressed(e, kit::kMouseRight);
  if (code == kKeyEnter) return on_button_pressed(e, kit::kMouseLeft);
  if (code == kKeyLeftCtrl || code == kKeyRightCtrl) {
    if (s.already_read || setting(e.vars, 65) == 2) s.skip_mode = 1;
    return true;
  }
  return false;
}

bool on_key_released(Engine& e, int code) {
  if (code != kKeyLeftCtrl && code != kKeyRightCtrl) return false;
  e.state.skip_mode = 0;
  return true;
}

}  // namespace quor
