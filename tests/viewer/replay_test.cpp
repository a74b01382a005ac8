// Scene recollection: a scene of the scene view played again and the way
// back to the viewer, on the page it showed, whichever way the scene ends.
#include <gtest/gtest.h>

#include "core/system_screens.h"
#include "core/window_menu.h"
#include "kit/sjis.h"
#include "script/interpreter.h"
#include "viewer/viewer_rig.h"

namespace quor {
namespace {

using test::ViewerRig;

// Two pages of scenes; the scene on page 2 is unlocked by E5.
constexpr std::string_view kScenes =
    "#RULE_VIEWER\n:VIEW_0\n{\n}\n:VIEW_2\n{\nTYPE:1\nGRA:G_BASE,G_LIT,G_HOVER\nPLATE:G_LOCK\nSET:2\n"
    "THM_SIZE:100,60\nNEXT:540,400,640,440\nEXIT:540,440,640,480\n1:20,100\n}\n"
    "{\n1:4,SC0,最初,T\n}\n{\n1:5,SC1:PART,二番目,T\n}\n";

struct Ending {
  const char* name;
  const char* scene;      // the scene script, from its label PART
  bool confirm;           // the player ends it with the question
};

TEST(SceneReplay, EndsBackOnTheSamePageOfTheView) {
  const Ending kEndings[] = {
      {"return", "!V9 = 1\n:PART\n!V3 = 1\n@CALL SUB\n!V4 = 1\n@RETURN\n", false},
      {"jump", ":PART\n!V3 = 1\n@JMP ELSEWHERE\n", false},
      {"question", ":PART\n!V3 = 1\n@CLICK\n@RETURN\n", true},
  };
  for (const Ending& ending : kEndings) {
    SCOPED_TRACE(ending.name);
    ViewerRig rig(kScenes);
    build_window_menu(rig.e, true);
    rig.add_script("SC1", ending.scene);
    rig.add_script("SUB", "!V5 = 1\n@RETURN\n");  // a call inside the scene returns into it
    rig.add_script("ELSEWHERE", "!V6 = 1\n@CLICK\n");
    rig.add_script("MAIN", "@VIEWER 2\n!V1 = 1\n@CLICK\n");
    write_variable(rig.e.vars, kCodeE + 5, 1);
    rig.e.backlog_lists.texts = {"a page"};
    ASSERT_EQ(change_script(rig.e, "MAIN", false), 0);
    run_story_steps(rig.e);
    rig.settle();
    rig.click(590, 420);  // NEXT: page 2
    ASSERT_EQ(rig.e.viewer.page, 1);
    rig.settle();         // the page slides in
    rig.click(30, 110);   // its scene

    EXPECT_EQ(rig.e.state.scene_mode, kSceneStory);
    EXPECT_EQ(rig.sys(kPlayStateVariable), kPlayStateRecollection);
    EXPECT_TRUE(rig.e.backlog_lists.texts.empty());
    EXPECT_TRUE(kit::menu_has(rig.kit, kit::sjis("回想終了")));
    EXPECT_EQ(rig.e.layers.background_name, "S000");
    EXPECT_EQ(rig.e.interpreter.call_level, 1);
    for (int frame = 0; frame < 20 && rig.e.state.scene_mode == kSceneStory; ++frame) {
      end_transition(rig.e);  // the fade to the blank background
      run_story_steps(rig.e);
      if (ending.confirm && rig.e.state.text_wait == kWaitLineClick) answer_yes(rig.e, kDialogEndRecollection);
    }
    EXPECT_EQ(rig.var(3), 1);  // the scene ran from its label
    EXPECT_EQ(rig.var(9), 0);
    EXPECT_EQ(rig.var(6), 0);  // the jump was never taken
    EXPECT_EQ(rig.e.state.scene_mode, kSceneViewer);
    EXPECT_EQ(rig.e.viewer.view, 2);
    EXPECT_EQ(rig.e.viewer.page, 1);
    EXPECT_FALSE(kit::menu_has(rig.kit, kit::sjis("回想終了")));
    EXPECT_EQ(rig.story().name, "MAIN");
    EXPECT_EQ(rig.var(1), 0);  // the story waits after VIEWER until the viewer closes

    rig.settle();
    rig.click(590, 460);  // EXIT
    EXPECT_EQ(rig.sys(kPlayStateVariable), kPlayStateOutside);
    EXPECT_EQ(rig.sys(kSaveLockVariable), 2);
    for (int frame = 0; frame < 4 && rig.var(1) == 0; ++frame) run_story_steps(rig.e);
    EXPECT_EQ(rig.var(1), 1);
  }
}

TEST(SceneReplay, ALockedSceneCannotBeClicked) {
  ViewerRig rig(kScenes);
  open_viewer(rig.e, 2);
  rig.settle();
  rig.click(30, 110);
  EXPECT_EQ(rig.e.state.scene_mode, kSceneViewer);
  EXPECT_EQ(rig.sys(kPlayStateVariable), kPlayStateOutside);
}

}  // namespace
}  // namespace quor
