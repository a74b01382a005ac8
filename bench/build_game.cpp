// quor-build on a generated game of 2,000 pictures (96 x 72, a sprite-like
// ellipse each in its own colour), 300 scripts (40 lines each, every picture
// shown by one) and 50 pieces of music (half a second of 22.05 kHz mono).
// One run measures, in wall-clock seconds:
//   tools_s     the same work done by the library calls the single tools
//               make (compile every script, encode every picture and piece,
//               pack the archives), one after the other on one thread;
//   build_s     a clean quor-build with one thread per core;
//   rebuild_s   quor-build again with nothing changed.
// and the goals as ratios:
//   x_ideal     build_s / (tools_s / cores): 1.0 is a perfect spread over the
//               cores, the goal is at most 1.5;
//   rebuild_pct rebuild_s as a percentage of build_s; the goal is under 2.
// build_serial_s is the part of build_s spent outside the thread pool
// (planning, the name checks, packing and writing the game folder).
// The machine's other programs share the cores: x_ideal is only meaningful on
// an otherwise idle machine. The CPU times say what the work costs whatever
// the load: tools_cpu_s (that one thread's) and build_cpu_s (every thread's
// of the build), and x_work = build_cpu_s / tools_cpu_s, the build's own
// overhead (hashing, the cache, the checks, threads). tools_core_share and
// build_core_share say how much of its core(s) each run actually had.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "authoring/builder.h"
#include "authoring/sources.h"
#include "bench_support.h"
#include "kit/files.h"
#include "resources/archive_pack.h"
#include "resources/picture.h"
#include "resources/png_io.h"
#include "script/compiler.h"
#include "sound/wady_wav.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPictures = 2000, kScripts = 300, kMusic = 50;

std::string numbered(const char* prefix, int n) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%04d", prefix, n);
  return name;
}

fs::path generate_game() {
  const fs::path dir = fs::temp_directory_path() / "quor-bench-build-game";
  fs::remove_all(dir);
  fs::create_directories(dir / "pictures");
  fs::create_directories(dir / "scripts");
  fs::create_directories(dir / "music");
  quor::kit::write_file(dir / "game.toml", std::string_view("title = \"bench\"\nscreen_size_code = 0\n"));
  std::string error;
  for (int i = 0; i < kPictures; ++i) {
    const auto rgb = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFFu;
    quor::write_png_file((dir / "pictures" / (numbered("BG_", i) + ".png")).string(),
                         quor::bench::ellipse_picture(96, 72, rgb), error);
  }
  quor::kit::write_file(dir / "scripts" / "_sprset.S", std::string_view("#RULE_SPR\n"));
  quor::kit::write_file(dir / "scripts" / "_bgset.S", std::string_view("#RULE_BG\n"));
  const int per_script = (kPictures + kScripts - 1) / kScripts;
  for (int s = 0; s < kScripts; ++s) {
    std::string text;
    for (int k = 0; k < per_script && s * per_script + k < kPictures; ++k)
      text += "@BG " + numbered("BG_", s * per_script + k) + ",2\nThe picture changes.\n";
    text += "@MUSIC " + std::to_string(s % kMusic + 1) + "\n";
    while (std::count(text.begin(), text.end(), '\n') < 39) text += "A line of the story.\n";
    text += "@JMP " + numbered("S", (s + 1) % kScripts) + "\n";
    quor::kit::write_file(dir / "scripts" / (numbered("S", s) + ".S"), text);
  }
  quor::kit::write_file(dir / "scripts" / "_start.S", std::string_view("@JMP S0000\n"));
  for (int m = 1; m <= kMusic; ++m) {
    quor::kit::Pcm pcm{22050, 1, std::vector<std::int16_t>(11025)};
    for (std::size_t i = 0; i < pcm.samples.size(); ++i)
      pcm.samples[i] = static_cast<std::int16_t>(8000 * std::sin(static_cast<double>(i) * (0.02 + 0.001 * m)));
    char name[16];
    std::snprintf(name, sizeof name, "M%02d.wav", m);
    quor::kit::write_file(dir / "music" / name, quor::make_wav(pcm));
  }
  return dir;
}

double process_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every source through the libraries behind quorc, quor-pic, quor-wady and
// quor-arc, one after the other.
void tools_on_one_core(const fs::path& sources, const fs::path& out) {
  fs::create_directories(out);
  std::vector<quor::PackEntry> scripts, pictures, music;
  for (const auto& entry : fs::directory_iterator(sources / "scripts")) {
    std::vector<std::string> errors;
    const auto text = quor::authoring::load_script_source(entry.path(), true, errors);
    scripts.push_back({entry.path().stem().string(), quor::compile_script(*text, {}).bytes});
  }
  for (const auto& entry : fs::directory_iterator(sources / "pictures")) {
    quor::kit::Image image;
    std::string error;
    quor::read_png_file(entry.path().string(), image, error);
    pictures.push_back({entry.path().stem().string(), quor::encode_picture(image)});
  }
  for (const auto& entry : fs::directory_iterator(sources / "music")) {
    quor::kit::Pcm pcm;
    std::string error;
    quor::authoring::decode_sound_source(*quor::kit::read_file(entry.path()), pcm, error);
    quor::authoring::MusicEncoding encoded;
    quor::authoring::encode_music(std::move(pcm), 0, 0, encoded, error);
    music.push_back({entry.path().stem().string(), std::move(encoded.wady.bytes)});
  }
  std::sort(scripts.begin(), scripts.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  const auto key = quor::default_scramble_key();
  std::vector<std::uint8_t> archive;
  std::string error;
  quor::pack_archive(quor::ArchiveKind::Scripts, scripts, key, archive, error);
  quor::kit::write_file(out / "qx_scr.qrx", archive);
  quor::pack_archive(quor::ArchiveKind::Pictures, pictures, key, archive, error);
  quor::kit::write_file(out / "qx_gra.qrx", archive);
  quor::pack_archive(quor::ArchiveKind::Music, music, key, archive, error);
  quor::kit::write_file(out / "qx_bgm.qrx", archive);
}

void BM_BuildGeneratedGame(benchmark::State& state) {
  const fs::path sources = generate_game();
  const fs::path out = fs::temp_directory_path() / "quor-bench-build-out";
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  double tools = 0, build = 0, rebuild = 0, tools_cpu = 0, build_cpu = 0, build_jobs = 0;
  int errors = 0;
  for (auto _ : state) {
    fs::remove_all(out);
    auto start = std::chrono::steady_clock::now();
    double cpu = quor::bench::thread_seconds();
    tools_on_one_core(sources, out / "tools");
    tools = seconds_since(start);
    tools_cpu = quor::bench::thread_seconds() - cpu;

    quor::authoring::BuildOptions options;
    options.source_dir = sources;
    options.game_dir = out / "game";
    quor::authoring::BuildSummary summary;
    start = std::chrono::steady_clock::now();
    cpu = process_seconds();
    quor::authoring::run_build(options, summary);
    build = seconds_since(start);
    build_cpu = process_seconds() - cpu;
    build_jobs = summary.job_seconds;
    errors = summary.errors;

    start = std::chrono::steady_clock::now();
    quor::authoring::run_build(options, summary);
    rebuild = seconds_since(start);
    errors += summary.errors;
  }
  state.counters["cores"] = cores;
  state.counters["tools_s"] = tools;
  state.counters["build_s"] = build;
  state.counters["rebuild_s"] = rebuild;
  state.counters["build_serial_s"] = build - build_jobs;  // planning, checks, packing, writing
  state.counters["x_ideal"] = build / (tools / cores);
  state.counters["rebuild_pct"] = 100 * rebuild / build;
  state.counters["tools_cpu_s"] = tools_cpu;
  state.counters["build_cpu_s"] = build_cpu;
  state.counters["x_work"] = build_cpu / tools_cpu;
  // How much of its cores each run got: 1.0 on an idle machine; less means
  // other programs took the rest, and x_ideal says more about them than the build.
  state.counters["tools_core_share"] = tools_cpu / tools;
  state.counters["build_core_share"] = build_cpu / (build * cores);
  state.counters["errors"] = errors;  // 0: the generated game builds clean
  fs::remove_all(out);
  fs::remove_all(sources);
}

BENCHMARK(BM_BuildGeneratedGame)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
