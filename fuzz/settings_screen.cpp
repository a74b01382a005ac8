// The settings screen under a game configuration and a player of the
// fuzzer's making: the input's first 2048 bytes are "_CONFIG.QRX" (its
// settings regions, step buttons, custom options and defaults), bytes
// 256-351 of it (a text the engine does not read) also give the settings
// record G52-G99 as a save could hold them, and byte 383 the knob's width.
// The rest is the player, five bytes a frame (at most 64 frames): mouse x and y (int16) and the
// buttons (bit 0 left, bit 1 right). Each frame is read through the
// engine's own input, the screen's frame runs and the screen is drawn; a
// closed screen opens again. Nothing may crash, read or write outside an
// image, or divide by nothing.
#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "core/engine.h"
#include "core/input.h"
#include "core/start.h"
#include "kit/bytes.h"
#include "kit/headless/headless.h"
#include "kit/sjis.h"
#include "graphics/transition.h"
#include "player/settings_screen.h"
#include "screens/dialog.h"
#include "script/dot_font.h"
#include "sound/sound.h"

namespace {

using namespace quor;

constexpr int kWidth = 640, kHeight = 480;
constexpr std::size_t kRecordBytes = 100;    // the G bank's bytes in the configuration's unused text
constexpr std::size_t kRecordAt = 256, kKnobWidthAt = 383;
constexpr std::size_t kEventBytes = 5;
constexpr std::size_t kMaxFrames = 64;

kit::Kit& shared_kit() {
  static kit::Kit* kit = [] {
    auto* k = new kit::Kit;
    k->platform = kit::make_headless_platform();
    kit::set_graphics_mode(*k, kWidth, kHeight);
    kit::init(*k);
    return k;
  }();
  return *kit;
}

// Built once: the dot font is lent to each run's engine and taken back.
DotFont& shared_dots() {
  static DotFont* dots = [] {
    auto* d = new DotFont;
    build_dot_font(shared_kit(), *d);
    return d;
  }();
  return *dots;
}

}  // namespace

// Fontconfig keeps a block of its own configuration's parse that it never
// frees; the fonts this target opens would report it as every run's leak.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::Kit& kit = shared_kit();
  const std::span<const std::uint8_t> input(data, size);
  const std::span<const std::uint8_t> config_bytes = input.first(std::min<std::size_t>(size, kConfigSize));
  Engine e(kit);
  e.config = parse_game_config(config_bytes);
  // One base size: every size would open its own faces in the shared font
  // cache, run after run, which no game does.
  e.config.base_text_size = 14;
  e.state.screen_width = kWidth;
  e.state.screen_height = kHeight;
  e.state.scene_mode = kSceneStory;
  start_modules(e);
  init_sound(e, SoundDevice::None);
  for (std::size_t i = 0; i < kRecordBytes / 2; ++i) {
    const auto value = static_cast<std::int16_t>(kit::read_u16(e.config.raw, kRecordAt + 2 * i));
    if (52 + i < 100) setting(e.vars, static_cast<int>(52 + i)) = value;
  }
  setting(e.vars, kSettingWindowMode) = 0;  // the shared kit shows a window
  const int knob_width = 1 + e.config.raw[kKnobWidthAt] * 3;
  // Pictures a quarter of the screen's side: the cuts past their edges are
  // clipped, and the runs stay quick.
  e.graphic_cache.picture_source = [knob_width](kit::ImageTable& images, std::string_view name) {
    const int image = name == "sys_cfg3" ? kit::create_image(images, knob_width, 40)
                                         : kit::create_image(images, kWidth / 4, kHeight / 4);
    if (kit::Image* pixels = kit::find_image(images, image)) kit::fill_image(*pixels, 0x80FF8040u);
    return image;
  };
  e.atlas.usable_fonts = {kit::sjis("ＭＳ ゴシック"), kit::sjis("ＭＳ 明朝"),
                          kit::sjis("とても長い名前の書体ですから途中で切れるはずです"), "A"};
  std::swap(e.dot_font, shared_dots());

  open_settings(e);
  const std::span<const std::uint8_t> player = input.subspan(config_bytes.size());
  for (std::size_t frame = 0; frame < std::min(kMaxFrames, player.size() / kEventBytes); ++frame) {
    const std::span<const std::uint8_t> event = player.subspan(frame * kEventBytes, kEventBytes);
    kit.input.mouse_x = static_cast<std::int16_t>(event[0] | event[1] << 8);
    kit.input.mouse_y = static_cast<std::int16_t>(event[2] | event[3] << 8);
    kit.input.buttons = event[4] & (kit::kMouseLeft | kit::kMouseRight);
    read_input(e);
    if (e.state.dialog_kind != kDialogNone) close_dialog(e);
    if (!settings_open(e)) open_settings(e);
    settings_frame(e);
    kit::set_draw_target(kit, kit::kBackBuffer);
    draw_settings(e);  // the screen alone: the scene under it is not what is tested
  }
  close_settings(e, true);
  end_transition(e);  // its snapshot is a drawable of the shared kit
  e.services.switch_window_mode(e, 0);  // the next run starts in the window again
  std::swap(e.dot_font, shared_dots());
  kit.input.buttons = 0;
  return 0;
}
