// The frame loop when frames run late: the loop measures each frame, and the
// next frame's wait timer and transitions catch up by the frames skipped.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/main_loop.h"
#include "graphics/layers.h"
#include "kit/platform.h"
#include "support/engine_rig.h"

namespace quor {
namespace {

// A headless platform whose clock every frame runs `late_ms` late: the time
// moves on in the pump, which the loop calls between a frame's work and its
// measurement. `watch` sees the state after each frame's work; the pump of
// frame `frames` ends the loop.
class LateClock : public kit::Platform {
 public:
  LateClock(std::unique_ptr<kit::Platform> inner, int late_ms, int frames, std::function<void()> watch)
      : inner_(std::move(inner)), late_ms_(late_ms), frames_(frames), watch_(std::move(watch)) {}

  int pump(kit::Kit& kit) override {
    watch_();
    now_ += late_ms_;
    if (++pumped_ >= frames_) return -1;
    return inner_->pump(kit);
  }
  int now_ms() override { return now_; }

  int open(kit::Kit& kit) override { return inner_->open(kit); }
  void close(kit::Kit& kit) override { inner_->close(kit); }
  void present(kit::Kit& kit, const kit::Image& frame, const kit::FrameChanges& changes) override {
    inner_->present(kit, frame, changes);
  }
  int apply_display(kit::Kit& kit) override { return inner_->apply_display(kit); }
  void set_window_position(kit::Kit& kit, int x, int y) override { inner_->set_window_position(kit, x, y); }
  void set_window_icon(kit::Kit& kit, const kit::Image& icon) override { inner_->set_window_icon(kit, icon); }
  double current_scale(kit::Kit& kit) override { return inner_->current_scale(kit); }
  std::vector<kit::DisplayMode> display_modes() override { return inner_->display_modes(); }
  void desktop_size(int& width, int& height) override { inner_->desktop_size(width, height); }
  void work_area_size(int& width, int& height) override { inner_->work_area_size(width, height); }
  int refresh_rate() override { return inner_->refresh_rate(); }
  void show_message_box(std::string_view title, std::string_view message) override {
    inner_->show_message_box(title, message);
  }
  bool clocked_audio() const override { return inner_->clocked_audio(); }

 private:
  std::unique_ptr<kit::Platform> inner_;
  int late_ms_, frames_;
  std::function<void()> watch_;
  int now_ = 0;
  int pumped_ = 0;
};

// Runs the main loop for `frames` frames, each `late_ms` long, recording
// `observe()` after every frame's work.
std::vector<int> run_late_frames(test::EngineRig& rig, int late_ms, int frames, const std::function<int()>& observe) {
  std::vector<int> seen;
  rig.kit.platform = std::make_unique<LateClock>(std::move(rig.kit.platform), late_ms, frames,
                                                 [&] { seen.push_back(observe()); });
  run_main_loop(rig.e);
  return seen;
}

// Frames after the first are measured late, so the wait timer loses
// 16 ms for the frame itself and 16 ms for each frame skipped; from 144 ms
// on the loop gives up catching up.
TEST(FrameStep, WaitTimerCountsTheSkippedFrames) {
  struct Case {
    int late_ms;
    int per_frame;  // wait timer drop of every frame after the first
  } cases[] = {{0, 16}, {15, 16}, {16, 32}, {31, 32}, {48, 64}, {100, 112}, {143, 144}, {144, 16}, {400, 16}};
  for (const Case& c : cases) {
    test::EngineRig rig;
    rig.e.state.wait_timer = 10000;
    std::vector<int> timer = run_late_frames(rig, c.late_ms, 4, [&] { return rig.e.state.wait_timer; });
    EXPECT_EQ(timer, (std::vector<int>{10000 - 16, 10000 - 16 - c.per_frame, 10000 - 16 - 2 * c.per_frame,
                                       10000 - 16 - 3 * c.per_frame}))
        << c.late_ms << " ms late";
  }
}

TEST(FrameStep, WaitTimerStopsAtZero) {
  test::EngineRig rig;
  rig.e.state.wait_timer = 100;
  std::vector<int> timer = run_late_frames(rig, 80, 3, [&] { return rig.e.state.wait_timer; });
  EXPECT_EQ(timer, (std::vector<int>{84, 0, 0}));  // 84 - 16 * 6 stops at 0
}

// A transition counts its progress up (kind 16) or down (kind 1) by its
// step times the frames skipped plus one, so a late run ends it in fewer
// frames.
TEST(FrameStep, TransitionsCatchUpOnSkippedFrames) {
  struct Case {
    int kind, late_ms;
    std::vector<int> progress;
  } cases[] = {
      {16, 16, {1, 3, 5, 7}},
      {16, 48, {1, 5, 9, 13}},
      {16, 200, {1, 2, 3, 4}},  // too late to catch up
      {1, 16, {223, 159, 95, 31}},
      {1, 32, {223, 127, 31, 0}},
  };
  for (const Case& c : cases) {
    test::EngineRig rig;
    rig.add_picture("DUSK", 640, 480, 0xFF402010u);
    rig.add_picture("DAWN", 640, 480, 0xFF102040u);
    set_background(rig.e, "DUSK", -1);
    rig.frame();
    set_background(rig.e, "DAWN", c.kind);
    ASSERT_EQ(rig.e.transition.kind, c.kind);
    std::vector<int> progress =
        run_late_frames(rig, c.late_ms, 4, [&] { return rig.e.transition.progress; });
    EXPECT_EQ(progress, c.progress) << "kind " << c.kind << ", " << c.late_ms << " ms late";
  }
}

}  // namespace
}  // namespace quor
