// Opening the backlog screen over a full history, against composing two
// frames of the story it opens over, measured in the same iterations.
//
// The history is 300 pages of four full message lines (31 full-width
// characters each), every other page with a speaker and a voice; the
// screen's text area is 1000 x 600 with 40-pixel lines (14 lines of 31
// characters) on a 1280 x 720 screen. The frame is a typical story frame
// waiting for a click: a background, three sprites with their parts, the
// message window with a typed page, its name plate and quick buttons.
// Opening cuts the whole history into display lines and draws the visible
// ones into the text image. The first opening also loads "sys_bl_base"
// (decoded from a picture entry, as from the archive) and makes the text
// image, which later openings keep; it is measured once, beside two frames
// of its own (`first_open_ms`, `first_ratio`). Closing is not measured.
//
// Goal: `ratio` (open / two frames) at most 1.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/engine.h"
#include "core/frame.h"
#include "core/start.h"
#include "graphics/layers.h"
#include "kit/headless/headless.h"
#include "kit/sjis.h"
#include "player/backlog.h"
#include "resources/picture.h"
#include "text/glyphs.h"
#include "text/typing.h"
#include "text/window.h"

namespace {

using namespace quor;
using quor::bench::ellipse_picture;
using quor::bench::thread_seconds;

constexpr int kWidth = 1280, kHeight = 720;

// A full-screen picture: a gradient with a little grain, opaque.
kit::Image screen_picture(int seed) {
  kit::Image image;
  image.width = kWidth;
  image.height = kHeight;
  image.has_alpha = false;
  image.pixels.resize(static_cast<std::size_t>(kWidth) * kHeight);
  std::uint32_t noise = static_cast<std::uint32_t>(seed) * 2654435761u;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const auto grain = (noise >> 29) & 3;
      image.pixels[static_cast<std::size_t>(y) * kWidth + x] = 0xFF000000u |
                                                                static_cast<std::uint32_t>(x / 8 + grain) << 16 |
                                                                static_cast<std::uint32_t>(y / 4 + grain) << 8 | 0x50;
    }
  }
  return image;
}

// Full-width characters of ordinary prose, repeated to any length.
std::string prose(std::size_t characters, int start) {
  static const std::string text = kit::sjis(
      "坂の上の郵便受けには今朝もまた差出人のない手紙が一通だけ入っていた封筒は薄い水色で角がほんの少し折れている"
      "誰が書いたのかは分からないけれど文字の癖にはどこか見覚えがあった二人は並んで坂を下りはじめた");
  std::string out;
  const std::size_t count = text.size() / 2;
  for (std::size_t i = 0; i < characters; ++i) out += text.substr(2 * ((start + i) % count), 2);
  return out;
}

struct Story {
  Story() {
    kit.platform = kit::make_headless_platform();
    kit::set_graphics_mode(kit, kWidth, kHeight);
    kit::init(kit);
    e.state.screen_width = kWidth;
    e.state.screen_height = kHeight;
    e.state.scene_mode = kSceneStory;
    start_modules(e);  // every module's services: a background change marks the gallery
    add("HILL", screen_picture(1));
    const std::uint32_t colours[] = {0xD07080, 0x5080C0, 0x60A070};
    for (int c = 0; c < 3; ++c) {
      std::string n = std::to_string(c);
      add("BODY" + n, ellipse_picture(360, 620, colours[c]));
      add("EYES" + n, ellipse_picture(120, 40, 0x402020));
      add("MOUTH" + n, ellipse_picture(60, 30, 0xC05060));
      e.graphic_cache.sprite_sets.insert(e.graphic_cache.sprite_sets.end(),
                                         {"#CH" + n, "BODY" + n, "EYES" + n + ",120,150", "MOUTH" + n + ",150,215"});
    }
    base_entry = encode_picture(screen_picture(2));
    e.graphic_cache.picture_source = [this](kit::ImageTable& images, std::string_view name) {
      if (name == "sys_bl_base") {
        kit::Image decoded;
        std::string error;
        if (!decode_picture(base_entry, decoded, error)) return kit::kNoHandle;
        return kit::adopt_image(images, std::move(decoded));
      }
      auto it = pictures.find(std::string(name));
      if (it == pictures.end()) return kit::kNoHandle;
      kit::Image copy = it->second;
      return kit::adopt_image(images, std::move(copy));
    };
    add_window_pictures();
    set_background(e, "HILL", -1);
    std::string_view names[] = {"CH0", "CH1", "CH2"};
    sprite_command(e, names, -1);
    show_message_window();
    fill_history();
    compose_frame(e);
    kit::present(kit);
  }

  void add_window_pictures() {
    e.config.layout_a = e.config.layout_b = {32, 40, 32, 4, 1160, 216, 60, 494, 1080, 170, 44, 18};
    e.config.name_plate = {220, 44, 28, -38, 200, 40, 14, 2};
    e.config.backlog_layout = {1180, 60, 40, 560, 4, 0, 576, 0, 1000, 600, 120, 60, 40, 60};
    add("WIN_PARTS", ellipse_picture(48, 48, 0x182040));
    for (int b = 1; b <= 8; ++b) {
      std::string n = "SYS_QB0" + std::to_string(b);
      for (const char* state : {"A", "B", "C"}) add(n + state, ellipse_picture(64, 22, 0x303870));
      e.config.quick_buttons[static_cast<std::size_t>(b - 1)] = {352 + 68 * (b - 1), 186};
    }
    add("sys_bl_bar", ellipse_picture(32, 620, 0x404860));
    add("sys_bl_cur", ellipse_picture(28, 40, 0xE0C070));
    for (const char* name : {"sys_bl_up1", "sys_bl_up2", "sys_bl_down1", "sys_bl_down2"})
      add(name, ellipse_picture(32, 32, 0x8090C0));
    for (const char* name : {"sys_bl_vr1", "sys_bl_vr2"}) add(name, ellipse_picture(40, 32, 0xC08060));
  }

  void show_message_window() {
    e.atlas.face_name = kit::sjis("ＭＳ ゴシック");
    e.atlas.text_size = 22;
    e.atlas.cell_size = 38;
    init_message_window(e);
    build_glyph_atlas(e);
    setting(e.vars, kSettingWindowOpacity) = 200;
    system_variable(e.vars, kWindowShownVariable) = 1;
    system_variable(e.vars, kPlayStateVariable) = 1;
    set_speaker_name(e, kit::sjis("遥"));
    hand_over_message(e, prose(100, 0));
    finish_typing(e);
    e.state.text_wait = kWaitPageClick;
  }

  // 300 pages of four full lines; their glyphs were drawn when they were typed.
  void fill_history() {
    BacklogLists& b = e.backlog_lists;
    for (int page = 0; page < 300; ++page) {
      std::string text;
      for (int line = 0; line < 4; ++line) text += (line ? "\n" : "") + prose(31, page * 4 + line);
      prepare_glyphs(e, text);
      b.texts.push_back(text);
      b.scenes.push_back("HILL,CH0,CH1,CH2");
      b.voices.push_back(page % 2 ? kit::sjis("遥,V_HA") + std::to_string(page) : ",");
    }
  }

  void add(const std::string& name, kit::Image image) { pictures[name] = std::move(image); }

  kit::Kit kit;
  Engine e{kit};
  std::map<std::string, kit::Image> pictures;
  std::vector<std::uint8_t> base_entry;
};

void BM_OpenBacklogScreenRatio(benchmark::State& state) {
  Story story;
  Engine& e = story.e;
  // The first opening makes the pictures the later ones keep.
  double t = thread_seconds();
  compose_frame(e);
  compose_frame(e);
  const double first_frames = thread_seconds() - t;
  t = thread_seconds();
  open_backlog_screen(e);
  const double first_open = thread_seconds() - t;
  close_backlog_screen(e);
  double open = 0, frames = 0;
  for (auto _ : state) {
    double t0 = thread_seconds();
    compose_frame(e);
    compose_frame(e);
    double t1 = thread_seconds();
    open_backlog_screen(e);
    double t2 = thread_seconds();
    benchmark::DoNotOptimize(e.backlog.lines.data());
    close_backlog_screen(e);
    frames += t1 - t0;
    open += t2 - t1;
  }
  state.counters["ratio"] = open / frames;
  state.counters["open_ms"] = open * 1000 / static_cast<double>(state.iterations());
  state.counters["two_frames_ms"] = frames * 1000 / static_cast<double>(state.iterations());
  state.counters["first_open_ms"] = first_open * 1000;
  state.counters["first_ratio"] = first_open / first_frames;
  open_backlog_screen(e);
  state.counters["display_lines"] = static_cast<double>(e.backlog.lines.size());
  close_backlog_screen(e);
}
BENCHMARK(BM_OpenBacklogScreenRatio)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

