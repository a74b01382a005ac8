// Saves: what the safety and the engine's work cost over the bare file
// writes, measured in the same iterations.
//
// BM_QuickSave: a quick save of a full 1280 x 720 scene (background, three
// sprites, the message window with a page of text) with a 200 x 150
// thumbnail composed from it, all ten quick slots present so that every
// save rotates them. Beside it, the same two files' bytes written the bare
// way: write, fsync, rename. Counters: save_ms, bare_ms and their ratio.
// Goal: ratio at most 1.5.
//
// BM_Load: loading that slot up to its first composed frame, beside reading
// its bytes and composing one frame. Counters: load_ms, bare_ms, ratio.
// Goal: ratio at most 3.
//
// The save folder is a fresh folder in the temporary folder, so the numbers
// are those of its file system.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "core/engine.h"
#include "core/frame.h"
#include "core/start.h"
#include "graphics/cache.h"
#include "kit/files.h"
#include "kit/headless/headless.h"
#include "kit/sjis.h"
#include "player/saves.h"
#include "script/compiler.h"
#include "script/interpreter.h"
#include "text/glyphs.h"
#include "text/typing.h"
#include "text/window.h"

namespace {

using namespace quor;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280, kHeight = 720;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

kit::Image painted(int width, int height, std::uint32_t seed) {
  kit::Image image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = 0xFF000000u | static_cast<std::uint32_t>((i * 2654435761u) ^ seed) >> 8;
  return image;
}

// A played scene on the headless kit, saving into `folder`.
struct Scene {
  kit::Kit kit;
  Engine e{kit};
  std::map<std::string, kit::Image> pictures;
  std::vector<std::uint8_t> script;

  explicit Scene(const fs::path& folder) {
    kit.platform = kit::make_headless_platform();
    kit::set_graphics_mode(kit, kWidth, kHeight);
    kit::init(kit);
    e.state.screen_width = kWidth;
    e.state.screen_height = kHeight;
    pictures["ROOM"] = painted(kWidth, kHeight, 1);
    pictures["BODY"] = painted(300, 600, 2);
    e.graphic_cache.picture_source = [this](kit::ImageTable& images, std::string_view name) {
      auto found = pictures.find(kit::sjis_upper(name));
      if (found == pictures.end()) return kit::kNoHandle;
      kit::Image copy = found->second;
      return kit::adopt_image(images, std::move(copy));
    };
    script = compile_script(kit::sjis("@BG ROOM,0\n@SPR A,B,C,0\n>$0\n"
                                      "坂の上の小さな郵便局に、今日も手紙が届いた。宛名は、わたしの名前だった。\n@CLICK\n"),
                            {})
                 .bytes;
    e.interpreter.loader = [this](std::string_view name, std::vector<std::uint8_t>& out, int& base) {
      base = -1;
      if (name != "MAIN") return false;
      out = script;
      return true;
    };
    start_modules(e);
    create_script_slots(e);
    e.graphic_cache.sprite_sets = {"#A", "BODY", "#B", "BODY", "#C", "BODY"};
    e.config.save_layout_extra = {200, 150, 0, 0};
    e.config.layout_a = e.config.layout_b = {24, 30, 40, 4, 1200, 180, 40, 520, 1100, 150, 30, 10};
    e.state.name_table[0] = kit::sjis("遥");
    setting(e.vars, kSettingWindowOpacity) = 200;
    e.atlas.face_name = kit::sjis("ＭＳ ゴシック");
    e.atlas.text_size = 20;
    e.atlas.cell_size = 36;
    init_message_window(e);
    build_glyph_atlas(e);
    choose_save_folder(e, folder.string());
    e.state.scene_mode = kSceneStory;
    system_variable(e.vars, kPlayStateVariable) = kPlayStatePlaying;
    change_script(e, "MAIN", false);
    for (int step = 0; step < 20 && e.state.text_wait == kWaitNone; ++step) interpreter_step(e);
    finish_typing(e);
    compose_frame(e);
  }
};

// The bare way: write, fsync, rename.
void write_bare(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  const std::string temporary = path.string() + ".bare";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  ::fsync(fd);
  ::close(fd);
  ::rename(temporary.c_str(), path.c_str());
}

fs::path fresh_folder(const char* name) {
  const fs::path folder = fs::temp_directory_path() / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

void BM_QuickSave(benchmark::State& state) {
  const fs::path folder = fresh_folder("quor-bench-saves");
  Scene scene(folder);
  for (int i = 0; i < 10; ++i) quick_save(scene.e);
  const fs::path bare = fresh_folder("quor-bench-saves-bare");
  double save_ms = 0, bare_ms = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    if (quick_save(scene.e) != 0) state.SkipWithError("the quick save failed");
    save_ms += ms_since(start);
    const auto system = kit::read_file(slot_path(scene.e, 0)).value_or(std::vector<std::uint8_t>{});
    const auto slot = kit::read_file(slot_path(scene.e, kFirstQuickSlot)).value_or(std::vector<std::uint8_t>{});
    start = Clock::now();
    write_bare(bare / "save00.sav", system);
    write_bare(bare / "save81.sav", slot);
    bare_ms += ms_since(start);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["save_ms"] = save_ms / n;
  state.counters["bare_ms"] = bare_ms / n;
  state.counters["ratio"] = bare_ms > 0 ? save_ms / bare_ms : 0;
}
BENCHMARK(BM_QuickSave)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Load(benchmark::State& state) {
  const fs::path folder = fresh_folder("quor-bench-loads");
  Scene scene(folder);
  quick_save(scene.e);
  double load_ms = 0, bare_ms = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    if (load_game(scene.e, kFirstQuickSlot) != 0) state.SkipWithError("the load failed");
    compose_frame(scene.e);
    load_ms += ms_since(start);
    start = Clock::now();
    const auto bytes = kit::read_file(slot_path(scene.e, kFirstQuickSlot));
    benchmark::DoNotOptimize(bytes);
    compose_frame(scene.e);
    bare_ms += ms_since(start);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["load_ms"] = load_ms / n;
  state.counters["bare_ms"] = bare_ms / n;
  state.counters["ratio"] = bare_ms > 0 ? load_ms / bare_ms : 0;
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
