// Choices run from compiled scripts: the SELECT menu's layout and items, a
// false option closing up, choosing, and click maps with their areas, glow
// and the base picture left as background.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/frame.h"
#include "text/choices.h"
#include "text_rig.h"

namespace quor {
namespace {

constexpr char kSelectScript[] = R"(!V1=0
@SELECT
{
<いく
	!V1=1
<(V2=1)いかない
	!V1=2
<やめる
	!V1=3
}
@CLICK
)";

void point_at(test::TextRig& rig, int x, int y) {
  rig.e.state.mouse_x = x;
  rig.e.state.mouse_y = y;
  hit_test(rig.e);
}

std::vector<int> tops(const Choices& c) {
  std::vector<int> out;
  for (int i = 0; i < c.count; ++i) out.push_back(c.items[static_cast<std::size_t>(i)].y1);
  return out;
}

TEST(Select, ThreeOptionsAboveAWindowAt440) {
  test::TextRig rig([](test::TextRig& r) { r.e.config.layout_a.window_y = 440; });
  rig.e.vars.v[2] = 1;
  rig.run_script(kSelectScript);
  ASSERT_EQ(rig.e.state.scene_mode, kSceneChoice);
  const Choices& c = rig.e.choices;
  EXPECT_EQ(tops(c), (std::vector<int>{130, 190, 250}));
  EXPECT_EQ(c.items[0].x1, (640 - 500) / 2);
  EXPECT_EQ(c.items[0].x2, (640 + 500) / 2);
  EXPECT_EQ(c.items[0].y2, 170);
}

TEST(Select, AFalseOptionIsLeftOutAndTheOthersCloseUp) {
  test::TextRig rig;
  rig.run_script(kSelectScript);
  ASSERT_EQ(rig.e.state.scene_mode, kSceneChoice);
  const Choices& c = rig.e.choices;
  EXPECT_EQ(tops(c), (std::vector<int>{100, 160}));  // 320 / 2 - 60 + 60 i
  // The option texts are centred in their pictures, yellow when hovered.
  const kit::Image* normal = kit::find_image(rig.kit.images, c.items[1].normal.image);
  ASSERT_NE(normal, nullptr);
  EXPECT_TRUE(test::any_ink(*normal, 200, 0, 300, 40));
  EXPECT_FALSE(test::any_ink(*normal, 0, 0, 150, 40));

  point_at(rig, 10, 10);  // outside every item: a click does nothing
  choose(rig.e);
  EXPECT_EQ(rig.e.state.scene_mode, kSceneChoice);

  point_at(rig, 320, 170);
  EXPECT_EQ(c.hovered, 2);
  choose(rig.e);
  EXPECT_EQ(rig.e.state.scene_mode, kSceneStory);
  EXPECT_EQ(c.count, 0);
  rig.story_frames(40);  // the crossfade the menu started ends first
  EXPECT_EQ(rig.e.vars.v[1], 3);  // the second shown item is the third option
}

TEST(Select, DrawnWithTheHoverFrameAndHighlightedText) {
  test::TextRig rig([](test::TextRig& r) {
    r.add_picture("sys_sel", 200, 40, 0xFF0000FF);
    r.add_picture("sys_sel2", 200, 40, 0xFF00FF00);
  });
  rig.run_script(kSelectScript);
  point_at(rig, 320, 110);  // the first item: 220..420 x 100..140
  rig.e.transition.kind = 0;  // no crossfade in the way
  compose_frame(rig.e);
  auto pixel = [&](int x, int y) { return rig.kit.back_buffer.pixels[static_cast<std::size_t>(y * 640 + x)] & 0xFFFFFF; };
  EXPECT_EQ(pixel(222, 102), 0x00FF00u);  // hover frame
  EXPECT_EQ(pixel(222, 162), 0x0000FFu);  // normal frame
}

constexpr char kMapRules[] = R"(#RULE_MAP_OLD
MAP01:
GRA:MAPBASE,MAPHOVER,0
*,10,10,50,50
*,60,10,100,50,0,0
*,110,10,150,50
:
MAP02:
GRA:MAPBASE,MAPHOVER,0
-
:
)";

constexpr char kClickMapScript[] = R"(@CLICKMAP map01
{
<a
	!V1=1
<(V2=1)b
	!V1=2
<c
	!V1=3
}
@CLICK
)";

class ClickMap : public ::testing::Test {
 protected:
  test::TextRig rig{[](test::TextRig& r) {
    r.add_picture("MAPBASE", 640, 480, 0xFF000000);
    r.add_picture("MAPHOVER", 640, 480, 0xFFFFFFFF);
    r.add_script("_MAP", kMapRules);
  }};
  std::uint32_t pixel(int x, int y) const {
    return rig.kit.back_buffer.pixels[static_cast<std::size_t>(y * 640 + x)] & 0xFF;
  }
};

TEST_F(ClickMap, AreasOfOfferedOptionsAndTheChoice) {
  rig.run_script(kClickMapScript);
  ASSERT_EQ(rig.e.state.scene_mode, kSceneClickMap);
  const Choices& c = rig.e.choices;
  ASSERT_EQ(c.count, 2);  // option b is not offered: its area line is passed over
  EXPECT_EQ(c.items[0].x1, 10);
  EXPECT_EQ(c.items[1].x1, 110);
  EXPECT_EQ(c.items[1].source_x, 110);
  point_at(rig, 120, 20);
  choose(rig.e);
  EXPECT_EQ(rig.e.state.scene_mode, kSceneStory);
  rig.story_frames(5);
  EXPECT_EQ(rig.e.vars.v[1], 3);
}

TEST_F(ClickMap, GlowFadesOverSixteenFramesAndANewAreaLightsAtOnce) {
  rig.run_script(kClickMapScript);
  point_at(rig, 20, 20);
  compose_frame(rig.e);
  EXPECT_EQ(pixel(30, 30), 255u);
  point_at(rig, 300, 300);  // outside every area
  std::vector<std::uint32_t> fade;
  for (int frame = 0; frame < 17; ++frame) {
    compose_frame(rig.e);
    fade.push_back(pixel(30, 30));
  }
  EXPECT_EQ(fade.front(), 255u);  // 16 * 16, at most full
  EXPECT_EQ(fade[1], 240u);
  EXPECT_EQ(fade[15], 16u);
  EXPECT_EQ(fade[16], 0u);
  point_at(rig, 120, 20);
  compose_frame(rig.e);
  EXPECT_EQ(pixel(130, 30), 255u);
}

TEST_F(ClickMap, TheBaseStaysAsBackgroundAfterTheChoice) {
  rig.pictures["MAPBASE"] = rig.pictures["MAPHOVER"];
  rig.pictures["MAPBASE"].pixels.assign(640 * 480, 0xFF404040);
  rig.run_script(kClickMapScript);
  point_at(rig, 20, 20);
  choose(rig.e);
  compose_frame(rig.e);
  EXPECT_EQ(pixel(300, 100), 0x40u);
  EXPECT_EQ(rig.e.choices.map_base.image, kit::kNoHandle);
}

// A choice with nothing to click could never be left: a missing map, a map
// without areas, a menu whose options are all switched off and a menu
// without option lines (the compiler warns of it) are reported once and the
// story goes on after the block.
TEST(ChoiceFailure, NothingToChooseIsReportedOnceAndTheStoryGoesOnAfterTheBlock) {
  constexpr const char* kSwitchedOff = "<(V2=1)a\n!V1 = 1\n<(V2=2)b\n!V1 = 2\n";
  struct Case {
    const char* head;
    const char* options;
    const char* report;
  } cases[] = {{"@CLICKMAP nomap", kSwitchedOff, "CMAP nomapがない"},
               {"@CLICKMAP map02", kSwitchedOff, "CMAP map02: 選べる場所がない"},
               {"@SELECT", kSwitchedOff, "選べる選択肢がない"},
               {"@SELECT", "!V1 = 1\n", "選べる選択肢がない"},
               {"@CLICKMAP map02", "", "CMAP map02: 選べる場所がない"}};
  for (const Case& c : cases) {
    test::TextRig rig{[](test::TextRig& r) {
      r.add_picture("MAPBASE", 640, 480, 0xFF000000);
      r.add_script("_MAP", kMapRules);
    }};
    rig.run_script(std::string(c.head) + "\n{\n" + c.options + "}\n@CLICK\n", 20);
    SCOPED_TRACE(c.options);
    EXPECT_TRUE(rig.reported(c.report)) << c.head;
    // Once, not again every frame until the blocks nest too deep.
    EXPECT_EQ(std::count_if(rig.kit.reporter.lines.begin(), rig.kit.reporter.lines.end(),
                            [&](const std::string& line) { return line.find(kit::sjis(c.report)) != std::string::npos; }),
              1)
        << c.head;
    EXPECT_EQ(rig.e.state.scene_mode, kSceneStory) << c.head;
    EXPECT_EQ(rig.e.state.text_wait, kWaitLineClick) << c.head;  // the CLICK after the block
    EXPECT_EQ(rig.e.interpreter.block_depth, 0) << c.head;
    EXPECT_EQ(read_variable(rig.e.vars, kCodeV + 1), 0) << c.head;  // no option body ran
    EXPECT_EQ(rig.e.choices.map_base.image, kit::kNoHandle) << c.head;
  }
}

// A mouse already resting over an item when the choice opens: the first
// click chooses it, without waiting for the mouse to move.
TEST(ChoiceOpening, AMouseRestingOverAnItemIsHitTestedAtOnce) {
  struct Case {
    const char* script;
    SceneMode scene;
    int x, y, chosen;
  } cases[] = {{kSelectScript, kSceneChoice, 320, 110, 1}, {kClickMapScript, kSceneClickMap, 120, 20, 3}};
  for (const Case& c : cases) {
    test::TextRig rig{[](test::TextRig& r) {
      r.add_picture("MAPBASE", 640, 480, 0xFF000000);
      r.add_script("_MAP", kMapRules);
    }};
    rig.e.state.mouse_x = c.x;
    rig.e.state.mouse_y = c.y;
    rig.run_script(c.script);
    ASSERT_EQ(rig.e.state.scene_mode, c.scene) << c.script;
    choose(rig.e);
    EXPECT_EQ(rig.e.state.scene_mode, kSceneStory) << c.script;
    rig.story_frames(40);
    EXPECT_EQ(rig.e.vars.v[1], c.chosen) << c.script;
  }
}

TEST_F(ClickMap, MissingPicturesLeaveTheAreasWorking) {
  rig.pictures.clear();
  rig.run_script(kClickMapScript);
  EXPECT_EQ(rig.e.choices.count, 2);
  compose_frame(rig.e);  // nothing to draw, nothing breaks
  point_at(rig, 20, 20);
  choose(rig.e);
  EXPECT_EQ(rig.e.state.scene_mode, kSceneStory);
}

}  // namespace
}  // namespace quor
