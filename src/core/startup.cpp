#include "core/startup.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "core/display_mode.h"
#include "core/frame.h"
#include "core/window_menu.h"
#include "graphics/cache.h"
#include "graphics/sets.h"
#include "kit/density.h"
#include "kit/files.h"
#include "kit/font.h"
#include "kit/sjis.h"
#include "player/backlog.h"
#include "player/saves.h"
#include "script/interpreter.h"
#include "text/glyphs.h"
#include "text/typing.h"
#include "text/western_text.h"
#include "text/window.h"
#include "sound/sound.h"
#include "viewer/viewer.h"

namespace quor {
namespace {

constexpr std::string_view kInstallKey = "Software\\Quillhaven";
constexpr std::string_view kInstallSection = "QUOR";

std::string registry_key_path(const GameConfig& config) {
  const std::string& name = config.registry_key.empty() ? config.maker : config.registry_key;
  return "Software\\" + name;
}

std::string registry_section(const GameConfig& config) {
  return config.registry_section.empty() ? config.title : config.registry_section;
}

constexpr int kKeyLeftShift = 42, kKeyRightShift = 54;

bool shift_held(Engine& e) {
  kit::process_messages(e.kit);
  std::uint8_t keys[256];
  kit::read_keys(e.kit, keys);
  return keys[kKeyLeftShift] || keys[kKeyRightShift];
}

// "quor.toml" beside the configuration; its problems are reported and leave
// the defaults (the Japanese mode) in place.
void read_text_language(Engine& e, const std::filesystem::path& folder) {
  const auto path = kit::find_file_any_case(folder.string(), kTextLanguageFileName);
  if (!path) return;
  std::vector<std::string> problems;
  e.language = load_text_language(path->string(), problems);
  for (const std::string& problem : problems)
    kit::report(e.kit.reporter, kit::sjis(path->filename().string() + ": " + problem));
}

}  // namespace

double window_scale_for(int work_area_width, int work_area_height, int screen_width, int screen_height,
                        double density) {
  double scale = density;
  double needed = screen_height * density + kWorkAreaMargin;
  if (work_area_height < needed && needed > 0) scale = density * work_area_height / needed;
  // At density 1 only a game wider than the work area gets here.
  if (screen_width > 0 && work_area_width > 0 && screen_width * scale > work_area_width)
    scale = static_cast<double>(work_area_width) / screen_width;
  return scale;
}

double standard_window_scale(Engine& e) { return kit::density_scale(e.kit); }

double fitting_window_scale(Engine& e) {
  int work_width = 0, work_height = 0;
  kit::work_area_size(e.kit, work_width, work_height);
  return window_scale_for(work_width, work_height, e.state.screen_width, e.state.screen_height,
                          standard_window_scale(e));
}

int first_startup_stage(Engine& e) {
  EngineState& s = e.state;
  e.registry = kit::load_registry(e.options.registry_path.empty() ? kit::default_registry_path()
                                                                  : e.options.registry_path);
  // The game folder given by whoever started the engine wins over the
  // installation folder of the registry.
  std::string install_dir =
      kit::registry_read(e.registry, kInstallKey, kInstallSection, "GAME_SET_DIR", "");
  std::string game_dir = e.options.game_dir.empty() ? kit::sjis_to_utf8(install_dir) : e.options.game_dir;
  if (!game_dir.empty() && ::chdir(game_dir.c_str()) != 0) return 1;
  s.current_dir = std::filesystem::current_path().string();

  // Found as the archives are, without regard to letter case: a game folder
  // copied from another system may hold "_config.qrx".
  const auto config_path = kit::find_file_any_case(s.current_dir, kConfigFileName);
  if (!config_path || !load_game_config(config_path->string(), e.config)) return 1;
  read_text_language(e, config_path->parent_path());
  const GameConfig& c = e.config;
  s.game_title = c.title;
  s.default_names = c.default_names;
  for (int k = 0; k < 4; ++k) s.name_table[k] = c.default_names[k];
  s.screen_width = c.screen_width;
  s.screen_height = c.screen_height;
  s.display_width = c.screen_width;
  s.display_height = c.screen_height;

  std::string key = registry_key_path(c);
  std::string section = registry_section(c);
  for (int k = 0; k < 4; ++k) {
    std::string value = kit::registry_read(e.registry, key, section, "NAME" + std::to_string(k),
                                           c.default_names[k]);
    if (value != c.default_names[k]) {
      s.name_table[k] = value;
      s.names_changed = 1;
    }
  }
  e.atlas.face_name = kit::registry_read(e.registry, key, section, "FONT", "");
  // The configuration and the registry hold Shift_JIS; a Western game's text is UTF-8.
  if (text_is_utf8(e.language)) {
    e.atlas.face_name = kit::sjis_to_utf8(e.atlas.face_name);
    s.game_title = kit::sjis_to_utf8(s.game_title);
    for (int k = 0; k < 4; ++k) {
      s.default_names[k] = kit::sjis_to_utf8(s.default_names[k]);
      s.name_table[k] = kit::sjis_to_utf8(s.name_table[k]);
    }
  }
  setting(e.vars, kSettingWindowOpacity) = c.window_opacity;
  setting(e.vars, kSettingAutoSpeed) = 127;
  setting(e.vars, kSettingTextSpeed) = 100;
  return 0;
}

void choose_text_font(Engine& e, const std::vector<std::string>& font_list) {
  e.atlas.usable_fonts = font_list;
  // The player's face (the registry's) wins over the game's default.
  if (e.atlas.face_name.empty()) e.atlas.face_name = default_text_face(e);
  int size = e.config.base_text_size;
  int step = setting(e.vars, kSettingTextSizeStep);
  if (step == 1) size += 2;
  if (step == 2) size -= 2;
  if (e.atlas.face_name == kit::sjis("メイリオ")) size += 1;
  e.atlas.text_size = size;
  e.atlas.cell_size = size + 16;
}

void set_standard_sprite_positions(VariableBanks& vars, int w) {
  int c = w / 2;
  bool narrow = w == 800;
  int p = narrow ? 150 : 200, q = narrow ? 250 : 320, r = narrow ? 250 : 450, s = narrow ? 100 : 150;
  int t = narrow ? 300 : 500, u = narrow ? 150 : 250;
  const int positions[15] = {c,     c - p, c + p, c - q, c,     c + q, c - r, c - s,
                             c + s, c + r, c - t, c - u, c,     c + u, c + t};
  for (int k = 0; k < 15; ++k) system_variable(vars, kSpritePositions + k) = positions[k];
}

void initialise_game_state(Engine& e) {
  EngineState& s = e.state;
  clear_game_banks(e.vars);
  s.name_table[kSaveTitleEntry].clear();
  system_variable(e.vars, kNamesChangedVariable) = s.names_changed;
  set_standard_sprite_positions(e.vars, s.screen_width);
  system_variable(e.vars, kRefreshRateVariable) = kit::refresh_rate(e.kit);
  for (int k = 0; k < 4; ++k)
    write_variable(e.vars, e.config.custom_options[k].variable_code, setting(e.vars, kSettingCustomOptions + k));
  apply_text_speed(e);
  clear_backlog(e);
}

void setup_window(Engine& e) {
  EngineState& s = e.state;
  kit::set_graphics_mode(e.kit, s.screen_width, s.screen_height, 32);
  kit::set_draw_target(e.kit, kit::kBackBuffer);
  kit::set_resizable(e.kit, true);
  s.window_scale = fitting_window_scale(e);
  kit::set_window_scale(e.kit, s.window_scale);
  kit::set_fullscreen(e.kit, false);
  if (text_is_utf8(e.language)) kit::set_window_caption_utf8(e.kit, s.game_title);
  else kit::set_window_caption(e.kit, s.game_title);
  // The magnification filter: the option, else the registry's value, else
  // smooth; a value that names no filter keeps the smooth one.
  std::string filter_name = e.options.scale_filter;
  if (filter_name.empty())
    filter_name = kit::registry_read(e.registry, kInstallKey, kInstallSection, "SCALE_FILTER", "");
  kit::ScaleFilter filter = kit::ScaleFilter::Linear;
  if (!filter_name.empty() && !kit::parse_scale_filter(filter_name, filter)) filter = kit::ScaleFilter::Linear;
  kit::set_scale_filter(e.kit, filter);
}

void restore_window_mode(Engine& e) {
  // Either Shift held while the engine starts opens it windowed.
  if (shift_held(e)) setting(e.vars, kSettingWindowMode) = kModeWindow;
  // The switch does nothing for the mode already current, hence the reset.
  if (int stored = setting(e.vars, kSettingWindowMode); stored != kModeWindow) {
    setting(e.vars, kSettingWindowMode) = kModeWindow;
    switch_window_mode(e, stored);
  }
}

void fatal_startup_message(Engine& e, std::string_view message) {
  const EngineState& s = e.state;
  kit::set_draw_target(e.kit, kit::kBackBuffer);
  kit::clear_target(e.kit);
  // 24 pixels, made smaller until the box fits the screen: the archive
  // message is 29 characters, wider than a 640-pixel screen at 24.
  constexpr int kMessageSize = 24, kSmallestSize = 10, kBoxMargin = 100;
  int size = kMessageSize;
  kit::set_default_font_size(e.kit, size);
  int w = kit::text_width(e.kit, message);
  while (w + kBoxMargin > s.screen_width && size > kSmallestSize) {
    kit::set_default_font_size(e.kit, --size);
    w = kit::text_width(e.kit, message);
  }
  kit::set_blend(e.kit, kit::Blend::None, 255);
  kit::fill_rect(e.kit, (s.screen_width - w - kBoxMargin) / 2, s.screen_height / 2 - 50,
                 (s.screen_width + w + kBoxMargin) / 2, s.screen_height / 2 + 50, 0x808080);
  kit::draw_text(e.kit, (s.screen_width - w) / 2, s.screen_height / 2 - 10, message, 0xFFFFFF);
  kit::present(e.kit);
  // Wait for a newly pressed key or button; keep presenting so the window
  // stays drawn (and a headless run keeps counting frames).
  std::uint8_t keys[256];
  bool was_down = true;
  while (kit::process_messages(e.kit) == 0) {
    kit::read_keys(e.kit, keys);
    bool down = kit::mouse_buttons(e.kit) != 0 || std::any_of(keys, keys + 256, [](auto k) { return k != 0; });
    if (down && !was_down) break;
    was_down = down;
    kit::present(e.kit);
  }
}

void second_startup_stage(Engine& e) {
  EngineState& s = e.state;
  if (kit::init(e.kit) != 0) {
    s.quit_request = 1;  // nothing can be shown without the kit: end cleanly
    return;
  }
  system_variable(e.vars, kRefreshRateVariable) = kit::refresh_rate(e.kit);

  choose_save_folder(e, e.options.save_dir);
  s.second_data_folder =
      kit::registry_read(e.registry, registry_key_path(e.config), registry_section(e.config), "CDDir", "");

  read_system_save(e);  // the settings come before any screen, the sound and the archives
  restore_window_mode(e);

  s.temp_folder = kit::temp_folder();
  init_sound(e);

  if (open_archives(e.archives, s.current_dir, kit::sjis_to_utf8(s.second_data_folder), e.kit.reporter) !=
      kArchivesOpen) {
    fatal_startup_message(e, kit::sjis("カスタムインストール時はディスクレスでの起動はできません。"));
    s.quit_request = 1;
    return;
  }

  create_script_slots(e);
  const std::string first = e.options.start_script.empty() ? std::string("_start") : e.options.start_script;
  if (load_script(e, first, kStorySlot) != 0) {
    fatal_startup_message(e, kit::sjis("起動に必要なファイルがみつかりません。"));
    s.quit_request = 1;
    return;
  }

  init_message_window(e);  // 14: window pictures and quick buttons
  // 15: font, size, glyph atlas; a translated game offers Latin faces
  choose_text_font(e, western_text(e) ? western_font_list(e) : kit::japanese_font_families(e.kit));
  build_glyph_atlas(e);
  load_graphic(e, "");          // 16: an empty graphic cache,
  rebuild_drawables(e, false);  //     and the video-side images

  s.scene_mode = kSceneStory;
  initialise_game_state(e);
  build_dot_font(e.kit, e.dot_font);
  load_set_lists(e);  // 20: "_sprset" and "_bgset"
  build_gallery_index(e);
  e.vars.random_state = static_cast<std::uint32_t>(std::time(nullptr));
}

}  // namespace quor
