/*
 * Checks how compose_frame builds a picture: which layers are drawn, in what order, and what one
 * frame may leave behind for the next. Each test changes engine state through the layer, object or
 * transition calls, composes, then reads single pixels at points where one layer can be told from
 * another. The image builders for a scene and for a background set are checked the same way, but
 * their blend rounds differently, so full white comes out as 0xFE. The last test deletes all
 * drawables and checks what a rebuild brings back.
 */
#include <gtest/gtest.h>

#include "core/frame.h"
#include "graphics/compose.h"
#include "graphics/layers.h"
#include "graphics/objects.h"
#include "graphics/transition.h"
#include "graphics_fixture.h"
#include "text/text_module.h"

namespace quor {
namespace {

class Compose : public ::testing::Test {
 protected:
  Compose() {
    g.add_picture("ROOM", 64, 48, 0xFF400000);
    g.add_picture("BODY", 8, 8, 0xFF00FF00);
    g.add_picture("DOT", 2, 2, 0xFFFFFFFF);
    g.add_picture("OBJ", 4, 4, 0xFF0000FF);
    // The header line is followed by the body and then by parts placed relative to the body's
    // corner, so DOT lands at (28 + 3, 40 + 3) = (31, 43).
    g.e.graphic_cache.sprite_sets = {"#A", "BODY", "DOT,3,3"};
    set_background(g.e, "ROOM", -1);
    std::string_view names[] = {"A"};
    set_sprite_names(g.e, names);
    set_sprites(g.e, -1);  // centre 32: x = 28, y = 40
    set_object_mode(g.e, ObjectMode::On);
    load_object(g.e, 0, "OBJ", 1);
    // The 4 x 4 object covers x 50 to 53 and y 2 to 5, clear of the sprite at x 28 to 35, y 40 to
    // 47, so a pixel there tests objects apart from sprites.
    set_object_position(g.e, 0, 50, 2);
  }
  test::GraphicsEngine g;  // 64 x 48
};

TEST_F(Compose, TheTransitionIsDrawnLastOverTheScreens) {
  g.frame();
  // The frame above must come first, because the fade starts from the picture it left. The exact
  // value below also fails if a screen paints over (5, 31) after the blend.
  set_background(g.e, "S00F", 1);
  g.e.state.scene_mode = kSceneChoice;
  g.e.state.overlay = kOverlaySettings;
  g.e.state.dialog_kind = 1;
  g.e.state.panel_kind = 2;
  compose_frame(g.e);
  // The old picture fades over the new background (blue 0xF0): at p = 223 red
  // (64 * 223 + 0 * 32 + 127) / 255 = 56 and blue (0 * 223 + 240 * 32 + 127) / 255 = 30.
  EXPECT_EQ(g.screen_pixel(5, 31), 0x38001Eu);
}

TEST_F(Compose, PanicObjectsOnlyAndOtherScenesSkipTheStory) {
  struct Case {
    int scene, overlay, object_mode;
    std::uint32_t background;  // at (5, 30): the story's background shows or not
    bool object, transition;
  } cases[] = {
      {kSceneStory, kOverlayPanic, 1, 0, false, false},
      {kSceneStory, kOverlayNone, 3, 0, true, false},
      {kSceneStaffRoll, kOverlayNone, 1, 0, false, false},
      {kSceneBlank, kOverlayNone, 1, 0, false, false},
      {kSceneNone, kOverlayNone, 1, 0, false, true},
      {kSceneClickMap, kOverlayBacklog, 1, 0, false, true},
      {kSceneClickMap, kOverlayNone, 2, 0, true, true},  // object mode MAP: the map draws them
      {kSceneStory, kOverlayWindowBacklog, 1, 0x400000, true, false},
  };
  for (const Case& c : cases) {
    g.e.state.scene_mode = c.scene;
    g.e.state.overlay = c.overlay;
    g.sys(53199) = c.object_mode;
    start_transition(g.e, 1);
    compose_frame(g.e);
    EXPECT_EQ(g.screen_pixel(5, 30), c.background) << c.scene << "/" << c.overlay;
    // Progress still at 255 means that composing never advanced the transition. It is started and
    // ended anew for each row so that no row inherits another's progress.
    EXPECT_EQ(g.e.transition.progress != 255, c.transition) << c.scene << "/" << c.overlay;
    EXPECT_EQ(g.screen_pixel(51, 5) != 0, c.object) << c.scene << "/" << c.overlay;
    end_transition(g.e);
  }
}

TEST_F(Compose, MovieTakesTheWholeFrameUntilItStops) {
  g.e.objects.movie_playing = true;
  kit::Image frame;
  frame.width = frame.height = 2;
  frame.pixels.assign(4, 0xFF123456);
  g.e.objects.movie_drawable = kit::make_drawable(g.kit, frame);
  g.e.state.blocking_visual = 1;
  compose_frame(g.e);
  // The 2 x 2 movie frame reaches the far corner only if it is stretched over the whole 64 x 48
  // screen.
  EXPECT_EQ(g.screen_pixel(63, 47), 0x123456u);
  g.e.objects.movie_playing = false;
  // This one call must drop the movie's drawable, lift the block and already draw the scene again.
  compose_frame(g.e);
  EXPECT_EQ(g.e.objects.movie_drawable, -1);
  EXPECT_EQ(g.e.state.blocking_visual, 0);
  EXPECT_EQ(g.screen_pixel(5, 5), 0x400000u);
}

TEST_F(Compose, ShakeMovesTheSceneButNotTheWindow) {
  start_shake(g.e, 0, 5, 0);
  compose_frame(g.e);
  EXPECT_EQ(g.e.layers.shake_x, 5);
  EXPECT_EQ(g.screen_pixel(4, 20), 0u);         // background moved right by 5
  EXPECT_EQ(g.screen_pixel(33, 45), 0x00FF00u);  // sprite body at 28 + 5
  // Column 32 is still background and column 33 is sprite, which pins the shift to exactly 5.
  EXPECT_EQ(g.screen_pixel(32, 45), 0x400000u);
  EXPECT_EQ(g.screen_pixel(55, 3), 0x0000FFu);   // object at 50 + 5
}

TEST_F(Compose, EveryFrameStartsFromBlackUnlessTheBackgroundCoversIt) {
  compose_frame(g.e);
  EXPECT_EQ(g.screen_pixel(60, 1), 0x400000u);
  // Covers columns 0 to 31 only, so (60, 1) would keep the red of the frame before if nothing
  // cleared it.
  g.add_picture("NARROW", 32, 48, 0xFF004000);
  set_background(g.e, "NARROW", -1);  // the last frame must not show beside it
  compose_frame(g.e);
  EXPECT_EQ(g.screen_pixel(60, 1), 0u);
  EXPECT_EQ(g.screen_pixel(1, 1), 0x004000u);
  set_background(g.e, "ROOM", -1);
  compose_frame(g.e);
  g.e.state.overlay = kOverlayPanic;
  compose_frame(g.e);
  EXPECT_EQ(g.screen_pixel(1, 1), 0u);
}

TEST_F(Compose, LostPartIsLoadedAndDrawnAgain) {
  int part = g.e.layers.slots[0].entries[1];
  // Deleted behind the cache's back: the part entry keeps a handle that no longer resolves, and
  // composing has to notice this and reload within the same frame.
  kit::delete_drawable(g.kit, g.e.graphic_cache.sprite_parts[part].drawable);
  compose_frame(g.e);
  EXPECT_TRUE(g.reported("描画リトライ:DOT"));
  EXPECT_EQ(g.screen_pixel(28 + 3, 40 + 3), 0xFFFFFFu);
  EXPECT_EQ(g.e.graphic_cache.sprite_parts[part].age, 9);
  EXPECT_NE(kit::find_drawable(g.kit, g.e.graphic_cache.sprite_parts[part].drawable), nullptr);
}

TEST_F(Compose, SceneImageBlendsLayersWithoutObjectsOrOpacity) {
  set_overlay(g.e, "S0F08", -1);  // green 240 at alpha 128
  g.e.layers.slots[0].opacity = 0;
  int image = compose_scene_image(g.e);
  const kit::Image& scene = *kit::find_image(g.kit.images, image);
  auto at = [&](int x, int y) { return scene.pixels[static_cast<std::size_t>(y) * 64 + x]; };
  // Background 0x40 red blended onto transparent black: 255 * 64 >> 8 = 63, alpha stays 0.
  // Overlay: red (127 * 63) >> 8 = 31, green (128 * 240) >> 8 = 120.
  EXPECT_EQ(at(5, 5), 0x001F7800u);
  // At alpha 255 the body gives 255 * 255 >> 8 = 254. Had the slot's opacity of 0 counted, the
  // overlay colour 0x001F7800 would show here.
  EXPECT_EQ(at(29, 41), 0x0000FE00u);  // the sprite lies above the overlay, opacity not applied
  EXPECT_EQ(at(31, 43), 0x00FEFEFEu);
  EXPECT_EQ(at(51, 3), at(5, 5));      // objects are left out
  // This may delete the image that scene and at refer to, so neither may be used from here on.
  int again = compose_scene_image(g.e);
  EXPECT_EQ(g.e.layers.scene_image, again);
  EXPECT_TRUE(again == image || kit::find_image(g.kit.images, image) == nullptr);  // the old one is gone
}

TEST_F(Compose, BackgroundImageOfASet) {
  g.e.graphic_cache.background_sets = {"#NIGHT", "ROOM", "DOT,10,11"};
  int image = compose_background_image(g.e, "#night");
  const kit::Image& night = *kit::find_image(g.kit.images, image);
  // ROOM and DOT both go through the blend: 255 * 255 >> 8 = 254 for the dot, 255 * 64 >> 8 = 63
  // (0x3F) for the red.
  EXPECT_EQ(night.pixels[11 * 64 + 10], 0x00FEFEFEu);
  EXPECT_EQ(night.pixels[0], 0x003F0000u);
  EXPECT_EQ(compose_background_image(g.e, "#DAY"), -1);
  EXPECT_TRUE(g.reported("GRA:#DAY がない"));
}

TEST_F(Compose, RebuildAfterALostDeviceShowsTheSceneAgain) {
  set_overlay(g.e, "S00F8", -1);
  g.frame();
  std::vector<std::uint32_t> before = g.kit.back_buffer.pixels;
  // The order matters: the pass without re-applying leaves the layers off, and the second must
  // still restore the full picture, so their names have to survive the first rebuild.
  for (bool reapply : {false, true}) {
    kit::delete_all_drawables(g.kit);  // a device loss
    rebuild_drawables(g.e, reapply);
    g.frame();
    if (reapply) {
      EXPECT_EQ(g.kit.back_buffer.pixels, before);
    } else {
      EXPECT_EQ(g.screen_pixel(5, 30), 0u);        // layers wait to be re-applied
      EXPECT_EQ(g.screen_pixel(51, 3), 0x0000FFu);  // objects are made again at once
    }
  }
}

}  // namespace
}  // namespace quor
