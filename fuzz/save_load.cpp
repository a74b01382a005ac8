// Saved games: the input makes a save file, loaded through the engine's own
// load path on the headless kit with every module started. The first byte
// says how, by its value modulo 4:
//   0  the rest is the system save, read as at start-up;
//   1  the rest is slot 1 whole;
//   2  the rest overwrites the start of a sound slot file (the count and the
//      string area), so that short inputs reach the string checks;
//   3  the rest overwrites its S bank (the interpreter state a load checks).
// A slot is loaded as the load screen would, with an 8 x 6 thumbnail and a
// story script "MAIN" of a few records. Nothing may crash or read past a
// buffer, and a load that is refused must leave the running game exactly as
// it was.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/start.h"
#include "kit/files.h"
#include "kit/headless/headless.h"
#include "player/save_format.h"
#include "player/saves.h"
#include "script/compiler.h"
#include "script/interpreter.h"
#include "sound/sound.h"

namespace {

using namespace quor;

kit::Kit& shared_kit() {
  static kit::Kit* kit = [] {
    auto* k = new kit::Kit;
    k->platform = kit::make_headless_platform();
    kit::set_graphics_mode(*k, 64, 48);
    kit::init(*k);
    k->reporter.enabled = true;  // the report formatting runs too
    k->reporter.echo = false;
    return k;
  }();
  return *kit;
}

const std::vector<std::uint8_t>& story_script() {
  static const std::vector<std::uint8_t> bytes =
      compile_script("@BG ROOM,0\n!V1 = 1\n@CLICK\n@SELECT\n{\n<A\n!V2 = 1\n<B\n}\n@CLICK\n", {}).bytes;
  return bytes;
}

const std::string& save_folder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "quor-fuzz-saves-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return folder;
}

constexpr int kThumbWidth = 8, kThumbHeight = 6;

// A slot file of the story script at its start.
std::vector<std::uint8_t> sound_slot() {
  SlotGame game;
  game.summary = "2024/05/06 07:08:09\ntitle";
  game.story_script = "MAIN";
  game.background = "ROOM";
  game.page_lines = "hello";
  game.backlog = {{"ROOM", ",", "before"}};
  game.s[kPlayStateVariable - kCodeS] = kPlayStatePlaying;
  int saved = 0;
  return build_slot_file(game, {}, kThumbWidth, kThumbHeight, saved);
}

std::vector<std::uint8_t> file_of(std::uint8_t mode, std::span<const std::uint8_t> rest) {
  if (mode < 2) return {rest.begin(), rest.end()};
  static const std::vector<std::uint8_t> base = sound_slot();
  std::vector<std::uint8_t> file = base;
  const std::size_t at = mode == 2 ? 0 : file.size() - 4000;
  const std::size_t count = std::min(rest.size(), file.size() - at);
  std::copy_n(rest.begin(), count, file.begin() + static_cast<std::ptrdiff_t>(at));
  return file;
}

struct Before {
  std::vector<std::int16_t> v;
  std::vector<std::int32_t> s, g;
  std::string background, script;
  int resume;
  explicit Before(Engine& e)
      : v(e.vars.v), s(e.vars.s), g(e.vars.g), background(e.layers.background_name),
        script(e.interpreter.slots[kStorySlot].name), resume(e.interpreter.slots[kStorySlot].resume_offset) {}
  bool operator==(const Before&) const = default;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::Kit& kit = shared_kit();
  kit.reporter.lines.clear();
  Engine e(kit);
  e.state.screen_width = 64;
  e.state.screen_height = 48;
  e.config.save_layout_extra = {kThumbWidth, kThumbHeight, 0, 0};
  start_modules(e);
  create_script_slots(e);
  init_sound(e, SoundDevice::None);
  e.interpreter.loader = [](std::string_view name, std::vector<std::uint8_t>& out, int& base) {
    base = -1;
    if (name != "MAIN") return false;
    out = story_script();
    return true;
  };
  e.graphic_cache.picture_source = [](kit::ImageTable& images, std::string_view name) {
    return name == "ROOM" ? kit::create_image(images, 64, 48) : kit::kNoHandle;
  };
  choose_save_folder(e, save_folder());
  e.state.scene_mode = kSceneStory;
  system_variable(e.vars, kPlayStateVariable) = kPlayStatePlaying;
  if (change_script(e, "MAIN", false) != 0) std::abort();

  const std::uint8_t mode = size > 0 ? data[0] % 4 : 1;
  const bool system = mode == 0;
  const std::span<const std::uint8_t> rest = size > 0 ? std::span(data + 1, size - 1) : std::span<const std::uint8_t>();
  if (!kit::write_file(slot_path(e, system ? 0 : 1), file_of(mode, rest))) std::abort();
  if (system) {
    read_system_save(e);
    return 0;
  }
  std::filesystem::remove(slot_path(e, 0));  // the slot alone decides
  const Before before(e);
  if (load_game(e, 1) != 0 && !(Before(e) == before)) std::abort();  // a refused load changed the game
  for (int step = 0; step < 8 && e.state.scene_mode == kSceneStory; ++step) interpreter_step(e);
  return 0;
}
