// Composing a typical 1280 x 720 story frame on the headless kit: a
// background set with two parts, three sprites with three parts each, a rain
// overlay, three objects, a running crossfade and the message window (frame,
// a typed page of text, the name plate, eight quick buttons, the click-wait
// icon). The baseline, measured in
// the same iterations, copies with memcpy the bytes of every layer the frame
// draws (each layer's own width x height, row by row into a frame buffer).
// Goal: the frame costs at most 6 times the baseline. The counter
// `ratio_full_frames` compares with a whole-frame copy per drawn layer
// instead, a looser baseline.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/engine.h"
#include "core/frame.h"
#include "graphics/layers.h"
#include "graphics/objects.h"
#include "graphics/transition.h"
#include "kit/headless/headless.h"
#include "kit/sjis.h"
#include "script/services.h"
#include "text/glyphs.h"
#include "text/text_module.h"
#include "text/typing.h"
#include "text/window.h"

namespace {

using namespace quor;
using quor::bench::ellipse_picture;
using quor::bench::thread_seconds;

constexpr int kWidth = 1280, kHeight = 720;

kit::Image background_picture() {
  kit::Image image;
  image.width = kWidth;
  image.height = kHeight;
  image.has_alpha = false;
  image.pixels.resize(static_cast<std::size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      image.pixels[static_cast<std::size_t>(y) * kWidth + x] =
          0xFF000000u | static_cast<std::uint32_t>(x / 5) << 16 | static_cast<std::uint32_t>(y / 3) << 8 | 0x60;
  return image;
}

// Mostly transparent, with half-transparent streaks.
kit::Image rain_picture() {
  kit::Image image;
  image.width = kWidth;
  image.height = kHeight;
  image.pixels.assign(static_cast<std::size_t>(kWidth) * kHeight, 0);
  for (int i = 0; i < 400; ++i) {
    int x = (i * 733) % kWidth, y = (i * 389) % kHeight;
    for (int k = 0; k < 28 && y + k < kHeight; ++k) {
      if (x - k / 4 >= 0) image.pixels[static_cast<std::size_t>(y + k) * kWidth + x - k / 4] = 0x80C8D8FFu;
    }
  }
  return image;
}

struct Scene {
  Scene() {
    kit.platform = kit::make_headless_platform();
    kit::set_graphics_mode(kit, kWidth, kHeight);
    kit::init(kit);
    e.state.screen_width = kWidth;
    e.state.screen_height = kHeight;
    e.state.scene_mode = kSceneStory;
    add("HILL", background_picture());
    add("MOON", ellipse_picture(200, 200, 0xF0F0D0));
    add("TREE", ellipse_picture(260, 420, 0x305030));
    add("RAIN", rain_picture());
    const std::uint32_t colours[] = {0xD07080, 0x5080C0, 0x60A070};
    for (int c = 0; c < 3; ++c) {
      std::string n = std::to_string(c);
      add("BODY" + n, ellipse_picture(360, 620, colours[c]));
      add("EYES" + n, ellipse_picture(120, 40, 0x402020));
      add("MOUTH" + n, ellipse_picture(60, 30, 0xC05060));
      add("BLUSH" + n, ellipse_picture(170, 30, 0xFF8090));
      e.graphic_cache.sprite_sets.insert(e.graphic_cache.sprite_sets.end(),
                                         {"#CH" + n, "BODY" + n, "EYES" + n + ",120,150",
                                          "MOUTH" + n + ",150,215", "BLUSH" + n + ",95,190"});
    }
    add("BUTTERFLY", ellipse_picture(80, 60, 0xF0A040));
    add("LETTER", ellipse_picture(140, 100, 0xF0F0E0));
    add("STAR", ellipse_picture(64, 64, 0xFFE060));
    e.graphic_cache.background_sets = {"#HILL", "HILL", "MOON,900,80", "TREE,100,250"};
    e.graphic_cache.picture_source = [this](kit::ImageTable& images, std::string_view name) {
      auto it = pictures.find(std::string(name));
      if (it == pictures.end()) return kit::kNoHandle;
      kit::Image copy = it->second;
      return kit::adopt_image(images, std::move(copy));
    };

    add_window_pictures();
    set_idle_text_services(e.services);  // the slots of the modules this scene does not start

    set_background(e, "#HILL", -1);
    std::string_view names[] = {"CH0", "CH1", "CH2"};
    set_sprite_names(e, names);
    set_sprites(e, -1);
    set_overlay(e, "RAIN", -1);
    set_object_mode(e, ObjectMode::On);
    load_object(e, 0, "BUTTERFLY", 1);
    set_object_position(e, 0, 300, 120);
    load_object(e, 1, "LETTER", 1);
    set_object_position(e, 1, 560, 400);
    load_object(e, 2, "STAR", 2);
    set_object_position(e, 2, 1100, 60);
    show_message_window();
    compose_frame(e);
    kit::present(kit);
    start_transition(e, 200);  // a crossfade of 7300 units: it runs through every measured frame

    // The layers this frame draws, by size.
    layers = {{kWidth, kHeight}, {200, 200}, {260, 420}, {kWidth, kHeight}, {80, 60}, {140, 100},
              {64, 64}, {kWidth, kHeight}};
    for (int c = 0; c < 3; ++c) layers.insert(layers.end(), {{360, 620}, {120, 40}, {60, 30}, {170, 30}});
    layers.insert(layers.end(), {{1160, 216}, {1080, 170}, {220, 44}, {200, 40}, {32, 32}});
    for (int b = 0; b < 8; ++b) layers.push_back({64, 22});
  }

  // The window geometry of a 1280 x 720 game; its frames are built from the
  // nine pieces of "win_parts".
  void add_window_pictures() {
    e.config.layout_a = e.config.layout_b = {32, 40, 32, 4, 1160, 216, 60, 494, 1080, 170, 44, 18};
    e.config.name_plate = {220, 44, 28, -38, 200, 40, 14, 2};
    e.config.wait_icon_frames = 8;
    e.config.wait_icon_step = 4;
    e.config.wait_icon_x = 1112;
    e.config.wait_icon_y = 146;
    add("WIN_PARTS", ellipse_picture(48, 48, 0x182040));
    add("SYS_CLICKW", ellipse_picture(256, 32, 0xE8C878));
    for (int b = 1; b <= 8; ++b) {
      std::string n = "SYS_QB0" + std::to_string(b);
      for (const char* state : {"A", "B", "C"}) add(n + state, ellipse_picture(64, 22, 0x303870));
      e.config.quick_buttons[static_cast<std::size_t>(b - 1)] = {352 + 68 * (b - 1), 186};
    }
  }

  // A full page typed, a speaker on the name plate, the window shown and
  // waiting for a click.
  void show_message_window() {
    e.atlas.face_name = kit::sjis("ＭＳ ゴシック");
    e.atlas.text_size = 22;
    e.atlas.cell_size = 38;
    start_text(e);
    init_message_window(e);
    build_glyph_atlas(e);
    setting(e.vars, 67) = 200;
    system_variable(e.vars, 53014) = 1;  // window shown
    set_speaker_name(e, kit::sjis("遥"));
    hand_over_message(e, kit::sjis("坂の上の小さな郵便局に、今日も手紙が届いた。封筒は薄い水色で、角がほんの少し折れている。"
                                   "誰が書いたのかは分からない。けれど、文字の癖にはどこか見覚えがあった。"));
    finish_typing(e);
    e.state.text_wait = kWaitPageClick;
  }
  void add(const std::string& name, kit::Image image) { pictures[name] = std::move(image); }

  void frame() {
    e.transition.progress = e.transition.total / 2;  // keep the crossfade half-way
    compose_frame(e);
  }

  // Each layer's bytes copied once, row by row into a frame buffer.
  void copy_layers() {
    for (const auto& [w, h] : layers) {
      for (int y = 0; y < h; ++y) {
        std::memcpy(target.data() + static_cast<std::size_t>(y) * kWidth,
                    source.data() + static_cast<std::size_t>(y) * kWidth, static_cast<std::size_t>(w) * 4);
      }
    }
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }

  kit::Kit kit;
  Engine e{kit};
  std::map<std::string, kit::Image> pictures;
  std::vector<std::pair<int, int>> layers;
  std::vector<std::uint32_t> source = std::vector<std::uint32_t>(static_cast<std::size_t>(kWidth) * kHeight, 1);
  std::vector<std::uint32_t> target = std::vector<std::uint32_t>(static_cast<std::size_t>(kWidth) * kHeight);
};

void BM_ComposeFrameRatio(benchmark::State& state) {
  Scene scene;
  double compose = 0, baseline = 0;
  for (auto _ : state) {
    double t0 = thread_seconds();
    scene.copy_layers();
    double t1 = thread_seconds();
    scene.frame();
    double t2 = thread_seconds();
    baseline += t1 - t0;
    compose += t2 - t1;
  }
  double full_frame_copy = baseline * static_cast<double>(kWidth) * kHeight * static_cast<double>(scene.layers.size());
  double covered = 0;
  for (const auto& [w, h] : scene.layers) covered += static_cast<double>(w) * h;
  state.counters["ratio"] = compose / baseline;
  state.counters["ratio_full_frames"] = compose / (full_frame_copy / covered);
  state.counters["layers"] = static_cast<double>(scene.layers.size());
  state.counters["frame_ms"] = compose * 1000 / static_cast<double>(state.iterations());
  state.counters["baseline_ms"] = baseline * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ComposeFrameRatio)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
