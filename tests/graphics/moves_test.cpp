#include <gtest/gtest.h>

#include "graphics/layers.h"
#include "graphics/moves.h"
#include "graphics_fixture.h"

namespace quor {
namespace {

// What each inner frame saw of slot 0, and the skip count it reports.
struct InnerFrames {
  static inline std::vector<std::array<int, 3>> seen;
  static inline int skip = 0;
  static int run(Engine& e) {
    const SpriteSlot& s = e.layers.slots[0];
    seen.push_back({s.dx, s.dy, s.opacity});
    compose_frame(e);
    kit::present(e.kit);
    return skip;
  }
};

class SpriteMoves : public ::testing::Test {
 protected:
  SpriteMoves() : g(1280, 720) {
    g.add_picture("BODY", 100, 200, 0xFFFF0000);
    g.e.graphic_cache.sprite_sets = {"#A", "BODY"};
    std::string_view names[] = {"A"};
    set_sprite_names(g.e, names);
    set_sprites(g.e, -1);  // x = 590, y = 520
    g.e.services.inner_frame = InnerFrames::run;
    InnerFrames::seen.clear();
    InnerFrames::skip = 0;
  }
  const SpriteSlot& slot() { return g.e.layers.slots[0]; }
  test::GraphicsEngine g;
};

TEST_F(SpriteMoves, InFadesUpFromTheStartPoint) {
  move_sprite(g.e, SpriteMove::In, 0, 64, 190, 120);  // start offset (-400, -400), 4 frames
  EXPECT_EQ(InnerFrames::seen, (std::vector<std::array<int, 3>>{
                                   {-400, -400, 63}, {-300, -300, 127}, {-200, -200, 191}, {-100, -100, 255}}));
  EXPECT_EQ(slot().dx, 0);
  EXPECT_EQ(slot().opacity, 255);
}

TEST_F(SpriteMoves, OutFadesAwayAndStaysAtTheTarget) {
  InnerFrames::skip = 1;  // every other step is skipped
  move_sprite(g.e, SpriteMove::Out, 0, 64, 690, 520);
  EXPECT_EQ(InnerFrames::seen, (std::vector<std::array<int, 3>>{{0, 0, 255}, {50, 0, 127}}));
  EXPECT_EQ(slot().dx, 100);
  EXPECT_EQ(slot().opacity, 0);
  move_sprite(g.e, SpriteMove::Move, 0, -32, 590, 520);  // negative: straight to the end
  EXPECT_EQ(slot().dx, 0);
  EXPECT_EQ(slot().opacity, 255);
  EXPECT_EQ(InnerFrames::seen.size(), 2u);
}

TEST_F(SpriteMoves, TooShortAnInMoveLeavesTheSpriteAtItsStart) {
  move_sprite(g.e, SpriteMove::In, 0, 8, 600, 500);
  EXPECT_TRUE(InnerFrames::seen.empty());
  EXPECT_EQ(slot().dx, 10);
  EXPECT_EQ(slot().dy, -20);
  g.frame();
  EXPECT_EQ(g.screen_pixel(600, 500), 0xFF0000u);
  EXPECT_EQ(g.screen_pixel(595, 700), 0u);
}

class Scroll : public ::testing::Test {
 protected:
  Scroll() {
    g.add_painted("TALL", 64, 200, [](int, int y) { return 0xFF000000u | static_cast<std::uint32_t>(y) << 8; });
    kit::menu_add(g.kit, "", kit::sjis("セーブ"));
  }
  // The window menu's save entry: a scroll locks the menu while it runs and
  // frees it at the end.
  bool save_entry_enabled() { return g.kit.menu.entries[0].enabled; }
  void lock_save_entry() { kit::menu_enable(g.kit, kit::sjis("セーブ"), false); }
  test::GraphicsEngine g;  // 64 x 48
};

TEST_F(Scroll, RunsItsTravelAndLeavesTheFinalViewAsBackground) {
  struct Case {
    int direction, speed, frames;
    std::uint32_t top_left;  // of the final view
  } cases[] = {{0, 3, 19, 0x000000}, {2, 5, 5, 0x009800}};  // travel 152 at 8 or 32 a frame
  for (const Case& c : cases) {
    int before = kit::presented_frames(g.kit);
    lock_save_entry();
    scroll_picture(g.e, "TALL", c.direction, c.speed);
    EXPECT_TRUE(save_entry_enabled());
    EXPECT_EQ(kit::presented_frames(g.kit) - before, c.frames) << c.direction;
    compose_frame(g.e);
    EXPECT_EQ(g.screen_pixel(0, 0), c.top_left) << c.direction;
  }
}

TEST_F(Scroll, AMousePressStopsItAtOnce) {
  int before = kit::presented_frames(g.kit);
  kit::queue_events(g.kit, {{before + 3, kit::InputEvent::Kind::Press, 0, 0, kit::kMouseLeft, {}}});
  scroll_picture(g.e, "TALL", 0, 0);  // 152 frames if nothing stopped it
  EXPECT_EQ(kit::presented_frames(g.kit) - before, 3);
  compose_frame(g.e);
  EXPECT_EQ(g.screen_pixel(0, 47), 0x002F00u);  // the top view is already the background
  lock_save_entry();
  scroll_picture(g.e, "MISSING", 0, 0);
  EXPECT_FALSE(save_entry_enabled()) << "a missing picture scrolls nothing and leaves the menu alone";
}

// The scroll's frames are the engine's frames: a display change or a lost
// device in the middle (all drawables made again) leaves the picture
// scrolling on.
TEST_F(Scroll, ItsFramesShowThePictureEvenAfterTheDrawablesAreLost) {
  static std::vector<std::uint32_t> tops;
  tops.clear();
  g.e.services.inner_frame = [](Engine& e) {
    if (tops.size() == 2) {
      kit::delete_all_drawables(e.kit);
      rebuild_drawables(e, true);
    }
    compose_frame(e);
    tops.push_back(e.kit.back_buffer.pixels[0] & 0xFFFFFF);
    kit::present(e.kit);
    return 0;
  };
  scroll_picture(g.e, "TALL", 0, 5);  // travel 152 at 32 a frame
  EXPECT_EQ(tops, (std::vector<std::uint32_t>{0x009800, 0x007800, 0x005800, 0x003800, 0x001800}));
}

}  // namespace
}  // namespace quor
