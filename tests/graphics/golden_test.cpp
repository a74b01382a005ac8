// Chosen frames of every transition kind over a fixed scene, compared with
// stored pictures in tests/fixtures/golden. A differing frame is written to
// golden-actual/ in the build folder. Run with QUOR_UPDATE_GOLDEN=1 to write
// the stored pictures anew (that run fails; the next one checks them); a
// stored picture changes only with an explanation in the commit that
// changes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "graphics/layers.h"
#include "graphics/transition.h"
#include "graphics_fixture.h"
#include "resources/png_io.h"
#include "support/golden.h"
#include "support/paths.h"

namespace quor {
namespace {

constexpr int kWidth = 160, kHeight = 120;

std::uint32_t opaque(int r, int g, int b) {
  return 0xFF000000u | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
         static_cast<std::uint32_t>(b);
}

// The old scene: a warm gradient with a round sprite; the new one: a cool
// gradient with stripes and a half-transparent overlay band.
void add_scene_pictures(test::GraphicsEngine& g) {
  g.add_painted("DUSK", kWidth, kHeight, [](int x, int y) { return opaque(80 + x, 40 + y, 30); });
  g.add_painted("DAWN", kWidth, kHeight,
                [](int x, int y) { return opaque(20, 60 + y, ((x / 10) % 2) ? 220 : 150); });
  g.add_painted("MOON", 40, 40, [](int x, int y) {
    int dx = x - 20, dy = y - 20;
    return dx * dx + dy * dy < 400 ? opaque(250, 250, 200) : 0u;
  });
  g.add_painted("BAND", kWidth, kHeight,
                [](int, int y) { return y >= 80 && y < 100 ? 0x80FFFFFFu : 0u; });
  g.add_painted("RULE", kWidth, kHeight, [](int x, int y) {
    int level = (x * 2 + y) % 256;
    return opaque(level, level, level);
  });
  g.e.graphic_cache.sprite_sets = {"#MOON", "MOON"};
}

void show_old_scene(test::GraphicsEngine& g) {
  set_background(g.e, "DUSK", -1);
  std::string_view names[] = {"MOON"};
  set_sprite_names(g.e, names);
  set_sprites(g.e, -1);
  g.frame();
}

// Starts the transition the way the scripts do: the mask first where the
// kind needs one, then the change.
void start(test::GraphicsEngine& g, int code) {
  static const int kPatterns[] = {3, 4, 2, 0, 1, 5};  // for kinds 5-10
  if (code >= 5 && code <= 10) build_mask(g.e, kPatterns[code - 5]);
  if (code == 126) {
    clear_sprites(g.e, 0);
    set_background(g.e, "DAWN", 0);
    set_overlay(g.e, "BAND", 0);
    rule_fade(g.e, 340, "RULE");
    return;
  }
  clear_sprites(g.e, 0);
  set_background(g.e, "DAWN", 0);
  set_overlay(g.e, "BAND", code);
}

std::filesystem::path golden_path(const std::string& name) {
  return test::source_dir() / "tests/fixtures/golden" / (name + ".png");
}

kit::Image screen_picture(const test::GraphicsEngine& g) {
  kit::Image image = g.kit.back_buffer;
  image.has_alpha = false;
  for (std::uint32_t& p : image.pixels) p |= 0xFF000000u;
  return image;
}

void expect_matches_golden(const test::GraphicsEngine& g, const std::string& name) {
  kit::Image actual = screen_picture(g);
  std::string error;
  if (test::golden_switch_took_over(golden_path(name), actual)) return;
  kit::Image expected;
  ASSERT_TRUE(read_png_file(golden_path(name).string(), expected, error)) << name << ": " << error;
  ASSERT_EQ(expected.width, actual.width) << name;
  ASSERT_EQ(expected.height, actual.height) << name;
  int differing = 0, first = -1;
  for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
    if ((actual.pixels[i] & 0xFFFFFF) != (expected.pixels[i] & 0xFFFFFF)) {
      if (first < 0) first = static_cast<int>(i);
      ++differing;
    }
  }
  if (differing != 0) {
    std::filesystem::path out = test::binary_dir() / "golden-actual";
    std::filesystem::create_directories(out);
    write_png_file((out / (name + ".png")).string(), actual, error);
  }
  EXPECT_EQ(differing, 0) << name << ": first at " << first % kWidth << "," << first / kWidth;
}

struct GoldenCase {
  int code;
  int frames[2];
};

class TransitionGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(TransitionGolden, ChosenFramesMatchTheStoredPictures) {
  const GoldenCase& c = GetParam();
  test::GraphicsEngine g(kWidth, kHeight);
  add_scene_pictures(g);
  show_old_scene(g);
  start(g, c.code);
  int frame = 0;
  for (int wanted : c.frames) {
    while (frame < wanted) {
      g.frame();
      ++frame;
    }
    ASSERT_NE(g.e.transition.kind, 0) << "ended before frame " << wanted;
    expect_matches_golden(g, "transition_" + std::to_string(c.code) + "_frame" + std::to_string(wanted));
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, TransitionGolden,
    ::testing::Values(GoldenCase{1, {2, 5}}, GoldenCase{2, {4, 10}}, GoldenCase{3, {16, 48}},
                      GoldenCase{5, {4, 10}}, GoldenCase{6, {8, 20}}, GoldenCase{7, {16, 40}},
                      GoldenCase{8, {4, 10}}, GoldenCase{9, {8, 20}}, GoldenCase{10, {16, 40}},
                      GoldenCase{11, {10, 25}}, GoldenCase{12, {8, 20}}, GoldenCase{13, {10, 25}},
                      GoldenCase{14, {8, 20}}, GoldenCase{15, {8, 20}}, GoldenCase{16, {1, 3}},
                      GoldenCase{17, {1, 3}}, GoldenCase{18, {1, 3}}, GoldenCase{126, {5, 12}},
                      GoldenCase{133, {10, 25}}),
    [](const ::testing::TestParamInfo<GoldenCase>& param_info) { return "Code" + std::to_string(param_info.param.code); });

// The update switch: only the value 1 rewrites, never under CI; a value that
// looks like a yes but is not 1 is refused rather than silently compared.
TEST(GoldenSwitch, RewritesOnlyOnOneOutsideCi) {
  struct Case {
    const char* update;
    const char* ci;
    test::GoldenSwitch expected;
  } cases[] = {
      {nullptr, nullptr, test::GoldenSwitch::kCompare}, {"", nullptr, test::GoldenSwitch::kCompare},
      {"0", "true", test::GoldenSwitch::kCompare},      {"1", nullptr, test::GoldenSwitch::kRewrite},
      {"1", "", test::GoldenSwitch::kRewrite},          {"1", "true", test::GoldenSwitch::kRefused},
      {"yes", nullptr, test::GoldenSwitch::kRefused},   {"true", nullptr, test::GoldenSwitch::kRefused},
      {"10", nullptr, test::GoldenSwitch::kRefused},
  };
  for (const Case& c : cases) {
    test::GoldenDecision decision = test::golden_switch(c.update, c.ci);
    EXPECT_EQ(decision.action, c.expected) << (c.update ? c.update : "unset") << " / CI " << (c.ci ? c.ci : "unset");
    EXPECT_EQ(decision.reason.empty(), c.expected != test::GoldenSwitch::kRefused);
  }
}

}  // namespace
}  // namespace quor
