// The viewer on a whole engine: cell states and the percentage from the
// gallery marks, the enlarged pictures and their variations, the buttons of
// the pages and of the music room, and where the gallery marks come from.
#include <gtest/gtest.h>

#include "core/input.h"
#include "script/compiler.h"
#include "script/interpreter.h"
#include "viewer/viewer_rig.h"
#include "viewer/viewer_rules.h"

namespace quor {
namespace {

using test::ViewerRig;

constexpr int kCell1X = 30, kCellY = 110, kCell2X = 150, kCell50X = 390;

// Three pictures of which one was seen: without PLATE2 the entry counts as
// all seen and every picture of it is marked; with it, it stays partly seen.
TEST(Viewer, AnEntryWithOneOfThreePicturesSeen) {
  for (bool plate2 : {false, true}) {
    SCOPED_TRACE(plate2 ? "with PLATE2" : "without PLATE2");
    ViewerRig rig(test::gallery_rules(test::kTwoPages, plate2));
    rig.seen("p2");
    open_viewer(rig.e, 1);
    ASSERT_EQ(rig.e.state.scene_mode, kSceneViewer);
    EXPECT_EQ(rig.state_of(1), plate2 ? kCellPartlySeen : kCellAllSeen);
    EXPECT_EQ(rig.marked(0), !plate2);
    EXPECT_TRUE(rig.marked(1));
    EXPECT_EQ(rig.marked(2), !plate2);
    EXPECT_EQ(rig.state_of(2), kCellLocked);
    EXPECT_EQ(rig.state_of(4), kCellNone);
  }
}

// 3 of the gallery's 10 pictures seen: " 30", the blank not drawn, each
// digit cut from its place in the strip.
TEST(Viewer, ThePercentageCountsPicturesAndIsDrawnFromTheDigitStrip) {
  ViewerRig rig(test::gallery_rules("{\n1:P1,P2,P3\n2:P4\n3:P5\n50:P6,P7,P8,P9\n}\n{\n1:P10\n}\n"));
  for (const char* name : {"P4", "P5", "P10"}) rig.seen(name);
  open_viewer(rig.e, 1);
  EXPECT_EQ(viewer_percentage(rig.e.viewer), 30);
  rig.settle();
  rig.frame();
  EXPECT_EQ(rig.screen_pixel(505, 15), test::kBaseColour & 0xFFFFFFu);         // the blank
  EXPECT_EQ(rig.screen_pixel(515, 15), test::digit_colour(3) & 0xFFFFFFu);     // "3"
  EXPECT_EQ(rig.screen_pixel(525, 15), test::digit_colour(0) & 0xFFFFFFu);     // "0"
}

TEST(Viewer, ThePercentageOfScenesCountsEntries) {
  ViewerRig rig("#RULE_VIEWER\n:VIEW_0\n{\n}\n:VIEW_2\n{\nTYPE:1\nSET:1\nTHM_SIZE:100,60\n1:20,100\n2:140,100\n}\n"
                "{\n1:1,SC1,一,T\n2:2,SC2,二,T\n}\n");
  write_variable(rig.e.vars, kCodeE + 1, 1);
  open_viewer(rig.e, 2);
  EXPECT_EQ(rig.state_of(1), kCellAllSeen);
  EXPECT_EQ(rig.state_of(2), kCellLocked);
  EXPECT_EQ(viewer_percentage(rig.e.viewer), 50);
}

// Cell 50 holds P6-P9, of which P7 and P9 were seen: clicks show P7, P9,
// then P7 again; the right button goes back to the page.
TEST(Viewer, ClickingThroughAnEntryShowsOnlySeenVariationsThenStartsAgain) {
  ViewerRig rig(test::gallery_rules(test::kTwoPages));
  rig.seen("P7");
  rig.seen("P9");
  open_viewer(rig.e, 1);
  rig.settle();
  rig.click(kCell50X, kCellY);
  EXPECT_EQ(rig.e.viewer.enlarged, 1);
  EXPECT_EQ(rig.shown_picture(), 7);
  for (int expected : {9, 7, 9}) {
    rig.click(kCell50X, kCellY);
    EXPECT_EQ(rig.shown_picture(), expected);
  }
  rig.click(kCell50X, kCellY, kit::kMouseRight);
  EXPECT_EQ(rig.e.viewer.enlarged, 0);
  EXPECT_EQ(rig.e.state.scene_mode, kSceneViewer);  // still on the page
  rig.click(kCell1X, kCellY);                        // a locked cell does nothing
  EXPECT_EQ(rig.e.viewer.enlarged, 0);
}

// The picture zooms from its cell over 16 frames; a panning picture runs
// to its end and rests there, and the next click goes on to the next name.
TEST(Viewer, TheEnlargedPictureZoomsAndAPanningPictureComesToRest) {
  ViewerRig rig(test::gallery_rules(test::kTwoPages));
  rig.seen("TALL");
  rig.seen("P10");
  open_viewer(rig.e, 1);
  rig.settle();
  rig.click(80, 410);  // page button 2
  ASSERT_EQ(rig.e.viewer.page, 1);
  rig.click(kCell1X, kCellY);
  EXPECT_EQ(rig.e.viewer.pan, kPanMoving);
  rig.frames(9);
  EXPECT_EQ(rig.e.viewer.pan, kPanMoving);  // 480 - 520 + 4 x 9 is still above the top
  rig.frames(1);
  EXPECT_EQ(rig.e.viewer.pan, kPanAtRest);
  EXPECT_EQ(rig.screen_pixel(0, 0), test::picture_colour(15) & 0xFFFFFFu);
  rig.click(kCell1X, kCellY);
  EXPECT_EQ(rig.e.viewer.pan, kPanIdle);
  EXPECT_EQ(rig.shown_picture(), 10);
  EXPECT_EQ(rig.e.viewer.enlarged, 1);
  rig.frames(20);
  EXPECT_EQ(rig.e.viewer.enlarged, kViewerZoomSteps);
}

// A translated game's "_view" is a Unicode script: its pan arrows are UTF-8
// and still arrows, so the tall picture pans and is marked by its own name.
TEST(Viewer, AUnicodeViewScriptsArrowsPan) {
  ViewerRig rig(test::gallery_rules(test::kTwoPages));
  rig.e.language.mode = TextMode::western;
  const int reports_before = rig.e.kit.reporter.count;
  CompileOptions unicode;
  unicode.unicode = true;
  const CompileResult compiled = compile_script(test::gallery_rules(test::kTwoPages), unicode);
  ASSERT_TRUE(compiled.errors.empty());
  rig.put_script("_view", compiled.bytes);
  build_gallery_index(rig.e);
  EXPECT_EQ(rig.e.kit.reporter.count, reports_before);  // a Unicode script in a Western game, every line read
  const ViewRules* gallery = find_view(rig.e.viewer.rules, 1);
  ASSERT_NE(gallery, nullptr);
  ASSERT_EQ(gallery->pages.size(), 2u);
  const ViewerPicture& tall = gallery->pages[1].cells[0].pictures.at(0);
  EXPECT_EQ(tall.name, "TALL");
  EXPECT_EQ(tall.arrow, kPanUp);

  rig.seen("TALL");
  rig.seen("P10");
  open_viewer(rig.e, 1);
  rig.settle();
  rig.click(80, 410);  // page button 2
  rig.click(kCell1X, kCellY);
  EXPECT_EQ(rig.e.viewer.pan_arrow, kPanUp);
  EXPECT_EQ(rig.e.viewer.pan, kPanMoving);
  rig.frames(10);
  EXPECT_EQ(rig.e.viewer.pan, kPanAtRest);
  EXPECT_EQ(rig.screen_pixel(0, 0), test::picture_colour(15) & 0xFFFFFFu);
}

TEST(Viewer, NextOnTheLastPageShowsTheFirst) {
  ViewerRig rig(test::gallery_rules(test::kTwoPages));
  rig.seen("P4");
  open_viewer(rig.e, 1);
  rig.settle();
  for (int expected : {1, 0, 1}) {
    rig.click(590, 420);  // NEXT
    EXPECT_EQ(rig.e.viewer.page, expected);
  }
  rig.click(480, 420);  // PREV before the first page: the last
  EXPECT_EQ(rig.e.viewer.page, 0);
  rig.click(480, 420);
  EXPECT_EQ(rig.e.viewer.page, 1);
}

// The music room plays a cell's number; NEXT after the last number plays
// number 1, PREV before the first the last; EXIT stops the music and leaves.
TEST(Viewer, TheMusicRoomWrapsItsNumbers) {
  ViewerRig rig(std::string("#RULE_VIEWER\n:VIEW_0\n{\n}\n") + std::string(test::kMusicRoom));
  open_viewer(rig.e, 3);
  rig.settle();
  EXPECT_EQ(rig.state_of(50), kCellPartlySeen);  // every number is there
  rig.click(270, 110);  // cell 3
  EXPECT_EQ(rig.sys(kCurrentMusic), 3);
  rig.click(430, 320);  // NEXT
  EXPECT_EQ(rig.e.viewer.music_number, 1);
  EXPECT_EQ(rig.sys(kCurrentMusic), 1);
  rig.click(70, 320);   // PREV
  EXPECT_EQ(rig.sys(kCurrentMusic), 3);
  rig.click(590, 460);  // EXIT
  EXPECT_EQ(rig.sys(kCurrentMusic), 0);
  EXPECT_EQ(rig.e.state.scene_mode, kSceneStory);
  EXPECT_EQ(rig.sys(kSaveLockVariable), 2);
}

// A mode button leaves the view for another; the page of each view is
// remembered for the whole run.
TEST(Viewer, ModeButtonsSwitchViewsAndEachViewKeepsItsPage) {
  ViewerRig rig(test::gallery_rules(test::kTwoPages) + std::string(test::kMusicRoom));
  open_viewer(rig.e, 1);
  rig.settle();
  rig.click(590, 420);  // NEXT: page 2
  rig.click(150, 460);  // M3
  EXPECT_EQ(rig.e.viewer.view, 3);
  EXPECT_EQ(rig.e.viewer.type, kViewMusic);
  rig.settle();
  rig.click(50, 460);   // M1
  EXPECT_EQ(rig.e.viewer.view, 1);
  EXPECT_EQ(rig.e.viewer.page, 1);
}

// The gallery marks: a background, a scrolled picture and GRA_ENTRY mark
// the picture by name, whatever its letter case; GRA_ENTRY goes on at once.
TEST(Viewer, PicturesShownOrNamedAreMarkedSeen) {
  const char* kScripts[] = {"@BG p4,0\n!V1 = 1\n@CLICK\n", "@SCROLL p4,0,5\n!V1 = 1\n@CLICK\n",
                            "@GRA_ENTRY p4\n!V1 = 1\n@CLICK\n"};
  for (const char* script : kScripts) {
    SCOPED_TRACE(script);
    ViewerRig rig(test::gallery_rules(test::kTwoPages));
    rig.add_script("MAIN", script);
    ASSERT_EQ(change_script(rig.e, "MAIN", false), 0);
    for (int frame = 0; frame < 400 && rig.var(1) == 0; ++frame) run_story_steps(rig.e);
    EXPECT_TRUE(rig.marked(3));
    EXPECT_FALSE(rig.marked(4));
  }
}

// VIEWER waits for the viewer; a view the rules lack opens nothing.
TEST(Viewer, TheViewerCommandOpensTheViewAndTheStoryWaits) {
  ViewerRig rig(test::gallery_rules(test::kTwoPages));
  rig.add_script("MAIN", "@VIEWER 1\n!V1 = 1\n@VIEWER 9\n!V2 = 1\n@CLICK\n");
  ASSERT_EQ(change_script(rig.e, "MAIN", false), 0);
  run_story_steps(rig.e);
  EXPECT_EQ(rig.e.state.scene_mode, kSceneViewer);
  EXPECT_EQ(rig.var(1), 0);
  rig.settle();
  rig.click(590, 460);  // EXIT
  EXPECT_EQ(rig.e.state.scene_mode, kSceneStory);
  for (int frame = 0; frame < 4 && rig.var(2) == 0; ++frame) run_story_steps(rig.e);
  EXPECT_EQ(rig.var(2), 1);
  EXPECT_EQ(rig.e.state.scene_mode, kSceneStory);  // view 9 does not exist
  EXPECT_TRUE(rig.reported("VIEWER 9"));
}

// A second gallery view numbers its pictures as the gallery index does, so
// a picture seen anywhere shows in the view that holds it.
TEST(Viewer, ASecondGalleryViewShowsItsOwnMarks) {
  ViewerRig rig(test::gallery_rules(test::kTwoPages) +
                ":VIEW_4\n{\nTYPE:0\nGRA:G_BASE,G_LIT,G_HOVER\nSET:1\nTHM_SIZE:100,60\n1:20,100\n}\n{\n1:P12\n}\n");
  rig.seen("P12");
  EXPECT_TRUE(rig.marked(12));  // after the twelve pictures of view 1
  open_viewer(rig.e, 4);
  EXPECT_EQ(rig.state_of(1), kCellAllSeen);
  EXPECT_EQ(viewer_percentage(rig.e.viewer), 100);
}

// Returning to the story, as loading a game does, closes the viewer.
TEST(Viewer, ReturningToTheStoryClosesTheViewer) {
  ViewerRig rig(test::gallery_rules(test::kTwoPages));
  open_viewer(rig.e, 1);
  return_to_story(rig.e);
  EXPECT_EQ(rig.e.state.scene_mode, kSceneStory);
  EXPECT_FALSE(viewer_open(rig.e));
  EXPECT_EQ(rig.e.viewer.pictures[0].image, kit::kNoHandle);
  EXPECT_EQ(rig.sys(kSaveLockVariable), 2);
}

}  // namespace
}  // namespace quor
