#include "core/display_mode.h"

#include <algorithm>
#include <climits>

#include "core/run.h"
#include "core/startup.h"
#include "core/window_menu.h"

namespace quor {
namespace {

constexpr int kMaxListedModes = 1000;

void finish_switch(Engine& e) {
  restore_drawables(e);
  system_variable(e.vars, kRefreshRateVariable) = kit::refresh_rate(e.kit);
}

// Back to the screen size when the display was made larger.
void shrink_display_to_screen(Engine& e) {
  EngineState& s = e.state;
  if (s.display_width != s.screen_width || s.display_height != s.screen_height) {
    set_graphics_mode_with_fallback(e, s.screen_width, s.screen_height);
    s.display_width = s.screen_width;
    s.display_height = s.screen_height;
  }
}

int to_window(Engine& e, int from) {
  EngineState& s = e.state;
  kit::set_window_style(e.kit, kit::WindowStyle::Framed);
  if (from == kModeMaximised) {
    shrink_display_to_screen(e);
    s.screen_offset_x = s.screen_offset_y = 0;
    s.window_scale = fitting_window_scale(e);
    kit::set_window_scale(e.kit, s.window_scale);
  } else {
    if (kit::set_fullscreen(e.kit, false) != 0) {
      set_graphics_mode_with_fallback(e, s.desktop_width, s.desktop_height);
      kit::set_fullscreen(e.kit, false);
      set_graphics_mode_with_fallback(e, s.screen_width, s.screen_height);
    }
    if (s.display_width != s.screen_width || s.display_height != s.screen_height) {
      s.display_width = s.screen_width;
      s.display_height = s.screen_height;
      s.screen_offset_x = s.screen_offset_y = 0;
      set_graphics_mode_with_fallback(e, s.screen_width, s.screen_height);
    }
  }
  build_window_menu(e, true);
  setting(e.vars, kSettingWindowMode) = kModeWindow;
  finish_switch(e);
  return 0;
}

int to_maximised(Engine& e) {
  EngineState& s = e.state;
  int desktop_width = 0, desktop_height = 0;
  kit::desktop_size(e.kit, desktop_width, desktop_height);
  if (desktop_width <= 0 || desktop_height <= 0) return 1;
  // The maximised picture is a window: full screen is left first (and taken
  // up again when the graphics mode cannot be set), else the wider graphics
  // mode would be asked of the monitor and refused.
  bool was_full_screen = e.kit.display.fullscreen;
  if (was_full_screen && kit::set_fullscreen(e.kit, false) != 0) return 1;
  double desktop_aspect = static_cast<double>(desktop_width) / desktop_height;
  double screen_aspect = static_cast<double>(s.screen_width) / s.screen_height;
  int width = s.screen_width, height = s.screen_height, offset_x = 0, offset_y = 0;
  bool fit_height = desktop_aspect >= screen_aspect;
  if (fit_height) {
    width = static_cast<int>(s.screen_width * desktop_aspect / screen_aspect + 1);
    offset_x = std::max(0, (width - s.screen_width) / 2);
  } else {
    height = static_cast<int>(s.screen_height * screen_aspect / desktop_aspect + 1);
    offset_y = std::max(0, (height - s.screen_height) / 2);
  }
  if (!set_graphics_mode_with_fallback(e, width, height)) {
    if (was_full_screen) kit::set_fullscreen(e.kit, true);
    return 1;
  }
  s.display_width = width;
  s.display_height = height;
  s.screen_offset_x = offset_x;
  s.screen_offset_y = offset_y;
  build_window_menu(e, false);
  kit::show_cursor(e.kit, true);
  setting(e.vars, kSettingWindowMode) = kModeMaximised;
  restore_drawables(e);
  s.window_scale = fit_height ? static_cast<double>(desktop_height) / s.screen_height
                              : static_cast<double>(desktop_width) / s.screen_width;
  kit::set_window_scale(e.kit, s.window_scale);
  kit::set_window_position(e.kit, 0, 0);
  kit::set_window_style(e.kit, kit::WindowStyle::Borderless);
  system_variable(e.vars, kRefreshRateVariable) = kit::refresh_rate(e.kit);
  return 0;
}

// A failed full-screen switch ends in an ordinary framed window at the
// screen size. A graphics mode refused while still in full screen is set
// again once windowed.
int fall_back_to_window(Engine& e) {
  EngineState& s = e.state;
  bool sized = kit::set_graphics_mode(e.kit, s.screen_width, s.screen_height, 32) == 0;
  kit::set_fullscreen(e.kit, false);
  if (!sized) kit::set_graphics_mode(e.kit, s.screen_width, s.screen_height, 32);
  kit::set_window_style(e.kit, kit::WindowStyle::Framed);
  s.display_width = s.screen_width;
  s.display_height = s.screen_height;
  s.screen_offset_x = s.screen_offset_y = 0;
  setting(e.vars, kSettingWindowMode) = kModeWindow;
  restore_drawables(e);
  build_window_menu(e, true);
  system_variable(e.vars, kRefreshRateVariable) = kit::refresh_rate(e.kit);
  return 1;
}

int to_full_screen(Engine& e, int mode, int from) {
  EngineState& s = e.state;
  // The mode is chosen before anything changes, so that a display offering
  // none leaves the current mode whole (maximised included).
  kit::DisplayMode chosen{1280, 1024, s.display_depth};
  if (mode == kModeFullScreen &&
      !choose_full_screen_mode(kit::display_modes(e.kit), s.screen_width, s.screen_height, chosen))
    return 1;
  if (from == kModeMaximised) {
    shrink_display_to_screen(e);
    s.screen_offset_x = s.screen_offset_y = 0;
    s.window_scale = standard_window_scale(e);
    kit::set_window_scale(e.kit, s.window_scale);
  }
  s.display_width = chosen.width;
  s.display_height = chosen.height;
  s.display_depth = chosen.bits;  // unchanged for the fixed 1280x1024

  if (kit::set_fullscreen(e.kit, true) == 0) {
    if (!set_graphics_mode_with_fallback(e, s.display_width, s.display_height)) return fall_back_to_window(e);
  } else {
    // The kit goes full screen at the graphics mode's size, and the window's
    // size was not a mode the monitor offers: the graphics mode takes the
    // chosen mode's size first, even on a desktop of that size, where trying
    // the unchanged graphics mode again could only fail again.
    kit::set_fullscreen(e.kit, false);
    if (!set_graphics_mode_with_fallback(e, s.display_width, s.display_height)) return fall_back_to_window(e);
    if (kit::set_fullscreen(e.kit, true) != 0) return fall_back_to_window(e);
  }
  build_window_menu(e, false);
  kit::show_cursor(e.kit, true);
  setting(e.vars, kSettingWindowMode) = mode;
  restore_drawables(e);
  s.screen_offset_x = std::max(0, (s.display_width - s.screen_width) / 2);
  s.screen_offset_y = std::max(0, (s.display_height - s.screen_height) / 2);
  system_variable(e.vars, kRefreshRateVariable) = kit::refresh_rate(e.kit);
  return 0;
}

}  // namespace

bool set_graphics_mode_with_fallback(Engine& e, int width, int height) {
  return kit::set_graphics_mode(e.kit, width, height, 32) == 0 ||
         kit::set_graphics_mode(e.kit, width, height, 16) == 0;
}

bool choose_full_screen_mode(const std::vector<kit::DisplayMode>& modes, int w, int h, kit::DisplayMode& chosen) {
  int count = std::min<int>(static_cast<int>(modes.size()), kMaxListedModes);
  auto first = [&](auto accept) {
    for (int i = 0; i < count; ++i)
      if (accept(modes[i])) return i;
    return -1;
  };
  int found = first([&](const kit::DisplayMode& m) { return m.width == w && m.height == h && m.bits == 32; });
  if (found < 0) found = first([&](const kit::DisplayMode& m) { return m.width == w && m.height == h && m.bits == 16; });
  if (found < 0) {
    int best_height = INT_MAX;
    for (int i = 0; i < count; ++i) {
      const auto& m = modes[i];
      if (m.bits == 32 && m.width == w && m.height >= h && m.height < 2 * w && m.height < best_height)
        best_height = m.height, found = i;
    }
  }
  if (found < 0) {
    int best = INT_MAX;
    for (int i = 0; i < count; ++i) {
      const auto& m = modes[i];
      int excess = (m.width - w) + (m.height - h);
      if (m.bits == 32 && m.width >= w && m.height >= h && excess < 2 * h && excess < best) best = excess, found = i;
    }
  }
  if (found < 0) return false;
  chosen = modes[found];
  return true;
}

int switch_window_mode(Engine& e, int mode) {
  int current = setting(e.vars, kSettingWindowMode);
  if (mode == current) return 0;
  if (mode < kModeWindow || mode > kModeMaximised) return 1;
  int desktop_width = 0, desktop_height = 0;
  kit::desktop_size(e.kit, desktop_width, desktop_height);
  if (desktop_width == e.state.screen_width && desktop_height == e.state.screen_height &&
      (mode == kModeFullScreen || mode == kModeFullScreen1280))
    mode = kModeMaximised;
  if (mode == kModeWindow) return to_window(e, current);
  if (mode == kModeMaximised) return to_maximised(e);
  return to_full_screen(e, mode, current);
}

}  // namespace quor
