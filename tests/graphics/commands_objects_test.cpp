// Object and movie commands run from compiled scripts. Object n is the six
// system variables from S200 + 6n: pass * 256 + picture number, x, y,
// opacity and two values; animation record n is S400 + 20n.
#include <gtest/gtest.h>

#include "kit/audio.h"
#include "support/paths.h"

#include <memory>

#include "commands_rig.h"

namespace quor {
namespace {

// Runs short scripts to their end and checks what they leave in the system variables, the picture
// list and on the screen. A run composes its frames before it returns, so pixels can be read
// straight away, and a second run on the same rig starts from the state the first one left.
// Colours are compared without alpha.
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// System variable Sn has the code 53000 + n, so x of object 2 (field 1) is 53200 + 12 + 1 = 53213.
int object_field(test::CommandRig& r, int n, int field) { return r.var(53200 + 6 * n + field); }

// Three 4 x 4 object pictures in red, green and blue on a black screen.
std::unique_ptr<test::CommandRig> object_rig() {
  auto rig = std::make_unique<test::CommandRig>();
  rig->g.add_picture("O1", 4, 4, 0xFFFF0000);
  rig->g.add_picture("O2", 4, 4, 0xFF00FF00);
  rig->g.add_picture("O3", 4, 4, 0xFF0000FF);
  return rig;
}

TEST(ObjectCommands, WriteTheObjectAndAnimationRecords) {
  auto rig = object_rig();
  ASSERT_TRUE(rig->run(
      "!V1 = 12\n!V2 = 34\n"
      "@OBJ 1,10,20,128,7,8\n"
      "@OBJ 2,5,6\n"
      "@OBJ_SET 4,V1,V2\n"
      "@OBJ_ANIM 2,PRI\n"
      "@OBJ_ANIM 3,V2,6\n"
      "@OBJECT MAP"));
  EXPECT_EQ((std::vector<int>{object_field(*rig, 1, 1), object_field(*rig, 1, 2), object_field(*rig, 1, 3),
                              object_field(*rig, 1, 4), object_field(*rig, 1, 5)}),
            (std::vector<int>{10, 20, 128, 7, 8}));
  EXPECT_EQ(object_field(*rig, 2, 1), 5);
  EXPECT_EQ(object_field(*rig, 2, 2), 6);
  EXPECT_EQ(object_field(*rig, 2, 3), 0);  // OBJ with x and y leaves the rest alone
  // Variables are stored by value: V1 and V2 give 12 and 34.
  EXPECT_EQ(object_field(*rig, 4, 1), 12);
  EXPECT_EQ(object_field(*rig, 4, 2), 34);
  // Record 2 starts at 53400 + 20 * 2 = 53440, record 3 at 53460; PRI puts 2 in the first
  // variable.
  EXPECT_EQ(rig->var(53440), 2);
  EXPECT_EQ(rig->var(53460), 1);  // a position turns a record that was off on
  EXPECT_EQ(rig->var(53461), 34);
  EXPECT_EQ(rig->var(53462), 6);
  // S199 holds the object mode: 2 after MAP, 1 after ON, 0 after CLR.
  EXPECT_EQ(rig->var(53199), 2);
}

// Picture numbers count from 1 in load order, and names match in either case, so o1 finds O1 and
// the list keeps two names. The third argument of OBJ_LOAD is the pass, 1 when left out.
TEST(ObjectCommands, LoadingAPictureTwiceReusesItsNumber) {
  auto rig = object_rig();
  ASSERT_TRUE(rig->run(
      "@OBJECT ON\n"
      "@OBJ_LOAD 0,O1\n@OBJ_SET 0,2,2\n"
      "@OBJ_LOAD 1,O2,1\n@OBJ_SET 1,10,2\n"
      "@OBJ_LOAD 2,o1,2\n@OBJ_SET 2,20,2"));
  EXPECT_EQ(rig->var(53199), 1);
  EXPECT_EQ(rig->g.e.objects.pictures, (std::vector<std::string>{"O1", "O2"}));
  EXPECT_EQ(rig->g.loads["O1"], 1);
  EXPECT_EQ(object_field(*rig, 0, 0), 256 + 1);
  EXPECT_EQ(object_field(*rig, 1, 0), 256 + 2);
  EXPECT_EQ(object_field(*rig, 2, 0), 512 + 1);
  // The script gave none of these: a loaded object is opaque at 255, with 256 and 0 as its two
  // values.
  EXPECT_EQ((std::vector<int>{object_field(*rig, 2, 3), object_field(*rig, 2, 4), object_field(*rig, 2, 5)}),
            (std::vector<int>{255, 256, 0}));
  EXPECT_EQ(rig->pixel(3, 3), kRed);
  EXPECT_EQ(rig->pixel(11, 3), kGreen);
  EXPECT_EQ(rig->pixel(21, 3), kRed);  // pass 2, above the window block
}

// Objects hold picture numbers, not names, so taking O2 off the list must also change the records:
// those that showed it drop to 0 whatever their pass, and O3 moves from number 3 to 2, which turns
// object 2 from 256 + 3 into 256 + 2.
TEST(ObjectCommands, DeletingPicture2Of3RenumbersTheLaterOnes) {
  auto rig = object_rig();
  ASSERT_TRUE(rig->run(
      "@OBJECT ON\n"
      "@OBJ_LOAD 0,O1\n@OBJ_SET 0,2,2\n"
      "@OBJ_LOAD 1,O2\n@OBJ_SET 1,10,2\n"
      "@OBJ_LOAD 2,O3\n@OBJ_SET 2,20,2\n"
      "@OBJ_LOAD 3,O2,2\n@OBJ_SET 3,30,2\n"
      "@OBJ_DEL O2"));
  EXPECT_EQ(rig->g.e.objects.pictures, (std::vector<std::string>{"O1", "O3"}));
  EXPECT_EQ(object_field(*rig, 0, 0), 256 + 1);
  EXPECT_EQ(object_field(*rig, 1, 0), 0);
  EXPECT_EQ(object_field(*rig, 2, 0), 256 + 2);
  EXPECT_EQ(object_field(*rig, 3, 0), 0);
  EXPECT_EQ(rig->pixel(3, 3), kRed);
  EXPECT_EQ(rig->pixel(11, 3), 0u);
  EXPECT_EQ(rig->pixel(21, 3), kBlue);
  EXPECT_EQ(rig->pixel(31, 3), 0u);
}

// The object covers 22 to 25 both ways and the body starts at 24, so 23, 23 shows the object alone
// and 25, 25 tells which is on top. OFF turns 512 + 1 into 1, which loses the pass, and ON then
// gives pass 1.
TEST(ObjectCommands, SetOffHidesAnObjectAndOnShowsItAgainBelowTheSprites) {
  auto rig = object_rig();
  rig->g.add_picture("BODY", 16, 24, 0xFFFFFFFF);
  rig->g.e.graphic_cache.sprite_sets = {"#A", "BODY"};
  ASSERT_TRUE(rig->run("@OBJECT ON\n@OBJ_LOAD 5,O3,2\n@OBJ_SET 5,22,22\n@SPR A,0"));  // body at 24, 24
  EXPECT_EQ(rig->pixel(23, 23), kBlue);
  EXPECT_EQ(rig->pixel(25, 25), kBlue);  // pass 2: over the sprite
  ASSERT_TRUE(rig->run("@OBJ_SET 5,OFF"));
  EXPECT_EQ(object_field(*rig, 5, 0), 1);  // no pass, picture kept
  EXPECT_EQ(rig->pixel(23, 23), 0u);
  ASSERT_TRUE(rig->run("@OBJ_SET 5,ON"));
  EXPECT_EQ(object_field(*rig, 5, 0), 256 + 1);
  EXPECT_EQ(rig->pixel(23, 23), kBlue);
  EXPECT_EQ(rig->pixel(25, 25), 0xFFFFFFu);  // pass 1: under the sprite
}

TEST(ObjectCommands, ClearReleasesThePicturesAndEmptiesTheRecords) {
  auto rig = object_rig();
  ASSERT_TRUE(rig->run("@OBJECT ON\n@OBJ_LOAD 0,O1\n@OBJ 0,2,2\n@OBJECT CLR"));
  EXPECT_TRUE(rig->g.e.objects.pictures.empty());
  EXPECT_EQ(object_field(*rig, 0, 0), 0);
  EXPECT_EQ(object_field(*rig, 0, 1), 0);
  EXPECT_EQ(rig->var(53199), 0);
  EXPECT_EQ(rig->pixel(3, 3), 0u);
}

TEST(ObjectCommands, AnimWorksOutTheMoviePathAndStopsVoiceAndEffect) {
  auto rig = object_rig();
  rig->g.e.archives.animation_folder = "anim/";
  const std::string clip = (test::source_dir() / "tests/fixtures/sound/TEST_LOW.ogg").string();
  rig->g.e.sound.voice = kit::load_sound(rig->g.kit, clip);
  ASSERT_TRUE(rig->run("@ANIM OP.MPG"));
  // A plain name goes behind the animation folder; one that opens with # is used as a path of its
  // own, without the #.
  EXPECT_EQ(rig->g.e.objects.movie_path, "anim/OP.MPG");
  EXPECT_EQ(rig->g.e.sound.voice, -1);
  rig->g.e.sound.effect = kit::load_sound(rig->g.kit, clip);
  ASSERT_TRUE(rig->run("@ANIM #C:/MOVIE/ED.MPG"));
  EXPECT_EQ(rig->g.e.objects.movie_path, "C:/MOVIE/ED.MPG");
  EXPECT_EQ(rig->g.e.sound.effect, -1);
  EXPECT_EQ(rig->g.e.state.blocking_visual, 0);  // nothing plays, nothing holds the story
}

}  // namespace
}  // namespace quor
