#pragma once
// The game configuration file "_CONFIG.QRX": 2048 bytes of fixed fields that
// make one game different from another at start-up (title, registry names,
// screen size, fonts, and the layout of every system screen).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quor {

constexpr int kConfigSize = 2048;
constexpr const char* kConfigFileName = "_CONFIG.QRX";  // found in any letter case

struct Rect16 {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Message-window layout A or B, in file order.
struct WindowLayout {
  int cell_width = 0, line_height = 0, chars_per_line = 0, lines_per_page = 0;
  int frame_width = 0, frame_height = 0, window_x = 0, window_y = 0;
  int layer_width = 0, layer_height = 0, text_x = 0, text_y = 0;
};

struct NamePlate {
  int frame_width = 0, frame_height = 0, x = 0, y = 0;
  int text_width = 0, text_height = 0, text_x = 0, text_y = 0;
};

// Settings-screen region states: 0 absent, 1 present, 2 slider with step buttons.
constexpr int kSettingsRegions = 100;

struct VoiceEntry {
  std::string name_fragment;  // Shift_JIS, at most 4 bytes
};

struct CustomOption {
  int variable_code = 0;  // script operand code that mirrors the option
};

// Where the loose music's loop points (BGM01-BGM32, 16-bit milliseconds,
// little-endian) start in the file.
inline constexpr int kMusicLoopTableOffset = 384;
inline constexpr int kMusicLoopNumbers = 32;

struct GameConfig {
  std::array<std::uint8_t, kConfigSize> raw{};  // the file as read (zeros past its end)
  std::string maker, title, registry_key, registry_section;  // Shift_JIS
  std::array<std::string, 4> default_names;
  std::array<int, 32> music_loop_ms{};
  int screen_width = 640, screen_height = 480;
  int default_face = 0;
  bool prefer_meiryo = false;
  int base_text_size = 0;
  int window_layout_choice = 0;  // 1 layout B, else A
  bool hanging_indent = false;
  bool fit_text_to_layer = false;
  bool no_auto_wait = false;
  WindowLayout layout_a, layout_b;
  int sprite_placement = 0, sprite_height_percent = 0, sprite_baseline = 0;
  int wait_icon_frames = 0, wait_icon_step = 0;
  bool name_only = false;
  NamePlate name_plate;
  int wait_icon_x = 0, wait_icon_y = 0;
  bool absolute_buttons = false;
  std::array<std::array<int, 2>, 16> quick_buttons{};
  std::array<Rect16, kSettingsRegions> settings_regions{};
  std::array<int, kSettingsRegions> settings_region_state{};
  std::array<int, 6> slider_step_buttons{};
  std::array<VoiceEntry, 16> voices;
  std::array<CustomOption, 4> custom_options;
  std::array<int, 14> save_layout{};
  int save_layout_flag = 0;
  std::array<int, 4> save_layout_extra{};
  std::array<int, 8> save_rects{};
  std::array<int, 24> save_rects_more{};
  int window_opacity = 0;
  std::array<int, 5> default_volumes{};
  std::array<int, 6> dialog_offsets{};
  std::array<int, 14> backlog_layout{};
};

// Reads a configuration from what exists of the file: a short file reads as
// if padded with zeros, bytes past 2048 are ignored.
GameConfig parse_game_config(std::span<const std::uint8_t> bytes);

// Reads "_CONFIG.QRX" from `path`; false when the file cannot be opened.
bool load_game_config(const std::string& path, GameConfig& out);

// Screen size rule: code 0-3 picks a standard size, anything else keeps the
// explicit width and height.
void screen_size_for(int code, int explicit_width, int explicit_height, int& width, int& height);

}  // namespace quor
