// Window geometry: the menu bar sits above the picture area in window pixels;
// the picture is magnified to fit that area with its aspect kept and centred
// (letterboxed). Both backends map the pointer through the same layout.
#include <algorithm>
#include <cmath>

#include "kit/kit_internal.h"

namespace quor::kit {

void requested_window_size(const Kit& kit, int& width, int& height) {
  double scale = kit.display.scale > 0 ? kit.display.scale : 1.0;
  width = std::max(1, static_cast<int>(std::lround(kit.display.width * scale)));
  height = std::max(1, static_cast<int>(std::lround(kit.display.height * scale)));
  height += menu_bar_pixels(kit);
}

double fitted_scale(const Kit& kit, int window_width, int window_height) {
  int bar = menu_bar_pixels(kit);
  double across = static_cast<double>(window_width) / std::max(1, kit.display.width);
  double down = static_cast<double>(std::max(0, window_height - bar)) / std::max(1, kit.display.height);
  return std::max(std::min(across, down), 1e-3);
}

WindowLayout layout_window(const Kit& kit, int window_width, int window_height) {
  WindowLayout layout;
  layout.window_width = window_width;
  layout.window_height = window_height;
  layout.bar = menu_bar_pixels(kit);
  layout.fit = fitted_scale(kit, window_width, window_height);
  // Whole multiples only: the largest that fits, never below the picture's
  // own size unless the window is smaller than that.
  if (kit.display.scale_filter == ScaleFilter::Integer && layout.fit >= 1.0)
    layout.fit = std::floor(layout.fit + 1e-9);
  layout.picture_width = static_cast<int>(std::lround(kit.display.width * layout.fit));
  layout.picture_height = static_cast<int>(std::lround(kit.display.height * layout.fit));
  int area_height = std::max(0, window_height - layout.bar);
  layout.picture_x = (window_width - layout.picture_width) / 2;
  layout.picture_y = layout.bar + (area_height - layout.picture_height) / 2;
  return layout;
}

void window_to_surface(const WindowLayout& layout, int window_x, int window_y, int& x, int& y) {
  x = static_cast<int>(std::floor((window_x - layout.picture_x) / layout.fit));
  y = static_cast<int>(std::floor((window_y - layout.picture_y) / layout.fit));
}

void surface_to_window(const WindowLayout& layout, int x, int y, int& window_x, int& window_y) {
  window_x = layout.picture_x + static_cast<int>(std::floor((x + 0.5) * layout.fit));
  window_y = layout.picture_y + static_cast<int>(std::floor((y + 0.5) * layout.fit));
}

}  // namespace quor::kit
