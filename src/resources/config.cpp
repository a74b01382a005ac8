/*
 * Turns the fixed-size binary game configuration into a GameConfig. load_game_config reads the
 * file's bytes and hands them to parse_game_config, which keeps a raw copy in the result and
 * decodes each field from that copy at a fixed byte offset. The settings-screen regions are
 * scattered over several tables, so they go through an offset function and then get a state each.
 * Numbers are taken as stored, without range checks.
 */
#include "resources/config.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "kit/bytes.h"

namespace quor {
namespace {

using Raw = std::array<std::uint8_t, kConfigSize>;

int u8(const Raw& raw, int offset) { return raw[offset]; }
int i16(const Raw& raw, int offset) { return kit::read_i16(raw, static_cast<std::size_t>(offset)); }
int u16(const Raw& raw, int offset) { return kit::read_u16(raw, static_cast<std::size_t>(offset)); }

// A NUL-terminated string inside a field of `size` bytes (no terminator needed
// when the text fills the field).
std::string text(const Raw& raw, int offset, int size) {
  // strnlen stops at the field's end, so a full field does not run on into the next one.
  const auto* begin = reinterpret_cast<const char*>(raw.data() + offset);
  return std::string(begin, strnlen(begin, static_cast<std::size_t>(size)));
}

// The destination's length decides how much is read: N values take 2 * N bytes, so resizing an
// array in GameConfig changes which part of the file it covers.
template <std::size_t N>
void i16_array(const Raw& raw, int offset, std::array<int, N>& out) {
  for (std::size_t i = 0; i < N; ++i) out[i] = i16(raw, offset + static_cast<int>(2 * i));
}

// Twelve 16-bit values, 24 bytes, handed over by position: the order in the file must match the
// order WindowLayout takes them in.
WindowLayout layout_at(const Raw& raw, int offset) {
  std::array<int, 12> v{};
  i16_array(raw, offset, v);
  return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]};
}

Rect16 rect_at(const Raw& raw, int offset) {
  return {i16(raw, offset), i16(raw, offset + 2), i16(raw, offset + 4), i16(raw, offset + 6)};
}

// File offset of settings-screen region r (0-81); -1 for the unused numbers.
int settings_region_offset(int r) {
  // Each rectangle takes 8 bytes, but some tables interleave them with other data. Regions 32-47
  // follow a 4-byte voice name fragment in 12-byte records; regions 48-63 sit four to a 34-byte
  // record after a 2-byte variable code. Region 53 is therefore record 1, rectangle 1: 1218 + 34 +
  // 8 = 1260.
  if (r < 32) return 760 + 8 * r;
  if (r < 48) return 1028 + 12 * (r - 32);
  if (r < 64) return 1218 + 34 * ((r - 48) / 4) + 8 * ((r - 48) % 4);
  if (r < 71) return 1408 + 8 * (r - 64);
  // 71 and 72 lie outside the tables and must be tested before the range below, which would
  // otherwise claim them.
  if (r == 71) return 1016;
  if (r == 72) return 736;
  if (r < 82) return 1600 + 8 * (r - 73);
  return -1;
}

void read_settings_regions(const Raw& raw, GameConfig& c) {
  c.settings_region_state.fill(0);
  for (int r = 0; r < kSettingsRegions; ++r) {
    int offset = settings_region_offset(r);
    // A number without an offset keeps state 0 and its rectangle is left alone.
    if (offset < 0) continue;
    Rect16 rect = rect_at(raw, offset);
    c.settings_regions[r] = rect;
    // All four coordinates must be positive, so a rectangle that starts at x or y 0 counts as
    // absent. Regions 71 and 72 get state 1 whatever their rectangle holds.
    bool present = rect.x1 > 0 && rect.y1 > 0 && rect.x2 > 0 && rect.y2 > 0;
    c.settings_region_state[r] = (present || r == 71 || r == 72) ? 1 : 0;
  }
  i16_array(raw, 1672, c.slider_step_buttons);
  // With step buttons (a non-zero button width) the volume sliders always get
  // them, the other sliders only when present.
  if (c.slider_step_buttons[4] != 0) {
    // Runs after the loop because it overrides the states set there: 23-27 become 2 even if
    // absent, while 29 and 81 stay 0 when absent. 71 is already 1, so it becomes 2 as well.
    for (int r = 23; r <= 27; ++r) c.settings_region_state[r] = 2;
    for (int r : {29, 71, 81})
      if (c.settings_region_state[r] != 0) c.settings_region_state[r] = 2;
  }
}

}  // namespace

void screen_size_for(int code, int explicit_width, int explicit_height, int& width, int& height) {
  static constexpr int sizes[4][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}};
  // Codes 0-3 pick a fixed size and ignore the explicit one: code 2 gives 1024 x 768. Another code
  // takes the explicit width and height unchanged.
  if (code >= 0 && code <= 3) {
    width = sizes[code][0];
    height = sizes[code][1];
  } else {
    width = explicit_width;
    height = explicit_height;
  }
}

GameConfig parse_game_config(std::span<const std::uint8_t> bytes) {
  GameConfig c;
  // Bytes beyond kConfigSize are ignored; after a shorter input the rest of raw keeps its initial
  // contents.
  std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), kConfigSize), c.raw.begin());
  const Raw& raw = c.raw;

  c.maker = text(raw, 0, 64);
  c.title = text(raw, 64, 64);
  c.registry_key = text(raw, 128, 32);
  c.registry_section = text(raw, 160, 32);
  for (int k = 0; k < 4; ++k) c.default_names[k] = text(raw, 192 + 16 * k, 16);
  for (int k = 0; k < kMusicLoopNumbers; ++k) c.music_loop_ms[k] = u16(raw, kMusicLoopTableOffset + 2 * k);

  screen_size_for(u8(raw, 520), i16(raw, 512), i16(raw, 514), c.screen_width, c.screen_height);
  c.default_face = u8(raw, 516);
  c.prefer_meiryo = u8(raw, 517) != 0;
  c.base_text_size = u8(raw, 518);
  c.window_layout_choice = u8(raw, 519);
  c.hanging_indent = u8(raw, 522) != 0;
  c.fit_text_to_layer = u8(raw, 523) != 0;
  c.no_auto_wait = u8(raw, 524) != 0;
  c.layout_a = layout_at(raw, 528);
  c.sprite_placement = u8(raw, 552);
  c.sprite_height_percent = u8(raw, 553);
  c.sprite_baseline = u8(raw, 554);
  c.layout_b = layout_at(raw, 560);
  c.wait_icon_frames = u8(raw, 589);
  c.wait_icon_step = u8(raw, 590);
  c.name_only = u8(raw, 591) != 0;
  std::array<int, 8> plate{};
  i16_array(raw, 592, plate);
  c.name_plate = {plate[0], plate[1], plate[2], plate[3], plate[4], plate[5], plate[6], plate[7]};
  c.wait_icon_x = i16(raw, 616);
  c.wait_icon_y = i16(raw, 618);
  c.absolute_buttons = u8(raw, 623) != 0;
  // Each button is an x, y pair of 4 bytes, so button 1 is read from 628 and 630.
  for (int k = 0; k < 16; ++k) c.quick_buttons[k] = {i16(raw, 624 + 4 * k), i16(raw, 626 + 4 * k)};

  read_settings_regions(raw, c);
  for (int k = 0; k < 16; ++k) c.voices[k].name_fragment = text(raw, 1024 + 12 * k, 4);
  // Variable codes reach 55099, beyond a signed 16-bit value.
  for (int k = 0; k < 4; ++k) c.custom_options[k].variable_code = u16(raw, 1216 + 34 * k);

  i16_array(raw, 1472, c.save_layout);
  c.save_layout_flag = u8(raw, 1500);
  i16_array(raw, 1504, c.save_layout_extra);
  i16_array(raw, 1512, c.save_rects);
  c.window_opacity = u8(raw, 1544);
  for (int k = 0; k < 5; ++k) c.default_volumes[k] = u8(raw, 1545 + k);
  i16_array(raw, 1552, c.dialog_offsets);
  i16_array(raw, 1696, c.save_rects_more);
  i16_array(raw, 1792, c.backlog_layout);
  return c;
}

bool load_game_config(const std::string& path, GameConfig& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<std::uint8_t> bytes(kConfigSize);
  in.read(reinterpret_cast<char*>(bytes.data()), kConfigSize);
  // Cuts the buffer to what was really read. A short or empty file still loads and returns true;
  // only a file that cannot be opened gives false and leaves `out` untouched.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  out = parse_game_config(bytes);
  return true;
}

}  // namespace quor
