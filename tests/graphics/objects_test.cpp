/*
 * Checks objects kept as records of six system variables from 53200 on, beside a shared list of
 * picture names. Loading enters a name in the list and stores its place in the record, so deleting
 * a name has to correct the records that point at or past it. The tests read these variables
 * directly and then look at screen pixels to see what mode, pass and opacity let through. The last
 * test covers animation records and the start of a movie.
 */
#include <gtest/gtest.h>

#include "kit/audio.h"
#include "support/paths.h"

#include "graphics/objects.h"
#include "graphics_fixture.h"

namespace quor {
namespace {

class Objects : public ::testing::Test {
 protected:
  Objects() {
    g.add_picture("STAR", 4, 4, 0xFFFFFF00);
    g.add_picture("LEAF", 4, 4, 0xFF00FF00);
    g.add_picture("ROCK", 4, 4, 0xFF808080);
  }
  // The first variable of record n is pass * 256 + picture number, counted from 1: 512 + 2 is the
  // second picture in pass 2.
  int head(int n) { return g.sys(53200 + 6 * n); }
  test::GraphicsEngine g;
};

TEST_F(Objects, LoadReusesAPictureAndFillsTheRecord) {
  EXPECT_EQ(load_object(g.e, 0, "star", 1), 0);
  EXPECT_EQ(load_object(g.e, 1, "leaf", 2), 0);
  // Names match without regard to case, so this finds the first entry again and STAR is read only
  // once.
  EXPECT_EQ(load_object(g.e, 2, "STAR", 1), 0);
  EXPECT_EQ(g.e.objects.pictures.size(), 2u);
  EXPECT_EQ(head(2), 256 + 1);
  EXPECT_EQ(head(1), 512 + 2);
  EXPECT_EQ(g.sys(53200 + 6 + 3), 255);
  EXPECT_EQ(g.sys(53200 + 6 + 4), 256);
  EXPECT_EQ(g.loads["STAR"], 1);
  // Records run from 0 to 31.
  EXPECT_EQ(load_object(g.e, 32, "ROCK", 1), -1);
}

TEST_F(Objects, DeletingPictureTwoOfThreeRenumbersTheLaterOnes) {
  load_object(g.e, 0, "STAR", 1);
  load_object(g.e, 1, "LEAF", 1);
  load_object(g.e, 2, "ROCK", 2);
  load_object(g.e, 3, "LEAF", 2);
  // LEAF was picture 2, so records 1 and 3 are emptied; ROCK moves from 3 to 2 and keeps its pass,
  // 512 + 3 becoming 512 + 2.
  delete_object_picture(g.e, "leaf");
  EXPECT_EQ(g.e.objects.pictures, (std::vector<std::string>{"STAR", "ROCK"}));
  EXPECT_EQ(head(0), 256 + 1);
  EXPECT_EQ(head(1), 0);
  EXPECT_EQ(head(2), 512 + 2);
  EXPECT_EQ(head(3), 0);
  delete_object_picture(g.e, "NOT_THERE");
  EXPECT_EQ(g.e.objects.pictures.size(), 2u);
}

TEST_F(Objects, ThirtySecondPictureIsRefusedAndReported) {
  for (int i = 0; i < 31; ++i) {
    g.add_picture("P" + std::to_string(i), 1, 1, 0xFF000000);
    ASSERT_EQ(load_object(g.e, i % 32, "P" + std::to_string(i), 1), 0);
  }
  // Emptied first, so that a refused load that still wrote to the record would show.
  g.sys(53200 + 6 * 5) = 0;
  EXPECT_EQ(load_object(g.e, 5, "P31", 1), -1);
  EXPECT_EQ(g.sys(53200 + 6 * 5), 0);
  EXPECT_EQ(g.e.objects.pictures.size(), 31u);
  EXPECT_TRUE(g.reported("OBJ_LOAD:P31"));
  EXPECT_EQ(load_object(g.e, 5, "P30", 1), 0);  // a name already listed still loads
}

TEST_F(Objects, PassesModesAndOpacityDecideWhatIsDrawn) {
  set_object_mode(g.e, ObjectMode::On);
  load_object(g.e, 4, "STAR", 1);
  int position[] = {10, 12, 128};
  set_object_fields(g.e, 4, position);
  g.frame();
  EXPECT_EQ(g.screen_pixel(11, 13), 0x808000u);  // yellow at opacity 128 over black

  set_object_pass(g.e, 4, 0);  // OFF
  g.frame();
  EXPECT_EQ(g.screen_pixel(11, 13), 0u);
  set_object_pass(g.e, 4, 1);  // ON again, below the sprites
  set_object_position(g.e, 4, 20, 30);
  g.frame();
  EXPECT_EQ(head(4), 256 + 1);
  EXPECT_EQ(g.screen_pixel(21, 31), 0x808000u);

  struct Case {
    ObjectMode mode;
    int scene;
    bool shown;
  } cases[] = {
      {ObjectMode::Map, kSceneStory, false}, {ObjectMode::Map, kSceneClickMap, true},
      {ObjectMode::On, kSceneChoice, true},  {ObjectMode::On, kSceneClickMap, false},
      {ObjectMode::Off, kSceneStory, false}, {ObjectMode::Only, kSceneViewer, true},
  };
  for (const Case& c : cases) {
    set_object_mode(g.e, c.mode);
    g.e.state.scene_mode = c.scene;
    // Record 4 is still at (20, 30); on a cleared target with only pass 1 drawn, nothing else can
    // light the pixel.
    kit::clear_target(g.kit);
    draw_objects(g.e, 1);
    EXPECT_EQ(g.screen_pixel(21, 31) != 0, c.shown) << static_cast<int>(c.mode) << " in scene " << c.scene;
  }
}

TEST_F(Objects, ClearEmptiesPicturesRecordsAndMode) {
  set_object_mode(g.e, ObjectMode::Only);
  load_object(g.e, 31, "ROCK", 1);
  // Taken before the clear; afterwards the old handle must find nothing.
  int drawable = g.e.objects.drawables[0];
  set_object_mode(g.e, ObjectMode::Clear);
  EXPECT_EQ(g.sys(53199), 0);
  EXPECT_EQ(g.sys(53200 + 6 * 31), 0);
  EXPECT_EQ(g.sys(53200 + 6 * 31 + 3), 0);
  EXPECT_TRUE(g.e.objects.pictures.empty());
  EXPECT_EQ(kit::find_drawable(g.kit, drawable), nullptr);
}

TEST_F(Objects, AnimationRecordsAndMovies) {
  // Animation records lie 20 variables apart, so record 3 starts at 53400 + 60.
  set_animation_position(g.e, 3, 50, 60);
  EXPECT_EQ(g.sys(53400 + 60), 1);  // a position turns an OFF record on
  EXPECT_EQ(g.sys(53400 + 62), 60);
  set_animation_state(g.e, 3, 2);
  set_animation_position(g.e, 3, 1, 2);
  EXPECT_EQ(g.sys(53400 + 60), 2);
  set_animation_state(g.e, 30, 1);  // past the system variables: ignored

  const std::string clip = (test::source_dir() / "tests/fixtures/sound/TEST_LOW.ogg").string();
  g.e.sound.voice = kit::load_sound(g.kit, clip);
  g.e.sound.effect = kit::load_sound(g.kit, clip);
  // Without a real handle, the later check for -1 could pass with nothing stopped.
  ASSERT_GE(g.e.sound.voice, 0);
  // 200 * 400 / 6 is 13333, which is held to 10000.
  setting(g.e.vars, 90) = 200;
  setting(g.e.vars, 94) = 400;
  start_movie(g.e, "OP", "anim/");
  EXPECT_EQ(g.e.objects.movie_path, "anim/OP");
  EXPECT_EQ(g.e.objects.movie_volume, 10000);
  EXPECT_EQ(g.e.sound.voice, -1) << "a movie stops the voice";
  EXPECT_EQ(g.e.sound.effect, -1) << "and the effect";
  EXPECT_EQ(g.e.state.blocking_visual, 0);  // nothing plays, so nothing holds the story
  // A leading # is dropped and the folder is not put in front.
  start_movie(g.e, "#C:/movies/ed.mpg", "anim/");
  EXPECT_EQ(g.e.objects.movie_path, "C:/movies/ed.mpg");
}

}  // namespace
}  // namespace quor
