// The staff roll: its pace, the rise and fades of a line, the ring of line
// slots, fast mode on a click, the cross-fade of its pictures, its fade-out
// back to the story, and what survives a lost device.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/input.h"
#include "core/state_dump.h"
#include "graphics/cache.h"
#include "roll_rig.h"
#include "sound/channels_rig.h"

namespace quor {
namespace {

int lines_in_use(const test::RollRig& rig) { return static_cast<int>(rig.line_ys().size()); }

// Frames until the roll asks for its next line, with `frame_skip` extra steps a frame.
int frames_to_request(test::RollRig& rig, int frame_skip) {
  for (int frame = 1; frame <= 1000; ++frame) {
    rig.e.state.frame_skip = frame_skip;
    roll_frame(rig.e);
    if (rig.e.roll.line_wanted) return frame;
  }
  return -1;
}

TEST(StaffRoll, LineRequestsFollowThePaceClock) {
  struct Case {
    int refresh_rate, interval_ms, frame_skip, frames;
  } cases[] = {
      {60, 1000, 0, 61},  // 166 tenths a step: 61 steps are the first past 10000
      {30, 1000, 0, 31},  // 333 a step
      {60, 1000, 1, 31},  // a skipped frame is a step more
      {60, 500, 0, 31},
      {0, 1000, 0, 61},   // no rate reported: taken as 60 Hz
      {60, 0, 0, 1},      // no interval: every step asks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.refresh_rate << " Hz, " << c.interval_ms << " ms, skip " << c.frame_skip);
    test::RollRig rig;
    rig.sys(kRefreshRateVariable) = c.refresh_rate;
    start_roll(rig.e, 320, c.interval_ms);
    EXPECT_TRUE(rig.e.roll.line_wanted);  // the first line comes at once
    add_roll_line(rig.e, "A");
    EXPECT_FALSE(rig.e.roll.line_wanted);
    EXPECT_EQ(frames_to_request(rig, c.frame_skip), c.frames);
    EXPECT_EQ(rig.e.state.frame_skip, 0);
  }
}

// Through the frame step: the script runs one step whenever the roll asks,
// so a background command between two lines costs a frame of its own, and
// neither the message window nor the scene's background sees anything.
TEST(StaffRoll, TheFrameStepFeedsTheRollOneStepPerRequest) {
  test::RollRig rig;
  rig.add_picture("DUSK", 640, 480, 0xFF402010u);
  // Roll lines end in the continuation mark: a page wait would take a step too.
  rig.add_script("MAIN", "@ROLLMODE 1,320,1000\nはじめ\\\nつぎ\\\n@BG DUSK,0\nおわり\\\n@ROLLMODE 0,0,0\n@CLICK\n");
  ASSERT_EQ(change_script(rig.e, "MAIN", false), 0);
  std::vector<int> arrivals;
  for (int frame = 0; frame < 200; ++frame) {
    int before = lines_in_use(rig);
    frame_step(rig.e);
    if (lines_in_use(rig) > before) arrivals.push_back(frame);
  }
  EXPECT_EQ(rig.e.state.scene_mode, kSceneStaffRoll);
  EXPECT_EQ(rig.sys(kMusicPlaysOnce), 1);
  EXPECT_EQ(arrivals, (std::vector<int>{1, 62, 124}));  // ROLLMODE in frame 0; BG took frame 123
  EXPECT_TRUE(rig.e.typing.pending.empty());
  EXPECT_TRUE(rig.e.typing.page_lines.empty());
  EXPECT_TRUE(rig.e.layers.background_name.empty());
  EXPECT_NE(rig.e.roll.pictures[1].drawable, kit::kNoHandle);
}

TEST(StaffRoll, LinesAreCentredAndAsWideAsHalfACellPerByte) {
  struct Case {
    const char* text;
    int width;  // bytes * 24 / 2 + 20
  } cases[] = {{"ABCD", 68}, {"スタッフ", 116}, {"$0さん", 92}};  // $0 is "遥"
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    test::RollRig rig;
    rig.e.state.name_table[0] = kit::sjis("遥");
    start_roll(rig.e, 300, 1000);
    add_roll_line(rig.e, kit::sjis(c.text));
    const RollLine& line = rig.newest();
    int width = 0, height = 0;
    ASSERT_TRUE(kit::drawable_size(rig.kit, line.drawable, width, height));
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, 40);
    EXPECT_EQ(line.x, 300 - c.width / 2);
    EXPECT_EQ(line.y, 600);
    EXPECT_EQ(line.opacity, 1);
    if (rig.e.atlas.font >= 0) {
      EXPECT_TRUE(test::any_ink(*kit::find_image(rig.kit.images, line.image), 0, 0, width, height));
    }
  }
}

// A line rises a pixel a step, fades in by 2 a step up to 255, and below y
// 128 its opacity is twice its height, until it goes at 0.
TEST(StaffRoll, ALineRisesFadesInAndFadesOutNearTheTop) {
  struct Case {
    int steps, y, opacity;
  } cases[] = {{1, 599, 3}, {127, 473, 255}, {472, 128, 255}, {473, 127, 254}, {599, 1, 2}};
  test::RollRig rig;
  start_roll(rig.e, 320, 100000);
  add_roll_line(rig.e, "A");
  const RollLine& line = rig.newest();
  const int image = line.image, drawable = line.drawable;
  int done = 0;
  for (const Case& c : cases) {
    rig.roll_frames(c.steps - done);
    done = c.steps;
    EXPECT_EQ(line.y, c.y) << c.steps;
    EXPECT_EQ(line.opacity, c.opacity) << c.steps;
  }
  rig.roll_frames(1);
  EXPECT_EQ(lines_in_use(rig), 0);
  EXPECT_EQ(kit::find_image(rig.kit.images, image), nullptr);
  EXPECT_EQ(kit::find_drawable(rig.kit, drawable), nullptr);
}

TEST(StaffRoll, TheRingHoldsAFortiethOfTheScreenHeightAndTenMore) {
  for (auto [height, slots] : {std::pair{480, 22}, std::pair{600, 25}, std::pair{1024, 35}}) {
    test::RollRig rig(height);
    start_roll(rig.e, 320, 1000);
    EXPECT_EQ(rig.e.roll.lines.size(), static_cast<std::size_t>(slots)) << height;
  }
}

// At 480 pixels the 23rd line takes the slot of the first, which is still
// on its way up; an empty line takes a slot the same way and shows nothing.
TEST(StaffRoll, TheTwentyThirdLineReplacesTheOldest) {
  test::RollRig rig;
  start_roll(rig.e, 320, 100000);
  for (int i = 0; i < 22; ++i) {
    add_roll_line(rig.e, "A");
    rig.roll_frames(1);
  }
  ASSERT_EQ(rig.line_ys().front(), 578);  // the first line
  add_roll_line(rig.e, "B");
  std::vector<int> ys = rig.line_ys();
  ASSERT_EQ(ys.size(), 22u);
  EXPECT_EQ(ys.front(), 579);
  EXPECT_EQ(ys.back(), 600);
  add_roll_line(rig.e, "");
  EXPECT_EQ(rig.line_ys().front(), 580);  // the second line went without a new one
  EXPECT_EQ(lines_in_use(rig), 21);
  EXPECT_FALSE(rig.e.roll.line_wanted);
}

// A press runs the roll 30 steps a frame, but only once the game was
// cleared; the fade-out runs at one step a frame whatever the press did.
TEST(StaffRoll, APressMakesTheRollFastOnlyAfterTheGameWasCleared) {
  struct Case {
    int cleared;
    bool ending;
    int steps;
  } cases[] = {{0, false, 1}, {1, false, 30}, {1, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "cleared " << c.cleared << ", ending " << c.ending);
    test::RollRig rig;
    write_variable(rig.e.vars, kGameClearedFlag, c.cleared);
    start_roll(rig.e, 320, 100000);
    add_roll_line(rig.e, "A");
    rig.e.state.mouse_x = rig.e.state.mouse_y = 10;
    EXPECT_TRUE(on_button_pressed(rig.e, kit::kMouseLeft));
    EXPECT_EQ(rig.e.roll.fast, c.cleared == 1);
    if (c.ending) end_roll(rig.e);
    const RollLine& line = rig.newest();
    const int before = line.y;
    roll_frame(rig.e);
    EXPECT_EQ(before - line.y, c.steps);
    EXPECT_EQ(rig.e.state.scene_mode, kSceneStaffRoll);
  }
}

// The picture set last fades in while the other fades out, 255 steps each;
// the first slot is drawn opaque, the second over it with its alpha.
TEST(StaffRoll, PicturesCrossFade) {
  test::RollRig rig;
  rig.add_picture("RED", 640, 480, 0xFFFF0000u);
  rig.add_picture("BLUE", 640, 480, 0xFF0000FFu);
  rig.add_picture("GREEN", 640, 480, 0xFF00FF00u);
  start_roll(rig.e, 320, 100000);
  set_roll_picture(rig.e, "red");  // into the second slot
  rig.roll_frames(300);
  set_roll_picture(rig.e, "BLUE");
  rig.roll_frames(100);
  EXPECT_EQ(rig.e.roll.pictures[0].opacity, 100);
  EXPECT_EQ(rig.e.roll.pictures[1].opacity, 155);
  rig.frame();
  // Blue at 100 over black, then red at 155: red 155, blue 100 * 100 / 255.
  EXPECT_EQ(rig.screen_pixel(5, 5), 0x9B0027u);

  set_roll_picture(rig.e, "GREEN");  // replaces the red one and starts from nothing
  rig.frame();
  EXPECT_EQ(rig.screen_pixel(5, 5), 0x000064u);
  rig.roll_frames(10);
  rig.frame();
  EXPECT_EQ(rig.screen_pixel(5, 5), 0x000A56u);  // blue 90, then green 10 over it
  set_roll_picture(rig.e, "MISSING");  // replaces the blue one with nothing: green shows alone
  EXPECT_EQ(rig.e.roll.pictures[0].drawable, kit::kNoHandle);
  rig.frame();
  EXPECT_EQ(rig.screen_pixel(5, 5), 0x000A00u);
}

// ROLLMODE 0 fades everything out over 255 frames; the next frame ends the
// roll, empties the graphic cache and hands the screen back to the story,
// which goes on after ROLLMODE.
TEST(StaffRoll, TheFadeOutTakes255FramesThenTheStoryGoesOn) {
  test::RollRig rig;
  rig.add_picture("WHITE", 640, 480, 0xFFFFFFFFu);
  rig.add_script("MAIN", "@ROLLMODE 1,320,5000\n@BG WHITE,0\nおわり\\\n@ROLLMODE 0,0,0\n!V1 = 1\n@CLICK\n");
  ASSERT_EQ(change_script(rig.e, "MAIN", false), 0);
  for (int frame = 0; frame < 400 && rig.e.roll.ending == 0; ++frame) frame_step(rig.e);
  ASSERT_EQ(rig.e.roll.ending, 2);  // the first fade frame was drawn
  ASSERT_EQ(lines_in_use(rig), 1);
  EXPECT_EQ(rig.screen_pixel(5, 5), 0xFEFEFEu);  // 255 * 255 / 256
  rig.frame_steps(127);
  EXPECT_EQ(rig.screen_pixel(5, 5), 0x7F7F7Fu);  // fade 128 of 256
  rig.frame_steps(127);
  EXPECT_EQ(rig.e.state.scene_mode, kSceneStaffRoll);
  EXPECT_EQ(rig.e.roll.ending, 256);
  EXPECT_EQ(rig.var(1), 0);  // no line is asked for while the roll fades

  frame_step(rig.e);
  EXPECT_EQ(rig.e.state.scene_mode, kSceneStory);
  EXPECT_EQ(rig.sys(kMusicPlaysOnce), 0);
  EXPECT_EQ(rig.e.roll.ending, 0);
  EXPECT_EQ(rig.e.graphic_cache.count, 0);
  EXPECT_EQ(lines_in_use(rig), 0);
  for (const RollPicture& p : rig.e.roll.pictures) {
    EXPECT_EQ(p.drawable, kit::kNoHandle);
    EXPECT_EQ(p.image, kit::kNoHandle);
  }
  frame_step(rig.e);
  EXPECT_EQ(rig.var(1), 1);
}

// The roll keeps its own memory images, so a lost device (every drawable
// gone) and an emptied graphic cache leave the same picture.
TEST(StaffRoll, ALostDeviceLeavesTheSamePicture) {
  test::RollRig rig;
  rig.add_painted("DUSK", 640, 480, [](int x, int y) { return 0xFF000000u | (x / 3) << 16 | (y / 2) << 8 | 0x40u; });
  start_roll(rig.e, 320, 100000);
  set_roll_picture(rig.e, "DUSK");
  add_roll_line(rig.e, kit::sjis("スタッフ"));
  rig.roll_frames(300);
  rig.frame();
  const std::vector<std::uint32_t> before = rig.kit.back_buffer.pixels;
  load_graphic(rig.e, "");
  rebuild_drawables(rig.e, true);  // as after a lost device
  rig.frame();
  EXPECT_TRUE(rig.kit.back_buffer.pixels == before);
  EXPECT_EQ(lines_in_use(rig), 1);
}

TEST(StaffRoll, RollModeStopsTheVoiceWhetherItStartsOrEnds) {
  for (const char* line : {"@ROLLMODE 1,320,1000", "@ROLLMODE 0,0,0"}) {
    SCOPED_TRACE(line);
    test::SoundRig rig("rollmode-voice");
    rig.put("qx_cv", "HELLO.ogg", "TEST_LOOP");
    rig.add_script("MAIN", std::string("@CV HELLO\n") + line + "\n");
    ASSERT_EQ(change_script(rig.e, "MAIN", false), 0);
    ASSERT_EQ(interpreter_step(rig.e), kStepContinue);  // CV
    ASSERT_TRUE(is_voice_playing(rig.e));
    EXPECT_EQ(interpreter_step(rig.e), kStepContinue);
    EXPECT_FALSE(is_voice_playing(rig.e));
  }
}

// Ending when no roll runs leaves the story alone.
TEST(StaffRoll, RollModeOffOutsideTheRollDoesNothing) {
  test::RollRig rig;
  rig.add_script("MAIN", "@ROLLMODE 0,0,0\n!V1 = 1\n@CLICK\n");
  ASSERT_EQ(change_script(rig.e, "MAIN", false), 0);
  rig.frame_steps(2);
  EXPECT_EQ(rig.var(1), 1);
  EXPECT_EQ(rig.e.state.scene_mode, kSceneStory);
  EXPECT_EQ(rig.e.roll.ending, 0);
}

TEST(StaffRoll, TheStateDumpShowsTheRoll) {
  test::RollRig rig;
  write_variable(rig.e.vars, kGameClearedFlag, 1);
  start_roll(rig.e, 320, 1000);
  set_roll_picture(rig.e, "NONE");
  add_roll_line(rig.e, "ABCD");
  rig.roll_frames(10);
  roll_click(rig.e, kit::kMouseLeft);
  nlohmann::json roll = nlohmann::json::parse(dump_engine_state(rig.e))["roll"];
  EXPECT_EQ(roll["lines"], nlohmann::json::parse(R"([{"x": 286, "y": 590, "opacity": 21}])"));
  EXPECT_EQ(roll["slots"], 22);
  EXPECT_EQ(roll["picture_opacities"], nlohmann::json::parse("[0, 10]"));
  EXPECT_EQ(roll["current_picture"], 1);
  EXPECT_EQ(roll["ending"], 0);
  EXPECT_EQ(roll["interval"], 10000);
  EXPECT_EQ(roll["pace_clock"], 1660);
  EXPECT_EQ(roll["line_wanted"], false);
  EXPECT_EQ(roll["fast"], true);
}

}  // namespace
}  // namespace quor
