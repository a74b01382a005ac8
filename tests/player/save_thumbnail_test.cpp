// A thumbnail made from the scene blends only the points it samples; these
// tests hold it to the whole composed picture, pixel for pixel, on busy
// scenes: a painted background with a part, an overlay and sprites with
// varying alpha, the message window with its text, name plate and face,
// objects (never in a thumbnail), choices and a click map.
#include <gtest/gtest.h>

#include "graphics/layers.h"
#include "kit/bytes.h"
#include "save_rig.h"
#include "text/text_module.h"

namespace quor {
namespace {

constexpr int kScreenW = 640, kScreenH = 480;

// Alpha and colour both vary with the position, so that a point taken from
// the wrong pixel or blended in the wrong order shows.
std::uint32_t see_through(int x, int y, int seed) {
  const auto a = static_cast<std::uint32_t>((x * 7 + y * 3 + seed) % 256);
  return a << 24 | static_cast<std::uint32_t>(x * 5 + seed) % 256 << 16 | static_cast<std::uint32_t>(y * 3) % 256 << 8 |
         static_cast<std::uint32_t>(x ^ y) % 256;
}

void add_busy_pictures(test::TextRig& r) {
  r.e.graphic_cache.sprite_sets = {"#A", "BODY", "EYES,20,30", "#B", "BODY2", "#F", "FACEPIC"};
  r.e.graphic_cache.background_sets = {"#ROOMSET", "ROOM", "LAMP,500,20"};
  r.add_painted("ROOM", kScreenW, kScreenH, [](int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>(x * 131 + y * 17); });
  r.add_painted("LAMP", 120, 200, [](int x, int y) { return see_through(x, y, 11); });
  r.add_painted("BODY", 150, 330, [](int x, int y) { return see_through(x, y, 40); });
  r.add_painted("BODY2", 170, 300, [](int x, int y) { return see_through(y, x, 90); });
  r.add_painted("EYES", 60, 20, [](int x, int y) { return see_through(x, y, 200); });
  r.add_painted("FACEPIC", 64, 64, [](int x, int y) { return see_through(x, y, 7); });
  r.add_painted("RAIN", kScreenW, kScreenH, [](int x, int y) { return (x + y) % 9 == 0 ? 0x80C8D8FFu : 0u; });
  r.add_painted("SYS_TW", 300, 140, [](int x, int y) { return see_through(x, y, 33) | 0x40000000u; });
  r.add_painted("SYS_NP", 120, 30, [](int x, int y) { return see_through(x, y, 77); });
  r.add_painted("SYS_SEL", 200, 40, [](int x, int y) { return see_through(x, y, 150); });
  r.add_picture("O1", 40, 40, 0xFF0000FF);
  r.add_painted("MAPBASE", kScreenW, kScreenH, [](int x, int y) { return see_through(x, y, 1) | 0x80000000u; });
  r.add_picture("MAPHOVER", kScreenW, kScreenH, 0xFFFFFFFF);
  r.add_script("_MAP", "#RULE_MAP_OLD\nMAP01:\nGRA:MAPBASE,MAPHOVER,0\n*,10,10,50,50\n:\n");
}

constexpr char kBusyStory[] = R"(@BG #ROOMSET,0
@SPR A,B,0
@FACE F,0
@OVR RAIN,0
@OBJECT ON
@OBJ_LOAD 0,O1
@OBJ_SET 0,40,50
>$0
一行目です。\
二行目です。
)";

// Pixel (row k, column l) of a w x h thumbnail of the whole picture: source
// row (H * 16 / h) * k / 16 and column (W * 16 / w) * l / 16, at most the last.
std::vector<std::uint32_t> sampled(const kit::Image& scene, int w, int h) {
  std::vector<std::uint32_t> out;
  for (int k = 0; k < h; ++k) {
    const int row = std::min(scene.height * 16 / h * k / 16, scene.height - 1);
    for (int l = 0; l < w; ++l)
      out.push_back(scene.pixels[static_cast<std::size_t>(row * scene.width + std::min(scene.width * 16 / w * l / 16, scene.width - 1))]);
  }
  return out;
}

std::vector<int> points(int size, int count) {
  std::vector<int> out;
  for (int k = 0; k < count; ++k) out.push_back(std::min(size * 16 / count * k / 16, size - 1));
  return out;
}

TEST(SaveThumbnail, ThePointsOfTheSceneAreThoseOfTheWholePicture) {
  struct Case {
    const char* scene;
    std::string script;
    int scene_mode;
  } cases[] = {
      {"story", std::string(kBusyStory) + "@CLICK\n", kSceneStory},
      {"choice", std::string(kBusyStory) + "@SELECT\n{\n<左へ\n\t!V1 = 1\n<右へ\n\t!V1 = 2\n}\n", kSceneChoice},
      {"click map", "@BG #ROOMSET,0\n@SPR A,B,0\n@CLICKMAP map01\n{\n<a\n\t!V1 = 1\n}\n", kSceneClickMap},
      {"colour overlay, no window", "@BG ROOM,0\n@SPR A,0\n@OVR S00F4,0\n@WIN_CLOSE\n@CLICK\n", kSceneStory},
  };
  const std::pair<int, int> sizes[] = {{32, 24}, {200, 150}, {7, 5}, {1, 1}, {640, 480}, {1000, 37}};
  for (const Case& c : cases) {
    test::SaveRig rig(std::string("thumbnail-points-") + c.scene, add_busy_pictures);
    rig.run_script(c.script);
    ASSERT_EQ(rig.e.state.scene_mode, c.scene_mode) << c.scene;
    const kit::Image scene = *kit::find_image(rig.kit.images, compose_scene_image(rig.e));
    for (auto [w, h] : sizes) {
      const std::vector<std::uint32_t> fast = compose_scene_points(rig.e, points(kScreenH, h), points(kScreenW, w));
      EXPECT_TRUE(fast == sampled(scene, w, h)) << c.scene << ", " << w << " x " << h;
    }
  }
}

TEST(SaveThumbnail, TheSavedThumbnailIsTheWholeSceneSampled) {
  test::SaveRig rig("thumbnail-saved", add_busy_pictures);
  rig.run_script(std::string(kBusyStory) + "@CLICK\n");
  ASSERT_FALSE(rig.e.typing.speaker.empty());
  ASSERT_EQ(save_game(rig.e, 1), 0);
  const kit::Image scene = *kit::find_image(rig.kit.images, compose_scene_image(rig.e));
  const std::vector<std::uint32_t> expected = sampled(scene, test::kThumbWidth, test::kThumbHeight);
  const std::vector<std::uint8_t> file = rig.bytes(1);
  ASSERT_GE(file.size(), kSlotHeaderSize + 4 * expected.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < expected.size(); ++i)
    differing += kit::read_u32(file, kSlotHeaderSize + 4 * i) != expected[i];
  EXPECT_EQ(differing, 0u);
  // Not a blank: the scene's layers are in it.
  EXPECT_NE(expected[0], expected[expected.size() / 2]);
}

TEST(SaveThumbnail, NoSceneNoPicture) {
  test::SaveRig rig("thumbnail-none", add_busy_pictures);
  rig.run_script(std::string(kBusyStory) + "@CLICK\n");
  rig.e.state.scene_mode = kSceneNone;
  EXPECT_EQ(compose_scene_points(rig.e, points(kScreenH, 3), points(kScreenW, 4)), std::vector<std::uint32_t>(12, 0u));
  rig.e.state.screen_width = 0;  // no image can be made of such a screen
  EXPECT_TRUE(compose_scene_points(rig.e, points(kScreenH, 3), std::vector<int>{0, 0, 0, 0}).empty());
}

}  // namespace
}  // namespace quor
