#pragma once
// Small scripts compiled in memory, run frame by frame on the engine rig as
// the main loop would run them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics_fixture.h"
#include "kit/bytes.h"

namespace quor::test {

class CommandRig {
 public:
  explicit CommandRig(int width = 64, int height = 48) : g(width, height) {
    // The blocking effects' inner frames only compose and present, without
    // the input and sound of the real one.
    g.e.services.inner_frame = [](Engine& e) {
      compose_frame(e);
      kit::present(e.kit);
      return 0;
    };
  }

  // The compiled form of a UTF-8 source; a compile error fails the test. The
  // script ends in an idle loop that marks the end in V9999 and then yields
  // every frame, so that state stays as the script left it.
  static std::vector<std::uint8_t> compile(std::string_view utf8_source) {
    std::string source(utf8_source);
    source += "\n!V9999 = 1\n:idle_end\n@GAME\n@GO idle_end\n";
    return EngineRig::compile(source);
  }

  // Starts compiled bytes in the story slot.
  void start(std::vector<std::uint8_t> bytes) {
    g.put_script("MAIN", std::move(bytes));
    write_variable(g.e.vars, 9999, 0);
    g.e.state.scene_mode = kSceneStory;
    ASSERT_EQ(change_script(g.e, "MAIN", false), 0);
  }

  // Runs a script until it reaches its end, frame by frame; false when it
  // has not ended within `limit` frames.
  bool run(std::string_view utf8_source, int limit = 400) {
    start(compile(utf8_source));
    return run_to_end(limit);
  }

  bool run_to_end(int limit = 400) {
    for (int i = 0; i < limit && !ended(); ++i) frame();
    return ended();
  }

  bool ended() { return read_variable(g.e.vars, 9999) == 1; }

  // One frame of the main loop: the story runs unless an effect holds it,
  // then the frame is composed and presented.
  void frame() {
    EngineState& s = g.e.state;
    s.frame_start = kit::now_ms(g.kit);
    if (s.blocking_visual == 0 && s.scene_mode == kSceneStory) run_story_steps(g.e);
    g.frame();
    ++s.frame_counter;
  }

  // Frames until the blocking state ends (at most `limit`).
  int frames_while_blocked(int limit = 400) {
    int frames = 0;
    while (g.e.state.blocking_visual != 0 && frames < limit) {
      frame();
      ++frames;
    }
    return frames;
  }

  int var(int code) { return read_variable(g.e.vars, code); }
  const SpriteSlot& slot(int i) const { return g.e.layers.slots[static_cast<std::size_t>(i)]; }
  std::uint32_t pixel(int x, int y) const { return g.screen_pixel(x, y); }

  GraphicsEngine g;
};

// Offset of the arguments of the `nth` record of `kind` in a compiled
// script file (its 16-byte header included); -1 when there is none.
inline int record_arguments(const std::vector<std::uint8_t>& file, RecordKind kind, int nth = 0) {
  constexpr std::size_t kHeader = 16;
  if (file.size() < kHeader) return -1;
  std::size_t code_size = kit::read_u32(file, 4);
  std::size_t at = kHeader, end = std::min(file.size(), kHeader + code_size);
  while (at + 4 <= end && file[at + 2] != 0) {
    if (file[at + 3] == static_cast<std::uint8_t>(kind) && nth-- == 0) return static_cast<int>(at + 4);
    at += 3 + file[at + 2];
  }
  return -1;
}

}  // namespace quor::test
