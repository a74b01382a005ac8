// Start-up of the demo game on the headless kit: the wall time from the
// engine's start to its first presented frame, for the demo's own scripts
// (the title) and, measured in the same iterations, for the same game with
// an empty start script. Counters: title_ms, empty_ms, their ratio, and the
// glyph atlas memory held after the first frame beside what a full atlas of
// the demo's cell size takes. Goal: the title's first frame within 250 ms.
//
// BM_FullAtlas renders every glyph of the demo's font at once: the time the
// first frame would wait if the atlas were rendered ahead at start-up.
//
// The game folders are made in the temporary folder from the demo's
// configuration and script sources; the pictures archive is the built demo's
// when the build made one, else an empty one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "core/engine.h"
#include "core/main_loop.h"
#include "core/run.h"
#include "kit/files.h"
#include "kit/headless/headless.h"
#include "kit/sjis.h"
#include "resources/archive_pack.h"
#include "resources/config_text.h"
#include "script/compiler.h"
#include "text/glyphs.h"

namespace {

using namespace quor;
namespace fs = std::filesystem;

bool compile_into(std::vector<PackEntry>& entries, const std::string& name, const std::string& utf8_source) {
  std::optional<std::string> source = kit::utf8_to_sjis(utf8_source);
  if (!source) return false;
  CompileResult result = compile_script(*source, {});
  if (!result.writable) return false;
  entries.push_back({name, result.bytes});
  return true;
}

// Writes a file of the game folder; false with `error` when it cannot.
bool write_game_file(const fs::path& path, std::span<const std::uint8_t> bytes, std::string& error) {
  if (kit::write_file(path, bytes)) return true;
  error = "cannot write " + path.string();
  return false;
}

// A game folder with the demo's configuration; scripts from the demo's
// sources, or only an empty "_start". Empty path on failure.
fs::path make_game(const std::string& folder, bool empty_start, std::string& error) {
  const fs::path demo = fs::path(QUOR_SOURCE_DIR) / "games/demo";
  fs::path dir = fs::temp_directory_path() / folder;
  fs::remove_all(dir);
  fs::create_directories(dir);

  std::array<std::uint8_t, kConfigSize> config{};
  const auto config_text = kit::read_file_as_string(demo / "game.toml");
  if (!config_text) {
    error = "cannot read the demo's game.toml";
    return {};
  }
  if (!build_config_from_text(*config_text, config, error)) return {};
  if (!write_game_file(dir / "_CONFIG.QRX", config, error)) return {};

  std::vector<PackEntry> scripts;
  if (empty_start) {
    compile_into(scripts, "_start", "");
  } else {
    for (const auto& entry : fs::directory_iterator(demo / "scripts")) {
      if (entry.path().extension() != ".S") continue;
      const auto source = kit::read_file_as_string(entry.path());
      if (!source || !compile_into(scripts, entry.path().stem().string(), *source)) {
        error = "cannot compile " + entry.path().string();
        return {};
      }
    }
  }
  std::vector<std::uint8_t> bytes;
  if (!pack_archive(ArchiveKind::Scripts, scripts, default_scramble_key(), bytes, error)) return {};
  if (!write_game_file(dir / "qx_scr.qrx", bytes, error)) return {};

  const fs::path built_pictures = fs::path(QUOR_BINARY_DIR) / "games/demo/qx_gra.qrx";
  if (fs::exists(built_pictures)) {
    fs::copy_file(built_pictures, dir / "qx_gra.qrx", fs::copy_options::overwrite_existing);
  } else {
    if (!pack_archive(ArchiveKind::Pictures, {}, default_scramble_key(), bytes, error)) return {};
    if (!write_game_file(dir / "qx_gra.qrx", bytes, error)) return {};
  }
  return dir;
}

struct Startup {
  double ms = 0;
  std::size_t atlas_bytes = 0, full_atlas_bytes = 0;
  bool started = false;
};

// Starts the engine on `dir` and presents its first frame.
Startup first_frame(const fs::path& dir) {
  Startup out;
  auto start = std::chrono::steady_clock::now();
  kit::Kit kit;
  kit.platform = kit::make_headless_platform();
  Engine e(kit);
  e.options.game_dir = dir.string();
  e.options.registry_path = (dir / "registry.ini").string();
  e.options.single_instance = false;
  if (start_engine(e) == RunResult::Played) {
    frame_step(e);
    kit::present(kit);
    out.started = true;
  }
  out.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  out.atlas_bytes = e.atlas.bytes;
  out.full_atlas_bytes = full_atlas_bytes(e.atlas.cell);
  stop_engine(e);
  return out;
}

void BM_TitleFirstFrame(benchmark::State& state) {
  std::string error;
  fs::path title = make_game("quor_bench_title", false, error);
  fs::path empty = title.empty() ? fs::path() : make_game("quor_bench_empty", true, error);
  if (title.empty() || empty.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  double title_ms = 0, empty_ms = 0;
  Startup last;
  for (auto _ : state) {
    last = first_frame(title);
    Startup baseline = first_frame(empty);
    if (!last.started || !baseline.started) {
      state.SkipWithError("the game did not start");
      return;
    }
    title_ms += last.ms;
    empty_ms += baseline.ms;
  }
  auto n = static_cast<double>(state.iterations());
  state.counters["title_ms"] = title_ms / n;
  state.counters["empty_ms"] = empty_ms / n;
  state.counters["ratio"] = title_ms / empty_ms;
  state.counters["atlas_kb"] = static_cast<double>(last.atlas_bytes) / 1024;
  state.counters["full_atlas_kb"] = static_cast<double>(last.full_atlas_bytes) / 1024;
}
BENCHMARK(BM_TitleFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// Every glyph of the rendered ranges at the demo's text size.
void BM_FullAtlas(benchmark::State& state) {
  kit::Kit kit;
  kit.platform = kit::make_headless_platform();
  kit::init(kit);
  Engine e(kit);
  e.atlas.face_name = kit::sjis("ＭＳ ゴシック");
  e.atlas.text_size = 22;
  e.atlas.cell_size = 38;
  std::size_t bytes = 0;
  for (auto _ : state) {
    build_glyph_atlas(e);
    for (int code = 32; code < 256; ++code) glyph_planes(e, code);
    for (int lead = 0x81; lead <= 0xEF; ++lead) {
      if (lead > 0x9F && lead < 0xE0) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) glyph_planes(e, lead * 256 + trail);
    }
    bytes = e.atlas.bytes;
  }
  state.counters["rendered_mb"] = static_cast<double>(bytes) / (1024 * 1024);
  state.counters["full_atlas_mb"] = static_cast<double>(full_atlas_bytes(e.atlas.cell)) / (1024 * 1024);
  kit::shutdown(kit);
}
BENCHMARK(BM_FullAtlas)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
