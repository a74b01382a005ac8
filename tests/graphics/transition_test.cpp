#include <gtest/gtest.h>

#include "graphics/cache.h"
#include "graphics/layers.h"
#include "graphics/transition.h"
#include "graphics_fixture.h"

namespace quor {
namespace {

constexpr std::uint32_t kOld = 0xFF0000, kNew = 0x0000FF;

// A 160 x 120 screen: the old scene is red, the new one blue.
class TransitionScene : public ::testing::Test {
 protected:
  TransitionScene() : g(160, 120) {
    g.add_picture("OLD", 160, 120, 0xFF000000 | kOld);
    g.add_picture("NEW", 160, 120, 0xFF000000 | kNew);
    set_background(g.e, "OLD", -1);
    g.frame();
  }
  void change(int code) { set_background(g.e, "NEW", code); }
  // Frames until the transition ends (the ending frame counts).
  int frames_to_end(int skip = 0, int limit = 20000) {
    int frames = 0;
    while (g.e.transition.kind != 0 && frames < limit) {
      g.e.state.frame_skip = skip;
      g.frame();
      ++frames;
    }
    return frames;
  }
  void restart() {
    end_transition(g.e);
    g.e.state.step_again = 0;
    set_background(g.e, "OLD", -1);
    g.frame();
  }
  test::GraphicsEngine g;
};

TEST_F(TransitionScene, StartByEffectCode) {
  struct Case {
    int code, forced;
    bool snapshot;
    int step_again, kind, progress, blocking;
  } cases[] = {
      {0, 0, true, 1, 0, 0, 0},        // snapshot only
      {4, 0, false, 0, 0, 0, 0},       // cut
      {19, 0, false, 0, 0, 0, 0},      // no such transition: a cut
      {127, 0, false, 0, 0, 0, 0},
      {1, 0, true, 0, 1, 255, 2},
      {1, 1, true, 0, 1, 255, 1},      // forced effects are not cut by a click
      {11, 0, true, 0, 11, 0, 2},
      {15, 0, true, 0, 15, 255, 2},
      {137, 0, true, 0, 127, 1000, 2},
      {255, 0, true, 0, 127, 12800, 2},
  };
  for (const Case& c : cases) {
    restart();
    g.sys(53003) = c.forced;
    g.sys(53019) = 7;
    g.e.state.step_again = c.code == 4 ? 1 : 0;
    start_transition(g.e, c.code);
    const Transition& t = g.e.transition;
    EXPECT_EQ(t.snapshot != -1, c.snapshot) << c.code;
    EXPECT_EQ(g.e.state.step_again, c.step_again) << c.code;
    EXPECT_EQ(t.kind, c.kind) << c.code;
    if (c.kind != 0) {
      EXPECT_EQ(t.progress, c.progress) << c.code;
    }
    EXPECT_EQ(g.e.state.blocking_visual, c.blocking) << c.code;
    EXPECT_EQ(g.sys(53019), c.snapshot ? 0 : 7) << c.code;
  }
  EXPECT_NE(g.e.transition.rule, -1);  // made by the pattern transition
}

TEST_F(TransitionScene, FramesByKindSpeedAndFrameSkip) {
  struct Case {
    int code, speed, skip, frames;
  } cases[] = {
      {1, 0, 0, 8},     // 255 - 32 n < 0
      {1, 0, 1, 4},     // twice the step with one skipped frame
      {3, 0, 0, 64},
      {5, 0, 0, 16},
      {10, 0, 2, 13},   // 4 + 8k a frame
      {11, 0, 0, 38},   // w = p until it passes 160 / 32 + 32
      {11, 1, 0, 13},   // w = 3p: three times faster
      {12, 4, 0, 120},  // w = p / 4 until it passes 120 / 24 + 24
      {14, 4, 0, 256},
      {16, 0, 0, 6},    // 32p passes 160
      {17, 0, 0, 5},    // 20p passes 3 * 160 / 5
      {18, 2, 1, 5},    // 10p, two steps a frame
      {137, 0, 0, 59},  // 1000 / 17 rounded up
  };
  for (const Case& c : cases) {
    restart();
    g.sys(53011) = c.speed;
    change(c.code);
    EXPECT_EQ(frames_to_end(c.skip), c.frames) << "code " << c.code << " speed " << c.speed;
    EXPECT_EQ(g.sys(53011), 0);
    EXPECT_EQ(g.e.state.blocking_visual, 0);
    EXPECT_EQ(g.e.transition.snapshot, -1);
    EXPECT_EQ(g.screen_pixel(80, 60), kNew);
  }
}

TEST_F(TransitionScene, KindTenConsumesTheFrameSkip) {
  change(10);
  g.e.state.frame_skip = 3;
  transition_frame(g.e);
  EXPECT_EQ(g.e.state.frame_skip, 0);
  EXPECT_EQ(g.e.transition.progress, 255 - 28);
}

TEST_F(TransitionScene, TimedWipeThatReachesZeroEnds) {
  set_background(g.e, "NEW", 0);
  g.add_picture("RULE", 160, 120, 0xFF808080);
  rule_fade(g.e, 170, "RULE");
  EXPECT_EQ(g.e.state.blocking_visual, 0);  // the script goes on
  EXPECT_EQ(g.e.state.step_again, 0);
  EXPECT_EQ(frames_to_end(), 10);
  EXPECT_EQ(g.e.transition.mask_name, "RULE");

  restart();
  set_background(g.e, "NEW", 0);
  rule_fade(g.e, 170, "NO_SUCH_RULE");  // draws nothing, but still takes its time
  EXPECT_EQ(g.e.transition.mask_image, -1);
  g.frame();
  EXPECT_EQ(g.screen_pixel(80, 60), kNew);
  EXPECT_EQ(frames_to_end(), 9);
}

TEST_F(TransitionScene, PixelsOfTheFirstFrames) {
  struct Probe {
    int x, y;
    std::uint32_t colour;
  };
  struct Case {
    int code, frames;
    std::vector<Probe> probes;
  } cases[] = {
      // p = 223: the kit weighs the old picture 223 / 255.
      {1, 1, {{5, 5, 0xDF0020}}},
      // w = 10: strip 0 keeps columns 0-21, strip 1 columns 32-54.
      {11, 10, {{21, 0, kOld}, {22, 0, kNew}, {54, 119, kOld}, {55, 119, kNew}, {153, 5, kOld}, {154, 5, kNew}}},
      {13, 10, {{138, 0, kOld}, {137, 0, kNew}, {160 - 32 - 23, 3, kOld}, {160 - 32 - 24, 3, kNew}}},
      {12, 10, {{0, 13, kOld}, {0, 14, kNew}, {100, 24 + 14, kOld}, {100, 24 + 15, kNew}}},
      // w = 32, n = 128: even columns from the left and their mirrors from the right.
      {16, 1, {{0, 0, kOld}, {1, 0, kNew}, {126, 7, kOld}, {128, 7, kNew}, {129, 7, kOld}, {159, 7, kOld}}},
      // r = 20 around (80, 60).
      {17, 1, {{80, 60, kNew}, {80, 39, kOld}, {80, 41, kNew}, {0, 60, kOld}, {59, 60, kOld}, {61, 60, kNew}}},
      // radius 96 - 20 = 76 inside.
      {18, 1, {{80, 60, kOld}, {0, 0, kNew}, {5, 60, kOld}, {3, 60, kNew}}},
  };
  for (const Case& c : cases) {
    restart();
    change(c.code);
    for (int i = 0; i < c.frames; ++i) g.frame();
    for (const Probe& p : c.probes) {
      EXPECT_EQ(g.screen_pixel(p.x, p.y), p.colour) << "code " << c.code << " at " << p.x << "," << p.y;
    }
  }
}

TEST_F(TransitionScene, ChangesThatContinueShareOneSnapshot) {
  g.add_picture("GIRL", 20, 20, 0xFF00FF00);
  g.e.graphic_cache.sprite_sets = {"#GIRL", "GIRL"};
  EXPECT_FALSE(background_command(g.e, "NEW", 0, false));
  int snapshot = g.e.transition.snapshot;
  std::string_view names[] = {"GIRL"};
  set_sprite_names(g.e, names);
  set_sprites(g.e, 0);
  g.frame();  // even a frame in between does not replace the first snapshot
  start_transition(g.e, 5);  // UPDATE 5
  EXPECT_EQ(g.e.transition.snapshot, snapshot);
  EXPECT_EQ(g.e.transition.kind, 5);
  const kit::Drawable* picture = kit::find_drawable(g.kit, snapshot);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->image.pixels[0] & 0xFFFFFF, kOld);
}

TEST_F(TransitionScene, ClickCutsABackgroundTransitionButNotASpriteOne) {
  change(2);
  EXPECT_EQ(g.e.state.blocking_visual, 2);
  g.sys(53011) = 3;
  cut_transition(g.e);
  EXPECT_EQ(g.e.transition.kind, 0);
  EXPECT_EQ(g.sys(53019), 1);
  EXPECT_EQ(g.sys(53011), 0);
  EXPECT_EQ(g.e.state.blocking_visual, 0);

  g.e.graphic_cache.sprite_sets = {"#S", "NEW"};
  std::string_view names[] = {"S"};
  set_sprite_names(g.e, names);
  set_sprites(g.e, 2);
  EXPECT_EQ(g.e.state.blocking_visual, 3);  // the click handling cuts only state 2
}

TEST_F(TransitionScene, WipesThroughTheMaskLastBuilt) {
  build_mask(g.e, 1);  // MAKE_MASK makes no rule image by itself
  EXPECT_EQ(g.e.transition.rule, -1);
  change(8);
  EXPECT_NE(g.e.transition.rule, -1);
  g.frame();  // threshold 16, hard edge: columns whose level is above it keep the old picture
  EXPECT_EQ(g.screen_pixel(0, 50), kNew);    // level 0
  EXPECT_EQ(g.screen_pixel(1, 50), kOld);    // its mirror column 158's level 253
  EXPECT_EQ(g.screen_pixel(80, 50), kOld);   // level 127
}

TEST(Masks, PatternLevels) {
  test::GraphicsEngine g(64, 48);
  auto level = [&](int x, int y) {
    return kit::find_image(g.kit.images, g.e.transition.mask_image)->index[static_cast<std::size_t>(y) * 64 + x];
  };
  build_mask(g.e, 0);
  EXPECT_EQ(level(9, 0), 0);
  EXPECT_EQ(level(9, 47), 0);
  EXPECT_EQ(level(9, 24), 24 * 255 / 48);
  EXPECT_EQ(level(9, 23), 24 * 255 / 48);  // the mirror of row 24
  EXPECT_EQ(level(9, 1), 46 * 255 / 48);   // odd rows carry the mirrored ramp
  EXPECT_EQ(kit::find_image(g.kit.images, g.e.transition.mask_image)->palette[200], 0xC8C8C8C8u);
  build_mask(g.e, 1);
  EXPECT_EQ(level(32, 7), 32 * 255 / 64);
  EXPECT_EQ(level(63, 7), 0);
  build_mask(g.e, 3);
  for (int y = 4; y < 8; ++y)
    for (int x = 8; x < 12; ++x) EXPECT_EQ(level(x, y), level(8, 4));
  build_mask(g.e, 5);
  EXPECT_EQ(level(10, 46), 0);  // rows H - 2, H - 4 ... keep their first level
  bool any_set = false;
  for (int y = 1; y < 48; y += 2) any_set |= level(0, y) != 0 && level(0, y) == level(63, y);
  EXPECT_TRUE(any_set);
}

TEST(Shake, HorizontalDefaultSwingsForEightStepsOfThreeFrames) {
  test::GraphicsEngine g;
  start_shake(g.e, 0, 0, 0);
  EXPECT_EQ(g.e.state.blocking_visual, 1);
  std::vector<int> xs;
  for (int i = 0; i < 25; ++i) {
    int x = 0, y = 0;
    advance_shake(g.e, x, y);
    EXPECT_EQ(y, 0);
    if (i % 3 == 0) xs.push_back(x);
    if (i == 22) {
      EXPECT_EQ(g.e.state.blocking_visual, 1);
    }
    if (i == 23) {
      EXPECT_EQ(g.e.state.blocking_visual, 0);
    }
  }
  EXPECT_EQ(xs, (std::vector<int>{10, -8, 7, -6, 5, -3, 2, -1, 0}));
  g.e.state.skip_mode = 1;
  start_shake(g.e, 2, 0x105, 0x1C8);  // low bytes: amplitude 5, length 200, halved to 10 steps
  EXPECT_EQ(g.e.transition.shake.steps, 10);
  EXPECT_EQ(g.e.transition.shake.amplitude, 5);
  int x = 0, y = 0;
  advance_shake(g.e, x, y);
  EXPECT_LT(std::abs(x), 6);
  EXPECT_LT(std::abs(y), 6);
}

}  // namespace
}  // namespace quor
