// Saved games and the system save: the engine's state into the records of
// save_format.h and back. A slot is read whole and checked before anything
// of the running game changes; only a sound file is then applied, step by
// step as a fresh scene would be set up.
#include "player/saves.h"

#include <algorithm>
#include <filesystem>

#include "core/engine.h"
#include "graphics/cache.h"
#include "graphics/layers.h"
#include "graphics/objects.h"
#include "graphics/transition.h"
#include "kit/bytes.h"
#include "kit/files.h"
#include "player/save_format.h"
#include "player/saves_internal.h"
#include "script/interpreter.h"
#include "sound/sound.h"
#include "state/menu_items.h"
#include "text/text_module.h"
#include "text/typing.h"
#include "text/window.h"

namespace quor {
namespace {

constexpr int kLoadTransition = 15;
constexpr int kDefaultAutoSpeed = 127, kDefaultTextSpeed = 100;
constexpr int kSlotsPerRotation = 10;

SystemMarks marks_of(Engine& e) {
  return {e.vars.read_marks, e.vars.gallery_marks, e.saves.reserve_flags, e.vars.e, e.vars.g};
}

bool playing(const Engine& e) { return system_variable(e.vars, kPlayStateVariable) == kPlayStatePlaying; }

// With `folder_sync` Later, the slot written next syncs the folder for both.
bool write_system_file(Engine& e, kit::FolderSync folder_sync = kit::FolderSync::Now) {
  if (e.saves.folder.empty()) return false;
  const std::string path = slot_path(e, 0);
  // A file larger than a system save is not merged with; it is replaced.
  const auto old = kit::read_file(path, kSystemSaveSize);
  const std::vector<std::uint8_t> bytes =
      build_system_save(old ? std::span<const std::uint8_t>(*old) : std::span<const std::uint8_t>(), marks_of(e));
  if (kit::replace_file_durably(path, bytes, folder_sync)) return true;
  report_save_error(e, "システムセーブを書けない: ", path);
  return false;
}

// ---------------------------------------------------------------------------
// Saving a slot.

// The interpreter state and the few values of the text and graphics modules
// a load needs, into the S bank. The automatic save of a choice being opened
// runs before the scene mode says so; its block is open all the same.
void store_saved_state(Engine& e, bool choice_opening) {
  store_interpreter_state(e);
  const int scene = e.state.scene_mode;
  int& depth = system_variable(e.vars, kBlockDepthVariable);
  if (choice_opening && scene != kSceneChoice && scene != kSceneClickMap) depth = std::max(0, depth - 1);
  system_variable(e.vars, kWindowStyleVariable) = e.window.fade_style;
  system_variable(e.vars, kNamePlateVariable) = e.typing.name_plate;
  system_variable(e.vars, kSpriteCountVariable) = e.layers.slot_count;
}

std::string joined_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  return out;
}

SlotGame gather_game(Engine& e) {
  SlotGame g;
  g.summary = make_summary(kit::local_time(e.kit), e.state.name_table[kSaveTitleEntry], text_is_utf8(e.language));
  const Interpreter& in = e.interpreter;
  g.story_script = in.slots[kStorySlot].name;
  for (std::size_t k = 0; k < g.call_scripts.size(); ++k) g.call_scripts[k] = in.calls[k].script;
  g.background = e.layers.background_name;
  g.overlay = e.layers.overlay_name;
  g.rule = e.transition.mask_name;
  for (std::size_t i = 0; i < g.sprites.size(); ++i) g.sprites[i] = e.layers.slots[i].name;
  g.speaker = e.typing.speaker;
  g.last_voice = e.sound.last_voice_name;
  g.page_lines = joined_lines(e.typing.page_lines);
  std::copy(e.state.name_table.begin(), e.state.name_table.end(), g.names.begin());
  g.loop_effect = e.sound.loop_effect_name;
  for (std::size_t i = 0; i < g.objects.size() && i < e.objects.pictures.size(); ++i) g.objects[i] = e.objects.pictures[i];
  g.face = e.window.face.name;
  const BacklogLists& b = e.backlog_lists;
  const std::size_t entries = std::min({b.scenes.size(), b.voices.size(), b.texts.size()});
  for (std::size_t i = 0; i < entries; ++i) g.backlog.push_back({b.scenes[i], b.voices[i], b.texts[i]});
  const VariableBanks& v = e.vars;
  g.v = v.v;
  g.b = v.b;
  g.f = v.f;
  g.d = v.d;
  g.r = v.r;
  g.l = v.l;
  g.s = v.s;
  return g;
}

// Where a thumbnail of `count` pixels samples a side of `size`: pixel k
// from (size * scale / count) * k / scale, never past the last one.
std::vector<int> sample_points(int size, int count, int scale) {
  std::vector<int> points(static_cast<std::size_t>(count));
  const long long step = static_cast<long long>(size) * scale / count;
  for (int k = 0; k < count; ++k)
    points[static_cast<std::size_t>(k)] = static_cast<int>(std::min<long long>(step * k / scale, size - 1));
  return points;
}

std::vector<std::uint32_t> sample(const kit::Image& source, int width, int height, int scale) {
  const std::vector<int> rows = sample_points(source.height, height, scale);
  const std::vector<int> columns = sample_points(source.width, width, scale);
  std::vector<std::uint32_t> out;
  out.reserve(rows.size() * columns.size());
  for (int row : rows)
    for (int column : columns) out.push_back(source.pixels[static_cast<std::size_t>(row) * source.width + column]);
  return out;
}

bool samplable(const kit::Image* image) {
  return image != nullptr && !image->indexed && image->width > 0 && image->height > 0 &&
         image->pixels.size() == static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height);
}

// The game's own thumbnail of the background ("thm1_" + its name) when it
// has one, else the scene as it stands. The scene is blended at the sampled
// points only: the same pixels as sampling the whole composed picture.
std::vector<std::uint32_t> make_thumbnail(Engine& e, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  if (!e.layers.background_name.empty()) {
    const int picture = load_uncached_picture(e, "thm1_" + e.layers.background_name);
    const kit::Image* image = kit::find_image(e.kit.images, picture);
    std::vector<std::uint32_t> out;
    if (samplable(image)) out = sample(*image, width, height, 256);
    kit::delete_image(e.kit.images, picture);
    if (!out.empty()) return out;
  }
  constexpr int kSceneScale = 16;
  const int screen_width = std::max(e.state.screen_width, 1), screen_height = std::max(e.state.screen_height, 1);
  return compose_scene_points(e, sample_points(screen_height, height, kSceneScale),
                              sample_points(screen_width, width, kSceneScale));
}

bool write_slot(Engine& e, int slot, bool choice_opening) {
  store_saved_state(e, choice_opening);
  SlotGame game = gather_game(e);
  int width = 0, height = 0;
  thumbnail_size(e.config, width, height);
  const std::vector<std::uint32_t> thumbnail = make_thumbnail(e, width, height);
  int saved_entries = 0;
  const std::vector<std::uint8_t> bytes = build_slot_file(game, thumbnail, width, height, saved_entries);
  // What could not be loaded again is not written: the old save stays.
  SlotGame check;
  const std::string problem = bytes.empty() ? "the page does not fit the string area"
                                            : read_slot_file(bytes, width, height, check);
  if (!problem.empty()) {
    report_save_error(e, "セーブできない: ", problem);
    return false;
  }
  if (!kit::replace_file_durably(slot_path(e, slot), bytes)) {
    report_save_error(e, "セーブデータを書けない: ", slot_path(e, slot));
    return false;
  }
  e.saves.exists[static_cast<std::size_t>(slot)] = true;
  e.saves.summaries[static_cast<std::size_t>(slot)] = game.summary;
  return true;
}

int save_slot(Engine& e, int slot, bool choice_opening) {
  if (slot < 0 || slot > kSlotCount || e.saves.folder.empty()) return -1;
  if (slot >= 1 && !playing(e)) return -1;
  const bool system_written = write_system_file(e, slot == 0 ? kit::FolderSync::Now : kit::FolderSync::Later);
  if (slot == 0) return system_written ? 0 : -1;
  if (write_slot(e, slot, choice_opening)) return 0;
  kit::sync_folder(e.saves.folder);  // the system save's rename, and a rotation's
  return -1;
}

// Slots first .. first + 9 move down one, the last one falling out, so that
// `first` is free for the newest save. Each step is one rename, which
// replaces its target whole; the save written next syncs the folder.
void rotate(Engine& e, int first) {
  const int last = first + kSlotsPerRotation - 1;
  int free_slot = first;
  while (free_slot < last && slot_file_exists(e, free_slot)) ++free_slot;
  for (int m = free_slot; m > first; --m) rename_slot(e, m - 1, m);
  for (int m = first; m <= free_slot; ++m) note_slot(e, m);
}

// ---------------------------------------------------------------------------
// Loading a slot.

int saved(const SlotGame& g, int number) { return g.s[static_cast<std::size_t>(number - kCodeS)]; }

bool in_range(int value, int low, int high) { return value >= low && value <= high; }

// What of a well-formed file the running engine could not take: numbers
// out of their ranges, scripts it does not have. Empty when all is well.
std::string check_game(Engine& e, const SlotGame& g) {
  const int level = saved(g, kCallLevelVariable);
  if (!in_range(level, 0, kMaxCallLevel)) return "call level " + std::to_string(level);
  if (!in_range(saved(g, kBlockDepthVariable), 0, kMaxBlockLevel))
    return "block depth " + std::to_string(saved(g, kBlockDepthVariable));
  for (int k = 0; k < kLevels; ++k)
    if (!in_range(saved(g, kEntryDepthVariables + k), 0, kMaxBlockLevel))
      return "block depth of call level " + std::to_string(k);
  if (!in_range(saved(g, kSpriteCountVariable), 0, kSpriteSlots)) return "sprite slot count";
  if (!in_range(saved(g, kNamePlateVariable), 0, 2)) return "name plate state";
  int code_size = 0;
  if (!script_available(e, g.story_script, code_size)) return "no script " + g.story_script;
  if (!in_range(saved(g, kCommandStartVariable), 0, code_size - 1)) return "resume offset outside " + g.story_script;
  for (int k = 0; k < level; ++k) {
    const std::string& caller = g.call_scripts[static_cast<std::size_t>(k)];
    int caller_size = 0;
    if (!script_available(e, caller, caller_size)) return "no script " + caller + " at call level " + std::to_string(k);
    if (!in_range(saved(g, kReturnOffsetVariables + k), 0, caller_size))
      return "return offset outside " + caller;
  }
  const auto pictures = std::count_if(g.objects.begin(), g.objects.end(), [](const std::string& n) { return !n.empty(); });
  if (pictures > kObjectPictures) return "more object pictures than the object layer holds";
  if (g.backlog.size() > kBacklogLimit) return "more backlog entries than the backlog holds";
  return {};
}

// Reads and checks the slot; empty when `out` may be applied.
std::string read_game(Engine& e, int slot, SlotGame& out) {
  int width = 0, height = 0;
  thumbnail_size(e.config, width, height);
  const auto bytes = kit::read_file(slot_path(e, slot), slot_file_size(width, height));
  if (!bytes) return "cannot be read, or is larger than a save";
  std::string problem = read_slot_file(*bytes, width, height, out);
  return problem.empty() ? check_game(e, out) : problem;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

void restore_banks(Engine& e, const SlotGame& g) {
  VariableBanks& v = e.vars;
  v.v = g.v;
  v.b = g.b;
  v.f = g.f;
  v.d = g.d;
  v.r = g.r;
  v.l = g.l;
  v.s = g.s;
}

void restore_scene(Engine& e, const SlotGame& g) {
  Layers& l = e.layers;
  l.background_image = kit::kNoHandle;
  l.background_source.clear();
  if (g.background.empty()) {
    kit::delete_image(e.kit.images, l.colour_picture);
    l.colour_picture = kit::kNoHandle;
    l.background_name.clear();
    l.part_count = 0;
  } else {
    set_background(e, g.background, -1);
  }
  for (std::size_t i = 0; i < g.sprites.size(); ++i) l.slots[i].name = g.sprites[i];
  l.slot_count = saved(g, kSpriteCountVariable);
  set_sprites(e, -1);
  set_overlay(e, g.overlay, -1);
  if (g.face.empty())
    hide_face(e);
  else
    set_face(e, g.face, -1);
  set_mask(e, g.rule);
}

void restore_objects(Engine& e, const SlotGame& g) {
  ObjectLayer& o = e.objects;
  stop_movie(e);  // a loaded game does not go on with the movie of the one left
  for (int drawable : o.drawables) kit::delete_drawable(e.kit, drawable);
  o.pictures.clear();
  for (const std::string& name : g.objects)
    if (!name.empty()) o.pictures.push_back(name);
  rebuild_object_drawables(e);
}

void restore_page(Engine& e, const SlotGame& g) {
  Typing& t = e.typing;
  t.pending.clear();
  t.state = kTypingIdle;
  t.page_lines = split_lines(g.page_lines);
  e.state.already_read = saved(g, kAlreadyReadVariable) != 0 ? 1 : 0;
  redraw_typed_page(e, message_colour(e), t.page_lines);
  if (g.speaker.empty()) {
    clear_speaker(e);
  } else {
    set_speaker_name(e, g.speaker);
    t.name_plate = saved(g, kNamePlateVariable);  // the plate may belong to a page that ended
  }
}

void apply_game(Engine& e, SlotGame&& g) {
  EngineState& s = e.state;
  load_graphic(e, "");  // an empty graphic cache
  e.services.rebuild_drawables(e, false);
  e.services.return_to_story(e);
  restore_banks(e, g);
  std::copy(g.names.begin(), g.names.end(), s.name_table.begin());
  e.sound.last_voice_name = g.last_voice;
  BacklogLists& b = e.backlog_lists;
  b = BacklogLists{};
  for (BacklogEntry& entry : g.backlog) {
    b.scenes.push_back(std::move(entry.scene));
    b.voices.push_back(std::move(entry.voices));
    b.texts.push_back(std::move(entry.text));
  }

  restore_scene(e, g);
  restore_interpreter_state(e, g.story_script, g.call_scripts);
  e.window.fade_style = saved(g, kWindowStyleVariable) == kFadeHide ? kFadeHide : kFadeOpen;
  s.wait_timer = 0;
  s.auto_mode = 0;
  restore_objects(e, g);
  set_frame_picture(e, saved(g, kFrameChoiceVariable));

  const int music = saved(g, kCurrentMusic);
  play_music(e, 0);  // the saved music starts again from its beginning
  play_music(e, music);
  restore_page(e, g);
  if (g.loop_effect.empty())
    stop_loop_effect(e);
  else
    play_loop_effect(e, g.loop_effect);

  update_menu_items(e.kit, e.vars, e.state, kMenuFree);
  s.step_again = 0;
  start_transition(e, kLoadTransition);
}

void apply_first_start_settings(Engine& e) {
  std::fill(e.vars.g.begin(), e.vars.g.end(), 0);
  setting(e.vars, kSettingWindowOpacity) = e.config.window_opacity;
  setting(e.vars, kSettingAutoSpeed) = kDefaultAutoSpeed;
  setting(e.vars, kSettingTextSpeed) = kDefaultTextSpeed;
  // The sound's start-up takes these too on a first start; a load during
  // the game must not leave every channel at volume 0.
  for (int k = 0; k < 5; ++k) setting(e.vars, kSettingMasterVolume + k) = e.config.default_volumes[static_cast<std::size_t>(k)];
}

void clear_marks(Engine& e) {
  for (auto* flags : {&e.vars.read_marks, &e.vars.gallery_marks, &e.saves.reserve_flags, &e.vars.e})
    std::fill(flags->begin(), flags->end(), 0);
}

}  // namespace

void write_system_save(Engine& e) { write_system_file(e); }

void read_system_save(Engine& e) {
  const bool present = slot_file_exists(e, 0);
  const auto bytes = present ? kit::read_file(slot_path(e, 0), kSystemSaveSize) : std::nullopt;
  if (bytes && system_save_intact(*bytes)) {
    merge_system_save(*bytes, marks_of(e));
    return;
  }
  if (present) report_save_error(e, "システムセーブが壊れている: ", slot_path(e, 0));
  clear_marks(e);
  apply_first_start_settings(e);
}

int save_game(Engine& e, int slot) { return save_slot(e, slot, false); }

int load_game(Engine& e, int slot) {
  if (slot < 0 || slot > kSlotCount) return -1;
  if (slot == 0) {
    read_system_save(e);
    return 0;
  }
  if (e.saves.folder.empty()) return -1;
  const bool present = slot_file_exists(e, slot);
  SlotGame game;
  if (present) {
    // A damaged slot changes nothing at all, not even the settings.
    if (std::string problem = read_game(e, slot, game); !problem.empty()) {
      report_save_error(e, "セーブデータが壊れている: ", slot_path(e, slot) + ": " + problem);
      return -1;
    }
  }
  read_system_save(e);
  if (!present) return -1;
  apply_game(e, std::move(game));
  return 0;
}

int quick_save(Engine& e) {
  if (!playing(e) || e.saves.folder.empty()) return -1;
  rotate(e, kFirstQuickSlot);
  return save_slot(e, kFirstQuickSlot, false);
}

void quick_load(Engine& e) { load_game(e, kFirstQuickSlot); }

void auto_save(Engine& e) {
  if (!playing(e) || system_variable(e.vars, kSaveLockVariable) > 0 || e.saves.folder.empty()) return;
  rotate(e, kFirstAutoSlot);
  save_slot(e, kFirstAutoSlot, true);
}

bool read_thumbnail(Engine& e, int slot, int image) {
  kit::Image* target = kit::find_image(e.kit.images, image);
  if (!valid_slot(slot) || target == nullptr || target->indexed || !slot_file_exists(e, slot)) return false;
  int width = 0, height = 0;
  thumbnail_size(e.config, width, height);
  const std::string path = slot_path(e, slot);
  std::error_code error;
  if (width <= 0 || height <= 0 || std::filesystem::file_size(path, error) != slot_file_size(width, height) || error)
    return false;
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const auto bytes = kit::read_file_head(path, kSlotHeaderSize + 4 * pixels);
  if (!bytes || bytes->size() != kSlotHeaderSize + 4 * pixels) return false;
  target->width = width;
  target->height = height;
  target->pixels.resize(pixels);
  for (std::size_t i = 0; i < pixels; ++i) target->pixels[i] = kit::read_u32(*bytes, kSlotHeaderSize + 4 * i) | 0xFF000000u;
  return true;
}

}  // namespace quor
