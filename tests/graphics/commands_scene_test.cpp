// Scene commands run from compiled scripts: backgrounds, sprites, overlay,
// transitions, masks, shake, sprite moves and the scroll.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "commands_rig.h"

namespace quor {
namespace {

constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;

// 64 x 48 screen; a one-slot sprite "A" (16 x 24 green body with a white
// 4 x 4 part at 2, 2) stands at 24, 24.
std::unique_ptr<test::CommandRig> scene_rig() {
  auto rig = std::make_unique<test::CommandRig>();
  test::GraphicsEngine& g = rig->g;
  g.add_picture("RED", 64, 48, 0xFFFF0000);
  g.add_picture("BLUE", 64, 48, 0xFF0000FF);
  g.add_painted("GRAD", 64, 48, [](int x, int) { return 0xFF000000u | static_cast<std::uint32_t>(x); });
  g.add_painted("TALL", 64, 200, [](int, int y) { return 0xFF000000u | static_cast<std::uint32_t>(y) << 8; });
  g.add_painted("RULEPIC", 64, 48, [](int x, int) { return 0xFF000000u | static_cast<std::uint32_t>(x * 4) * 0x010101u; });
  g.add_picture("BODY", 16, 24, 0xFF00FF00);
  g.add_picture("DOT", 4, 4, 0xFFFFFFFF);
  g.e.graphic_cache.sprite_sets = {"#A", "BODY", "DOT,2,2", "#B", "BODY", "#C", "BODY", "#D", "BODY"};
  return rig;
}

struct Case {
  const char* what;
  const char* source;
  std::function<void(test::CommandRig&)> check;
};

TEST(SceneCommands, ChangeTheLayersAsTheirRecordsSay) {
  const Case cases[] = {
      {"BG shows the picture, clears the sprites and hides the window for a transition",
       "@SPR A,0\n!S14 = 1\n@BG RED,2",
       [](test::CommandRig& r) {
         EXPECT_EQ(r.g.e.layers.background_name, "RED");
         EXPECT_EQ(r.g.e.layers.slot_count, 0);
         EXPECT_EQ(r.var(53014), 0);
         EXPECT_EQ(r.pixel(30, 30), kRed);
       }},
      {"BG with a plain crossfade keeps the window", "!S14 = 1\n@BG RED,1",
       [](test::CommandRig& r) { EXPECT_EQ(r.var(53014), 1); }},
      {"BGKEEP keeps the sprites and the window", "@SPR A,0\n!S14 = 1\n@BGKEEP RED,2",
       [](test::CommandRig& r) {
         EXPECT_EQ(r.g.e.layers.slot_count, 1);
         EXPECT_EQ(r.var(53014), 1);
         EXPECT_EQ(r.pixel(30, 30), kGreen);
         EXPECT_EQ(r.pixel(27, 27), 0xFFFFFFu);  // the part at 2, 2 from the body
       }},
      {"SPR: \"-\" keeps a slot, an empty name clears one, the count is the name count",
       "@SPR A,B,C,0\n@SPR D,-,,0",
       [](test::CommandRig& r) {
         EXPECT_EQ(r.slot(0).name, "D");
         EXPECT_EQ(r.slot(1).name, "B");
         EXPECT_EQ(r.slot(2).name, "");
         EXPECT_EQ(r.g.e.layers.slot_count, 3);
         EXPECT_EQ(r.slot(2).entry_count, 0);
       }},
      {"CLRS hides every slot and keeps the names", "@BG RED,0\n@SPR A,0\n@CLRS 0",
       [](test::CommandRig& r) {
         EXPECT_EQ(r.g.e.layers.slot_count, 0);
         EXPECT_EQ(r.slot(0).name, "A");
         EXPECT_EQ(r.pixel(30, 30), kRed);
       }},
      {"OVR draws a colour overlay over the scene", "@BG RED,0\n@OVR S00F8,0",
       [](test::CommandRig& r) {
         EXPECT_EQ(r.g.e.layers.overlay_name, "S00F8");
         std::uint32_t p = r.pixel(10, 10);
         EXPECT_GT(p & 0xFF, 0x60u);          // half of blue 240
         EXPECT_LT(p >> 16 & 0xFF, 0xA0u);    // half of the red below
       }},
      {"OVR OFF removes the overlay", "@BG RED,0\n@OVR S00F8,0\n@OVR OFF,0",
       [](test::CommandRig& r) {
         EXPECT_EQ(r.g.e.layers.overlay_name, "");
         EXPECT_EQ(r.g.e.layers.overlay_drawable, kit::kNoHandle);
         EXPECT_EQ(r.pixel(10, 10), kRed);
       }},
      {"POS_SPR places the slot", "@SPR A,0\n@POS_SPR 0,5,7,99",
       [](test::CommandRig& r) {
         EXPECT_EQ(r.slot(0).x, 5);
         EXPECT_EQ(r.slot(0).y, 7);
         EXPECT_EQ(r.pixel(6, 8), kGreen);
         EXPECT_EQ(r.pixel(30, 30), 0u);
       }},
      {"BRING stores the count and the zoom factors", "@BRING 1,2,FAST",
       [](test::CommandRig& r) {
         EXPECT_EQ(r.var(53052), 2);
         EXPECT_EQ(r.g.e.layers.zoom, (std::array<int, 5>{320, 384, 256, 256, 256}));
         EXPECT_EQ(r.g.e.layers.zoom_speed, 0);
       }},
      {"UPDATE 4 cuts: no transition runs", "@BG RED,0\n@UPDATE 4",
       [](test::CommandRig& r) {
         EXPECT_EQ(r.g.e.transition.kind, 0);
         EXPECT_EQ(r.pixel(10, 10), kRed);
       }},
      {"MAKE_MASK builds a screen-sized pattern", "@MAKE_MASK 3",
       [](test::CommandRig& r) {
         const kit::Image* mask = kit::find_image(r.g.kit.images, r.g.e.transition.mask_image);
         ASSERT_NE(mask, nullptr);
         EXPECT_EQ(mask->width, 64);
         EXPECT_EQ(mask->index.size(), 64u * 48u);
       }},
      {"MASK loads the named rule picture", "@MASK RULEPIC",
       [](test::CommandRig& r) {
         EXPECT_EQ(r.g.e.transition.mask_name, "RULEPIC");
         EXPECT_NE(kit::find_image(r.g.kit.images, r.g.e.transition.mask_image), nullptr);
       }},
      {"MASK without a name forgets the rule picture", "@MASK RULEPIC\n@MASK",
       [](test::CommandRig& r) {
         EXPECT_EQ(r.g.e.transition.mask_name, "");
         EXPECT_EQ(r.g.e.transition.mask_image, kit::kNoHandle);
       }},
      {"MFADE wipes the snapshot away while the script goes on", "@BG RED,0\n@MFADE 340,RULEPIC",
       [](test::CommandRig& r) {
         EXPECT_EQ(r.g.e.transition.kind, 126);
         EXPECT_EQ(r.g.e.transition.total, 340);
         EXPECT_EQ(r.g.e.state.blocking_visual, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto rig = scene_rig();
    ASSERT_TRUE(rig->run(c.source));
    c.check(*rig);
  }
}

// POS_SPR, OBJECT OFF and OBJECT ON run the next record at once, even when
// every command would otherwise end the frame (S10).
TEST(SceneCommands, SomeCommandsRunTheNextRecordAtOnce) {
  const struct {
    const char* command;
    bool at_once;
  } cases[] = {{"@POS_SPR 0,1,2,3", true}, {"@OBJECT ON", true},  {"@OBJECT OFF", true},
               {"@OBJECT MAP", false},     {"@OBJECT ONLY", false}, {"@BRING 1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    auto rig = scene_rig();
    rig->start(test::CommandRig::compile(std::string("!S10 = 1\n") + c.command + "\n!V1 = 1"));
    rig->frame();  // the assignment to S10
    rig->frame();  // the command
    EXPECT_EQ(rig->var(1), c.at_once ? 1 : 0);
  }
}

// Five slots of two parts make eleven part lookups in one command, more than
// a part stays cached without being drawn: the parts of the first slots
// must still be there when the frame draws them.
TEST(SceneCommands, FiveSpritesWithPartsShowEveryPart) {
  test::CommandRig rig(1280, 720);
  test::GraphicsEngine& g = rig.g;
  std::vector<std::string> sets;
  const char* names[] = {"P", "Q", "R", "S", "T"};
  for (int i = 0; i < 5; ++i) {
    std::string own = std::string("OWN_") + names[i];
    g.add_picture(std::string("BODY_") + names[i], 16, 24, 0xFF00FF00);
    g.add_picture(own, 4, 4, 0xFF000000u | static_cast<std::uint32_t>(0x20 * (i + 1)));
    sets.insert(sets.end(), {std::string("#") + names[i], std::string("BODY_") + names[i], own + ",2,2", "MOUTH,8,16"});
  }
  g.add_picture("MOUTH", 4, 4, 0xFFFF0000);
  g.e.graphic_cache.sprite_sets = sets;
  ASSERT_TRUE(rig.run("@SPR P,Q,R,S,T,0"));
  const int centres[] = {140, 390, 640, 890, 1140};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const SpriteSlot& slot = rig.slot(i);
    ASSERT_EQ(slot.entry_count, 3);
    ASSERT_GE(slot.entries[1], 0);
    EXPECT_EQ(g.e.graphic_cache.sprite_parts[static_cast<std::size_t>(slot.entries[1])].name,
              std::string("OWN_") + names[i]);
    int left = centres[i] - 8;
    EXPECT_EQ(rig.pixel(left + 3, 720 - 24 + 3), static_cast<std::uint32_t>(0x20 * (i + 1)));
    EXPECT_EQ(rig.pixel(left + 9, 720 - 24 + 17), kRed);
  }
}

TEST(SceneCommands, BgWithoutANameKeepsThePictureAndForgetsTheName) {
  auto rig = scene_rig();
  // The compiler refuses BG without a name, so the record is made to carry
  // none (string index -1), as damaged or hand-made data may.
  std::vector<std::uint8_t> bytes = test::CommandRig::compile("@BG RED,0\n@BG BLUE,0");
  int at = test::record_arguments(bytes, RecordKind::bg, 1);
  ASSERT_GT(at, 0);
  bytes[static_cast<std::size_t>(at) + 1] = 0xFF;
  bytes[static_cast<std::size_t>(at) + 2] = 0xFF;
  rig->start(bytes);
  ASSERT_TRUE(rig->run_to_end());
  EXPECT_EQ(rig->g.e.layers.background_name, "");
  EXPECT_EQ(rig->pixel(10, 10), kRed);
}

TEST(SceneCommands, SprAfterOutSprShowsTheSlotAgainAtItsOffset) {
  auto rig = scene_rig();
  ASSERT_TRUE(rig->run("@SPR A,0\n@OUT_SPR 0,64,40,24"));  // four frames out to offset 16
  EXPECT_EQ(rig->slot(0).opacity, 0);
  EXPECT_EQ(rig->slot(0).dx, 16);
  EXPECT_EQ(rig->pixel(42, 30), 0u);
  ASSERT_TRUE(rig->run("@SPR A,0"));
  EXPECT_EQ(rig->slot(0).opacity, 255);
  EXPECT_EQ(rig->slot(0).dx, 16);
  EXPECT_EQ(rig->pixel(42, 30), kGreen);
  EXPECT_EQ(rig->pixel(30, 30), 0u);
}

TEST(SceneCommands, InSprTooShortToMoveLeavesTheSpriteAtItsStart) {
  auto rig = scene_rig();
  int before = kit::presented_frames(rig->g.kit);
  ASSERT_TRUE(rig->run("@SPR A,0\n@IN_SPR 0,8,30,10"));
  EXPECT_EQ(rig->slot(0).dx, 6);
  EXPECT_EQ(rig->slot(0).dy, -14);
  EXPECT_EQ(rig->slot(0).opacity, 255);
  EXPECT_EQ(rig->pixel(31, 11), kGreen);
  EXPECT_EQ(rig->pixel(25, 40), 0u);
  EXPECT_LE(kit::presented_frames(rig->g.kit) - before, 3);  // only the rig's own frames
}

TEST(SceneCommands, MovSprMovesThroughInnerFramesAndTheScriptGoesOnAfter) {
  auto rig = scene_rig();
  ASSERT_TRUE(rig->run("@SPR A,0"));
  int before = kit::presented_frames(rig->g.kit);
  rig->start(test::CommandRig::compile("@MOV_SPR 0,160,4,24"));  // 10 frames to offset -20
  rig->frame();
  EXPECT_EQ(kit::presented_frames(rig->g.kit) - before, 11);
  EXPECT_EQ(rig->slot(0).dx, -20);
  EXPECT_EQ(rig->slot(0).opacity, 255);
  EXPECT_FALSE(rig->ended());  // the move yields
  rig->frame();
  EXPECT_TRUE(rig->ended());
}

// BG 0 and SPR 0 change the scene at once in the same frame; UPDATE 5 then
// wipes away the single snapshot taken before the BG.
TEST(SceneCommands, Bg0Spr0Update5TakeOneSnapshotAndRunOneWipe) {
  auto rig = scene_rig();
  ASSERT_TRUE(rig->run("@BG RED,4\n@MAKE_MASK 1"));
  ASSERT_EQ(rig->pixel(30, 30), kRed);
  rig->start(test::CommandRig::compile("@BG BLUE,0\n@SPR A,0\n@UPDATE 5\n!V1 = 1"));
  rig->frame();
  const Transition& t = rig->g.e.transition;
  EXPECT_EQ(t.kind, 5);
  EXPECT_EQ(rig->g.e.state.blocking_visual, 2);
  EXPECT_EQ(rig->var(1), 0);
  const kit::Drawable* snapshot = kit::find_drawable(rig->g.kit, t.snapshot);
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(snapshot->image.pixels[30 * 64 + 30] & 0xFFFFFF, kRed);  // neither blue nor the sprite
  EXPECT_EQ(rig->frames_while_blocked(), 15);  // 255 in steps of 16
  EXPECT_EQ(rig->pixel(30, 30), kGreen);
  EXPECT_EQ(rig->pixel(2, 2), kBlue);
  rig->frame();
  EXPECT_EQ(rig->var(1), 1);
}

TEST(SceneCommands, TimedCrossfadeOfOneSecondTakes59Frames) {
  auto rig = scene_rig();
  rig->start(test::CommandRig::compile("@BG RED,1000"));
  rig->frame();
  EXPECT_EQ(rig->g.e.transition.kind, 127);
  EXPECT_EQ(rig->g.e.transition.total, 1000);
  EXPECT_EQ(1 + rig->frames_while_blocked(), 59);
}

// Each step of a shake lasts three frames and its swing decays linearly;
// SHAKE 0,0,0 is sideways, 10 pixels, 8 steps.
TEST(SceneCommands, ShakeSwingsForItsStepsAndHoldsTheScript) {
  struct ShakeCase {
    const char* command;
    std::vector<int> swings;  // per step
    bool sideways;
  } cases[] = {{"@SHAKE 0,0,0", {10, -8, 7, -6, 5, -3, 2, -1}, true}, {"@SHAKE 1,4,20", {4, -2}, false}};
  for (const ShakeCase& c : cases) {
    SCOPED_TRACE(c.command);
    auto rig = scene_rig();
    ASSERT_TRUE(rig->run("@BG GRAD,4"));
    rig->start(test::CommandRig::compile(std::string(c.command) + "\n!V1 = 1"));
    std::vector<int> swings, still;
    for (int i = 0; i < 40 && (i == 0 || rig->g.e.state.blocking_visual != 0); ++i) {
      rig->frame();
      const Layers& l = rig->g.e.layers;
      swings.push_back(c.sideways ? l.shake_x : l.shake_y);
      still.push_back(c.sideways ? l.shake_y : l.shake_x);
      if (i == 0 && c.sideways) {
        EXPECT_EQ(rig->pixel(20, 5), 10u);  // the picture moved 10 pixels right
      }
    }
    std::vector<int> expected;
    for (int swing : c.swings) expected.insert(expected.end(), 3, swing);
    EXPECT_EQ(swings, expected);
    EXPECT_EQ(still, std::vector<int>(expected.size(), 0));
    EXPECT_EQ(rig->var(1), 0);
    rig->frame();
    EXPECT_EQ(rig->var(1), 1);
    EXPECT_EQ(rig->pixel(20, 5), 20u);
  }
}

// Under OBJECT ONLY the frame shows the objects alone. A transition or a
// shake, which nothing would draw or advance, ends at once instead of
// holding the story for good (clicks cannot cut a sprite command's
// transition, forced effects or a shake).
TEST(SceneCommands, TransitionsAndShakesEndAtOnceUnderObjectsOnly) {
  const char* cases[] = {"@SPR A,2", "!S3 = 1\n@BG RED,2", "@BG RED,137", "@UPDATE 14", "@SHAKE 0,0,0"};
  for (const char* command : cases) {
    SCOPED_TRACE(command);
    auto rig = scene_rig();
    ASSERT_TRUE(rig->run("@BG BLUE,4"));
    EXPECT_TRUE(rig->run(std::string("@OBJECT ONLY\n") + command + "\n!V1 = 1", 10));
    EXPECT_EQ(rig->var(1), 1);
    EXPECT_EQ(rig->g.e.transition.kind, 0);
    EXPECT_EQ(rig->g.e.transition.shake.mode, 0);
    EXPECT_EQ(rig->g.e.state.blocking_visual, 0);
    EXPECT_EQ(rig->pixel(30, 30), 0u);  // the objects alone: there are none
    EXPECT_TRUE(rig->run("@OBJECT OFF"));
    EXPECT_EQ(rig->g.e.layers.shake_x, 0);
    EXPECT_NE(rig->pixel(0, 0), 0u);  // the scene again, standing still
  }
}

TEST(SceneCommands, ScrollStoppedByAPressLeavesTheFinalViewAndTheScriptGoesOn) {
  auto rig = scene_rig();
  int before = kit::presented_frames(rig->g.kit);
  kit::queue_events(rig->g.kit, {{before + 3, kit::InputEvent::Kind::Press, 0, 0, kit::kMouseLeft, {}}});
  rig->start(test::CommandRig::compile("@SCROLL TALL,2,0\n!V1 = 1"));  // 152 frames unless stopped
  rig->frame();
  EXPECT_EQ(kit::presented_frames(rig->g.kit) - before, 4);  // three of the scroll, one of the rig
  EXPECT_EQ(rig->pixel(0, 0), 0x009800u);  // the picture's bottom view: row 152
  EXPECT_TRUE(rig->run_to_end(3));
  EXPECT_EQ(rig->var(1), 1);
}

TEST(SceneCommands, BackgroundCommandsLeaveTheSceneAloneWhileTheStaffRollRuns) {
  auto rig = scene_rig();
  ASSERT_TRUE(rig->run("@BG RED,4"));
  rig->start(test::CommandRig::compile("@BG BLUE,0\n@BGKEEP GRAD,3\n!V1 = 1"));
  rig->g.e.state.scene_mode = kSceneStaffRoll;
  EXPECT_EQ(interpreter_step(rig->g.e), kStepContinue);
  EXPECT_EQ(interpreter_step(rig->g.e), kStepYield);
  EXPECT_EQ(rig->g.e.layers.background_name, "RED");
  EXPECT_EQ(rig->g.e.transition.kind, 0);
}

}  // namespace
}  // namespace quor
