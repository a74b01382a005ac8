#pragma once
// The engine rig for the text tests: the window has a small layout, and the
// text face is the installed gothic face at a small size so that glyphs
// render quickly.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/engine_rig.h"
#include "text/glyphs.h"
#include "text/typing.h"
#include "text/window.h"

namespace quor::test {

// cell width, line height, characters per line, lines per page, frame size,
// window position, text layer size, text position.
inline WindowLayout small_layout() { return {24, 30, 10, 4, 300, 140, 20, 320, 280, 130, 10, 5}; }

// The engine rig with the message window laid out and the glyph atlas built.
struct TextRig : EngineRig {
  // `configure` may change the configuration and the state before the
  // window is laid out and the atlas is built.
  explicit TextRig(const std::function<void(TextRig&)>& configure = {}, int width = 640, int height = 480,
                   const kit::HeadlessOptions& options = {})
      : EngineRig(width, height, options) {
      e.atlas.face_name = kit::sjis("ＭＳ ゴシック");
    e.atlas.text_size = 14;
    e.atlas.cell_size = 30;
    e.typing.speed_step = 0;
    e.config.layout_a = e.config.layout_b = small_layout();
    e.config.name_plate = {120, 30, 10, -34, 100, 24, 8, 3};
    setting(e.vars, kSettingWindowOpacity) = 255;
    if (configure) configure(*this);
    init_message_window(e);
    build_glyph_atlas(e);
    system_variable(e.vars, 53001) = 1;  // a story is being played
  }

  // Starts `utf8_source` in the story slot and runs frames of story work
  // (steps, one typing frame, the picture) until the script waits or
  // `frames` pass.
  void run_script(std::string_view utf8_source, int frames = 50) {
    add_script("MAIN", utf8_source);
    ASSERT_EQ(change_script(e, "MAIN", false), 0);
    story_frames(frames);
  }

  void story_frames(int frames) {
    for (int i = 0; i < frames; ++i) {
      if (e.state.scene_mode != kSceneStory) return;
      if (e.state.text_wait == kWaitNone) {
        int steps = 0;
        while (steps++ < 100 && e.state.scene_mode == kSceneStory && e.state.text_wait == kWaitNone &&
               interpreter_step(e) == kStepContinue) {
        }
      }
      type_message_frame(e);
      compose_frame(e);
      if (e.state.text_wait != kWaitNone && !typing_busy(e)) return;
    }
  }

  // Hands a message over and types frames until it is finished.
  void type(std::string_view utf8, int frame_limit = 1000) {
    hand_over_message(e, kit::sjis(utf8));
    for (int i = 0; i < frame_limit && typing_busy(e); ++i) type_message_frame(e);
  }

  // The laid-out lines as "line:column:text" in UTF-8.
  std::vector<std::string> laid_out() const {
    std::vector<std::string> out;
    for (const LaidOutLine& l : e.typing.laid_out)
      out.push_back(std::to_string(l.line) + ":" + std::to_string(l.column) + ":" + kit::sjis_to_utf8(l.text));
    return out;
  }

  kit::Image& text_layer() { return *kit::find_image(kit.images, e.window.text_layer.image); }
};

// Alpha of a text-layer rectangle's pixels: true when any is not zero.
inline bool any_ink(const kit::Image& image, int x1, int y1, int x2, int y2) {
  for (int y = std::max(0, y1); y < std::min(image.height, y2); ++y)
    for (int x = std::max(0, x1); x < std::min(image.width, x2); ++x)
      if (image.pixels[static_cast<std::size_t>(y) * image.width + x] >> 24) return true;
  return false;
}

}  // namespace quor::test
