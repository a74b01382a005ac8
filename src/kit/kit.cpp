// The kit record's life, display settings, the clock, present and the input
// snapshot. Display changes are recorded in kit.display and handed to the
// backend once the kit is initialised; before that they only take effect at
// `init`.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "kit/audio.h"
#include "kit/font_cache.h"
#include "kit/host.h"
#include "kit/kit.h"
#include "kit/kit_internal.h"
#include "kit/sjis.h"
#include "kit/platform.h"

namespace quor::kit {

namespace {

constexpr double kMinScale = 0.05, kMaxScale = 16.0;

// The back buffer at the graphics mode's size; opaque black when it is new.
void size_back_buffer(Kit& kit) {
  Image& buffer = kit.back_buffer;
  if (buffer.width == kit.display.width && buffer.height == kit.display.height &&
      buffer.pixels.size() == static_cast<std::size_t>(buffer.width) * buffer.height) {
    return;
  }
  forget_shown_frame(kit);
  buffer = Image{};
  buffer.width = kit.display.width;
  buffer.height = kit.display.height;
  buffer.has_alpha = false;
  buffer.pixels.assign(static_cast<std::size_t>(buffer.width) * static_cast<std::size_t>(buffer.height),
                       0xFF000000u);
}

bool live(const Kit& kit) { return kit.initialised && kit.platform != nullptr; }

// Pictures of the screen's size and larger (3.6 MB at 1280 x 720) are made
// and freed all the time: a loaded game empties the graphic cache and makes
// the scene again, a transition copies the screen. By default the allocator
// gives each its own fresh mapping and hands it back when freed, so every
// 4 KiB page of every new picture faults on first touch, which costs more
// than drawing the picture. Kept in the heap, freed picture memory is used
// again. Once per process; other C libraries keep their own ways.
void keep_picture_memory() {
#if defined(__GLIBC__)
  [[maybe_unused]] static const bool kept = [] {
    constexpr int kLargestHeapBlock = 32 << 20;  // the C library's own upper bound for the setting
    return mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock) == 1 && mallopt(M_TRIM_THRESHOLD, 2 * kLargestHeapBlock) == 1;
  }();
#endif
}

void apply_quietly(Kit& kit) {
  if (live(kit)) kit.platform->apply_display(kit);
}

// Applies a changed display state, or puts the previous one back when the
// backend cannot show it.
int apply_or_restore(Kit& kit, const DisplayState& previous, Image&& previous_buffer) {
  if (!live(kit) || kit.platform->apply_display(kit) == 0) return 0;
  kit.display = previous;
  kit.back_buffer = std::move(previous_buffer);
  kit.platform->apply_display(kit);
  return -1;
}

}  // namespace

Kit::Kit() : fonts(std::make_unique<FontCache>()), audio(std::make_unique<KitAudio>()) {
  size_back_buffer(*this);
}

Kit::~Kit() { shutdown(*this); }

// ---------------------------------------------------------------------------
// Lifecycle.

int init(Kit& kit) {
  if (kit.initialised) return 0;
  if (!kit.platform) return -1;
  keep_picture_memory();
  size_back_buffer(kit);
  if (kit.platform->open(kit) != 0) return -1;
  kit.initialised = true;
  return 0;
}

void shutdown(Kit& kit) {
  if (!kit.initialised) return;
  if (kit.platform) kit.platform->close(kit);
  kit.initialised = false;
}

// ---------------------------------------------------------------------------
// Display.

// Accepts 16, 24 and 32 bits; the back buffer is always 32-bit.
int set_graphics_mode(Kit& kit, int width, int height, int bits) {
  if (!valid_image_size(width, height)) return -1;
  if (bits != 16 && bits != 24 && bits != 32) return -1;
  forget_shown_frame(kit);
  DisplayState previous = kit.display;
  Image previous_buffer = kit.back_buffer;
  kit.display.width = width;
  kit.display.height = height;
  kit.display.bits = bits;
  size_back_buffer(kit);
  return apply_or_restore(kit, previous, std::move(previous_buffer));
}

int set_fullscreen(Kit& kit, bool fullscreen) {
  if (kit.display.fullscreen == fullscreen) return 0;
  DisplayState previous = kit.display;
  kit.display.fullscreen = fullscreen;
  return apply_or_restore(kit, previous, Image(kit.back_buffer));
}

void set_window_style(Kit& kit, WindowStyle style) {
  kit.display.style = style;
  apply_quietly(kit);
}

void set_window_scale(Kit& kit, double scale) {
  if (!std::isfinite(scale) || scale <= 0) return;
  kit.display.scale = std::clamp(scale, kMinScale, kMaxScale);
  apply_quietly(kit);
}

void set_scale_filter(Kit& kit, ScaleFilter filter) {
  kit.display.scale_filter = filter;
  apply_quietly(kit);
}

bool parse_scale_filter(std::string_view text, ScaleFilter& out) {
  if (text == "linear") out = ScaleFilter::Linear;
  else if (text == "nearest") out = ScaleFilter::Nearest;
  else if (text == "integer") out = ScaleFilter::Integer;
  else return false;
  return true;
}

double window_scale(Kit& kit) {
  return live(kit) ? kit.platform->current_scale(kit) : kit.display.scale;
}

void set_window_position(Kit& kit, int x, int y) {
  if (kit.platform) kit.platform->set_window_position(kit, x, y);
}

void set_resizable(Kit& kit, bool resizable) {
  kit.display.resizable = resizable;
  apply_quietly(kit);
}

void set_window_caption(Kit& kit, std::string_view sjis_caption) {
  set_window_caption_utf8(kit, sjis_to_utf8(sjis_caption));
}

void set_window_caption_utf8(Kit& kit, std::string_view utf8_caption) {
  kit.display.caption = std::string(utf8_caption);
  apply_quietly(kit);
}

void set_window_icon(Kit& kit, const Image& icon) {
  if (kit.platform) kit.platform->set_window_icon(kit, icon);
}

void show_fatal_error(Kit& kit, std::string_view title_utf8, std::string_view message_utf8) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(title_utf8.size()), title_utf8.data(),
               static_cast<int>(message_utf8.size()), message_utf8.data());
  if (kit.platform) kit.platform->show_message_box(title_utf8, message_utf8);
}

bool Platform::open_address(std::string_view utf8) { return open_with_desktop(utf8); }

LocalTime Platform::local_time() { return system_local_time(); }

LocalTime system_local_time() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  if (localtime_r(&now, &parts) == nullptr) return {};
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

LocalTime add_seconds(const LocalTime& base, long long seconds) {
  // The calendar of UTC, where no day is longer or shorter than another.
  std::tm parts{};
  parts.tm_year = base.year - 1900;
  parts.tm_mon = base.month - 1;
  parts.tm_mday = base.day;
  parts.tm_hour = base.hour;
  parts.tm_min = base.minute;
  parts.tm_sec = base.second;
  const std::time_t moved = timegm(&parts) + static_cast<std::time_t>(seconds);
  std::tm out{};
  if (gmtime_r(&moved, &out) == nullptr) return base;
  return {out.tm_year + 1900, out.tm_mon + 1, out.tm_mday, out.tm_hour, out.tm_min, out.tm_sec};
}

LocalTime local_time(Kit& kit) { return kit.platform ? kit.platform->local_time() : system_local_time(); }

bool open_address(Kit& kit, std::string_view utf8) {
  return kit.platform ? kit.platform->open_address(utf8) : open_with_desktop(utf8);
}

void show_cursor(Kit& kit, bool visible) {
  kit.display.cursor_visible = visible;
  apply_quietly(kit);
}

std::vector<DisplayMode> display_modes(Kit& kit) {
  return kit.platform ? kit.platform->display_modes() : std::vector<DisplayMode>{};
}

void desktop_size(Kit& kit, int& width, int& height) {
  width = height = 0;
  if (kit.platform) kit.platform->desktop_size(width, height);
}

void work_area_size(Kit& kit, int& width, int& height) {
  width = height = 0;
  if (kit.platform) kit.platform->work_area_size(width, height);
}

int refresh_rate(Kit& kit) { return kit.platform ? kit.platform->refresh_rate() : 0; }

// ---------------------------------------------------------------------------
// Events, time, present.

int process_messages(Kit& kit) { return live(kit) ? kit.platform->pump(kit) : -1; }

int now_ms(Kit& kit) { return kit.platform ? kit.platform->now_ms() : 0; }

void present(Kit& kit) {
  const bool reused = finish_frame(kit);
  size_back_buffer(kit);
  if (kit.on_present) kit.on_present(kit.back_buffer);
  if (!live(kit)) return;
  FrameChanges changes;
  // A reused frame is the one handed over last time: nothing changed.
  if (kit.platform->shows_changes_only())
    changes = reused ? FrameChanges{false, {}} : take_frame_changes(kit.shown, kit.back_buffer);
  kit.platform->present(kit, kit.back_buffer, changes);
}

// ---------------------------------------------------------------------------
// Input snapshot.

void mouse_position(Kit& kit, int& x, int& y) {
  x = kit.input.mouse_x;
  y = kit.input.mouse_y;
}

int mouse_buttons(Kit& kit) { return kit.input.buttons; }

int read_wheel(Kit& kit) {
  int wheel = kit.input.wheel;
  kit.input.wheel = 0;
  return wheel;
}

void read_keys(Kit& kit, std::uint8_t out[256]) {
  std::copy(std::begin(kit.input.keys), std::end(kit.input.keys), out);
}

const std::vector<std::string>& dropped_files(Kit& kit) { return kit.input.dropped_files; }

void clear_dropped_files(Kit& kit) { kit.input.dropped_files.clear(); }

bool window_active(Kit& kit) { return kit.input.window_active; }

int pad_buttons(Kit& kit) { return kit.input.pad_buttons; }

int pad_axis(Kit& kit, int axis) {
  if (axis < 0 || axis >= kPadAxes) return 0;
  return kit.input.pad_axes[static_cast<std::size_t>(axis)];
}

void warp_mouse(Kit& kit, int x, int y) {
  kit.input.mouse_x = x;
  kit.input.mouse_y = y;
  if (live(kit)) kit.platform->warp_pointer(kit, x, y);
}

}  // namespace quor::kit
