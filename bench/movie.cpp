// The demo's opening movie (1280 x 720, 30 pictures a second, VP8 and Vorbis
// in WebM; built with the demo game).
//
// DecodeDemoMovie decodes every packet on this thread (the decoder is
// single-threaded) and converts every picture to the kit's 32-bit images:
//   realtime   seconds of movie per second of this thread's CPU time (goal: >= 4)
//   x_copy     that CPU time against copying the same number of 1280 x 720
//              pictures once, measured in the same run
//
// PlayUnderLoad plays the movie through the kit's player as a real window
// would: the worker decodes, the sound (SDL's device, or its dummy driver)
// leads, and this thread runs 60 frames a second, each updating the movie,
// drawing its picture stretched over a 1280 x 720 back buffer and then
// drawing as much again as load:
//   worst_late_frames  how late the latest picture was when it reached the
//                      screen, in the movie's frames (goal: <= 1)
//   dropped            pictures overtaken before they could be shown
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "kit/audio.h"
#include "kit/kit.h"
#include "kit/movie.h"
#include "kit/movie_decoder.h"
#include "kit/platform.h"

namespace {

using namespace quor;

const std::string kMovie = std::string(QUOR_BINARY_DIR) + "/games/demo/qx_anim/OPENING.WEBM";
constexpr double kMovieSeconds = 4.0;
constexpr int kFrameIntervalMs = 33;  // the movie's 30 pictures a second

void DecodeDemoMovie(benchmark::State& state) {
  double decode_seconds = 0, copy_seconds = 0;
  int pictures = 0;
  for (auto _ : state) {
    std::string error;
    kit::MovieDecoderPtr decoder = kit::open_movie_decoder(kMovie, error);
    if (!decoder) {
      state.SkipWithError(("build the demo game first: " + error).c_str());
      return;
    }
    std::vector<kit::MovieFrame> frames;
    std::vector<std::int16_t> sound;
    std::vector<kit::Image> spare;
    pictures = 0;
    const double start = bench::thread_seconds();
    for (;;) {
      const kit::DecodeStep step = kit::decode_movie_step(*decoder, frames, sound, spare);
      pictures += static_cast<int>(frames.size());
      for (kit::MovieFrame& frame : frames) spare.push_back(std::move(frame.image));
      frames.clear();
      sound.clear();
      if (step == kit::DecodeStep::Ended) break;
    }
    decode_seconds += bench::thread_seconds() - start;

    // The baseline: one plain copy of as many pictures.
    std::vector<std::uint32_t> from(1280 * 720, 0xFF203040u), to(1280 * 720);
    const double copy_start = bench::thread_seconds();
    for (int i = 0; i < pictures; ++i) {
      from[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i);
      std::memcpy(to.data(), from.data(), from.size() * sizeof(std::uint32_t));
      benchmark::DoNotOptimize(to.data());
    }
    copy_seconds += bench::thread_seconds() - copy_start;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["pictures"] = pictures;
  state.counters["realtime"] = kMovieSeconds * iterations / decode_seconds;
  state.counters["x_copy"] = decode_seconds / copy_seconds;
}
BENCHMARK(DecodeDemoMovie)->Unit(benchmark::kMillisecond)->Iterations(3);

// A real clock and no window: the player decodes on its worker thread.
class RealClock : public kit::Platform {
 public:
  int open(kit::Kit&) override { return 0; }
  void close(kit::Kit&) override {}
  int pump(kit::Kit&) override { return 0; }
  void present(kit::Kit&, const kit::Image&, const kit::FrameChanges&) override {}
  int now_ms() override {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start_).count());
  }
  int apply_display(kit::Kit&) override { return 0; }
  void set_window_position(kit::Kit&, int, int) override {}
  void set_window_icon(kit::Kit&, const kit::Image&) override {}
  double current_scale(kit::Kit&) override { return 1; }
  std::vector<kit::DisplayMode> display_modes() override { return {}; }
  void desktop_size(int& w, int& h) override { w = 1280, h = 720; }
  void work_area_size(int& w, int& h) override { w = 1280, h = 720; }
  int refresh_rate() override { return 60; }
  void show_message_box(std::string_view, std::string_view) override {}

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

void PlayUnderLoad(benchmark::State& state) {
  kit::MovieStats stats;
  bool sound = false;
  for (auto _ : state) {
    kit::Kit kit;
    kit.platform = std::make_unique<RealClock>();
    kit::set_graphics_mode(kit, 1280, 720);
    kit::init(kit);
    sound = kit::open_audio(kit) == 0;
    std::string error;
    if (kit::open_movie(kit, kMovie, 1.0f, error) != 0) {
      state.SkipWithError(("build the demo game first: " + error).c_str());
      return;
    }
    const int drawable = kit::make_screen_drawable(kit, 1280, 720);
    auto next = std::chrono::steady_clock::now();
    while (kit::update_movie(kit, drawable) == 1) {
      for (int pass = 0; pass < 2; ++pass)  // the picture, then as much again of other drawing
        kit::draw_stretched(kit, 0, 0, 1280, 720, drawable, false);
      stats = kit::movie_stats(kit);
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
    }
    stats = kit::movie_stats(kit);
  }
  state.counters["sound"] = sound ? 1 : 0;
  state.counters["shown"] = stats.shown;
  state.counters["dropped"] = stats.dropped;
  state.counters["worst_late_ms"] = static_cast<double>(stats.worst_lateness_ms);
  state.counters["worst_late_frames"] = static_cast<double>(stats.worst_lateness_ms) / kFrameIntervalMs;
}
BENCHMARK(PlayUnderLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
