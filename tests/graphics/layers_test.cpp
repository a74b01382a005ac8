#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "graphics/cache.h"
#include "graphics/compose.h"
#include "core/frame.h"
#include "graphics/layers.h"
#include "graphics/sets.h"
#include "graphics/transition.h"
#include "graphics_fixture.h"

namespace quor {
namespace {

using test::GraphicsEngine;

std::vector<std::string> lines(std::initializer_list<const char*> list) {
  std::vector<std::string> out(list.begin(), list.end());
  return set_list_from_strings(out);
}

TEST(SetLists, EntriesEndAtTheNextHeaderOrTheListEnd) {
  std::vector<std::string> list = lines({"#a", "body,12", "arm,3:4", "#b", "base", "cloud,-5,$10", "lamp", "#last"});
  EXPECT_EQ(find_set(list, "#B"), 3);
  EXPECT_EQ(find_set(list, "#b"), -1);  // lists are upper-cased when read; lookups are exact
  std::vector<SetEntry> a = set_entries(list, find_set(list, "#A"), 7);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].name, "BODY");
  EXPECT_EQ(a[0].body_y, 12);
  EXPECT_EQ(a[1].part_x * 10 + a[1].part_y, 34);
  std::vector<SetEntry> b = set_entries(list, 3, 2);
  ASSERT_EQ(b.size(), 2u);  // the caller's maximum
  EXPECT_EQ(b[1].part_x, -5);
  EXPECT_EQ(b[1].part_y, 16);
  EXPECT_TRUE(set_entries(list, find_set(list, "#LAST"), 5).empty());
}

// A 1280 x 720 scene with three coloured sprite bodies 800 wide, so the
// centre column is covered by all of them.
class SpriteScene : public ::testing::Test {
 protected:
  SpriteScene() : g(1280, 720) {
    g.add_picture("RED", 800, 100, 0xFFFF0000);
    g.add_picture("GREEN", 800, 100, 0xFF00FF00);
    g.add_picture("BLUE", 800, 100, 0xFF0000FF);
    g.add_picture("DOT", 10, 10, 0xFFFFFFFF);
    g.e.graphic_cache.sprite_sets =
        lines({"#R", "red", "dot,0,0", "#G", "green", "#B", "blue,-20", "#NOBODY", "ghost", "dot,5,5",
               "#HOLE", "red", "nothing,1,1", "dot,30,0", "#EMPTY"});
  }
  void show(std::initializer_list<std::string_view> names, int effect = -1) {
    std::vector<std::string_view> list(names);
    sprite_command(g.e, list, effect);
  }
  GraphicsEngine g;
};

TEST_F(SpriteScene, LayoutByCountAndPlacementMode) {
  EXPECT_EQ(sprite_centre(800, 4, 1), 300);
  EXPECT_EQ(sprite_centre(800, 5, 4), 700);
  EXPECT_EQ(sprite_centre(1280, 4, 0), 190);
  EXPECT_EQ(sprite_centre(1280, 2, 1), 840);
  EXPECT_EQ(sprite_centre(1024, 3, 2), 832);

  struct Case {
    int mode, percent, baseline, y;
  } cases[] = {
      {0, 0, 0, 720 - 100 - 20},          // bottom-aligned, plus the body's Y
      {1, 0, 0, -20},                     // the body's Y alone
      {2, 50, 90, -20 + 648 - 100 * 50 / 100},  // baseline 90 % of 720
  };
  for (const Case& c : cases) {
    g.e.config.sprite_placement = c.mode;
    g.e.config.sprite_height_percent = c.percent;
    g.e.config.sprite_baseline = c.baseline;
    show({"B"});
    EXPECT_EQ(g.e.layers.slots[0].y, c.y) << "mode " << c.mode;
    EXPECT_EQ(g.e.layers.slots[0].x, 640 - 400);
  }
}

TEST_F(SpriteScene, DrawOrderDecidesWhichSlotIsInFront) {
  struct Case {
    int order;
    std::array<int, 3> custom;
    std::uint32_t centre;
  } cases[] = {
      {0, {}, 0x00FF00},         // 0, 2, 1: slot 1 last
      {1, {}, 0xFF0000},         // 2, 1, 0
      {2, {}, 0x0000FF},         // 0, 1, 2
      {5, {1, 2, 0}, 0xFF0000},  // from S55 on
  };
  for (const Case& c : cases) {
    g.sys(53050) = c.order;
    for (int i = 0; i < 3; ++i) g.sys(53055 + i) = c.custom[i];
    show({"R", "G", "B"});
    compose_frame(g.e);
    EXPECT_EQ(g.screen_pixel(640, 650), c.centre) << "order " << c.order;
  }
}

TEST_F(SpriteScene, KeptNamesFewerSlotsAndReshownSlots) {
  show({"R", "G", "B", "R", "G"});
  show({"-", "B"});
  EXPECT_EQ(g.e.layers.slots[0].name, "R");
  EXPECT_EQ(g.e.layers.slots[0].x, sprite_centre(1280, 2, 0) - 400);  // recomputed for two slots
  EXPECT_EQ(g.e.layers.slot_count, 2);
  EXPECT_EQ(g.e.layers.slots[4].name, "G");  // hidden, not forgotten
  compose_frame(g.e);
  EXPECT_EQ(g.screen_pixel(1270, 700), 0x000000u);  // slot 4's place is empty

  g.e.layers.slots[1].opacity = 0;  // as a sprite that left the screen
  show({"R", "B"});
  EXPECT_EQ(g.e.layers.slots[1].opacity, 255);
}

TEST_F(SpriteScene, DebugWatchBlinksASlot) {
  show({"R"});
  g.e.debug.watch[21] = 0 + 3;
  for (int frame : {0, 8, 32}) {
    g.e.state.frame_counter = frame;
    compose_frame(g.e);
    EXPECT_EQ(g.screen_pixel(640, 650), frame == 8 ? 0xFF0000u : 0u) << frame;
  }
}

TEST_F(SpriteScene, MissingBodyHidesTheSlotAndAMissingPartOnlyItself) {
  show({"NOBODY", "HOLE", "EMPTY", "UNKNOWN"});
  const Layers& l = g.e.layers;
  EXPECT_EQ(l.slots[0].entry_count, 0);
  EXPECT_EQ(l.slots[1].entry_count, 3);
  EXPECT_EQ(l.slots[1].entries[1], -1);
  EXPECT_GE(l.slots[1].entries[2], 0);
  EXPECT_EQ(l.slots[2].entry_count, 0);  // a set with no lines shows nothing ...
  EXPECT_FALSE(g.reported("GRA:#EMPTY"));  // ... and is not an error
  EXPECT_TRUE(g.reported("GRA:#UNKNOWN がない"));
  compose_frame(g.e);
  int x = l.slots[1].x, y = l.slots[1].y;
  EXPECT_EQ(g.screen_pixel(x + 31, y + 1), 0xFFFFFFu);  // the part that exists
  EXPECT_EQ(g.screen_pixel(x + 1, y + 1), 0xFF0000u);
}

TEST(Background, ColoursSetsAndPlainPictures) {
  GraphicsEngine g;
  g.add_picture("ROOM", 64, 48, 0xFF203040);
  g.add_picture("SKY", 64, 48, 0xFF0000FF);
  g.add_picture("SUN", 4, 4, 0xFFFFFF00);
  g.add_picture("MOON", 4, 4, 0xFFFFFFFF);
  g.e.graphic_cache.background_sets = lines({"#DAY", "sky", "sun,10,20", "moon"});
  set_background(g.e, "s00f", -1);
  compose_frame(g.e);
  EXPECT_EQ(g.screen_pixel(5, 5), 0x0000F0u);
  set_background(g.e, "SF00", -1);  // a second colour gets its own picture
  compose_frame(g.e);
  EXPECT_EQ(g.screen_pixel(5, 5), 0xF00000u);

  set_background(g.e, "#day", -1);
  EXPECT_EQ(g.e.layers.part_count, 2);
  compose_frame(g.e);
  EXPECT_EQ(g.screen_pixel(11, 21), 0xFFFF00u);
  EXPECT_EQ(g.screen_pixel(1, 1), 0xFFFFFFu);  // a part line without a comma sits at 0, 0
  EXPECT_EQ(g.screen_pixel(30, 30), 0x0000FFu);

  set_background(g.e, "room", -1);
  EXPECT_EQ(g.e.layers.part_count, 0);
  for (const PartEntry& part : g.e.graphic_cache.background_parts) EXPECT_TRUE(part.name.empty());

  set_background(g.e, "", 1);
  EXPECT_EQ(g.e.layers.background_name, "");
  EXPECT_EQ(g.e.transition.kind, 0);  // nothing changed, nothing started
  compose_frame(g.e);
  EXPECT_EQ(g.screen_pixel(5, 5), 0x203040u);

  set_background(g.e, "#NIGHT", 1);
  EXPECT_TRUE(g.reported("GRA:#NIGHT がない"));
  EXPECT_EQ(g.e.transition.kind, 0);
  set_background(g.e, "NOWHERE", -1);
  compose_frame(g.e);
  EXPECT_EQ(g.screen_pixel(5, 5), 0x000000u);  // a missing picture leaves black

  int cached = g.e.graphic_cache.count;
  g.e.graphic_cache.background_sets.insert(g.e.graphic_cache.background_sets.end(), {"#BARE", ",3,4"});
  set_background(g.e, "#BARE", -1);  // a line with no name is no picture ...
  EXPECT_EQ(g.e.graphic_cache.count, cached);  // ... and does not empty the cache
}

// A part line gives its X and Y only when it holds a comma; a line whose
// fields are separated by ":" alone stands at 0, 0. The background command,
// the gallery's composed background and the sprite parts read it alike.
TEST(SetLists, PartLinesWithoutACommaStandAtTheOrigin) {
  struct Case {
    const char* line;
    int x, y;
  } cases[] = {{"DOT,10,11", 10, 11}, {"DOT:10:11", 0, 0}, {"DOT,10:11", 10, 11},
               {"DOT:10,11", 10, 11}, {"DOT", 0, 0}};
  for (const Case& c : cases) {
    GraphicsEngine g;
    g.add_picture("ROOM", 64, 48, 0xFF000000);
    g.add_picture("BODY", 40, 40, 0xFF000000);
    g.add_picture("DOT", 2, 2, 0xFFFFFFFF);
    g.e.graphic_cache.background_sets = lines({"#SET", "room", c.line});
    g.e.graphic_cache.sprite_sets = lines({"#SET", "body", c.line});

    set_background(g.e, "#SET", -1);
    const PartEntry& background_part = g.e.graphic_cache.background_parts.at(g.e.layers.parts[0]);
    EXPECT_EQ(background_part.x, c.x) << c.line;
    EXPECT_EQ(background_part.y, c.y) << c.line;

    int image = compose_background_image(g.e, "#SET");
    const kit::Image& composed = *kit::find_image(g.kit.images, image);
    EXPECT_EQ(composed.pixels[static_cast<std::size_t>(c.y * 64 + c.x)] & 0xFFFFFF, 0xFEFEFEu) << c.line;
    EXPECT_EQ(composed.pixels[static_cast<std::size_t>((c.y + 2) * 64 + c.x + 2)] & 0xFFFFFF, 0u) << c.line;

    std::string_view names[] = {"SET"};
    set_sprite_names(g.e, names);
    set_sprites(g.e, -1);
    const PartEntry& sprite_part = g.e.graphic_cache.sprite_parts.at(g.e.layers.slots[0].entries[1]);
    EXPECT_EQ(sprite_part.x, c.x) << c.line;
    EXPECT_EQ(sprite_part.y, c.y) << c.line;
  }
}

TEST(Background, CommandRulesForEffectsSkipAndSprites) {
  GraphicsEngine g;
  g.add_picture("ROOM", 64, 48, 0xFF203040);
  g.e.layers.slot_count = 2;
  struct Case {
    int fast_setting, skip, effects_while_skipping, effect;
    int kind;       // transition started
    bool yields;
  } cases[] = {
      {0, 0, 0, 9, 9, true},
      {1, 0, 0, 9, 0, true},   // fast effects: a cut
      {1, 0, 1, 9, 9, true},   // ... unless effects are forced
      {0, 1, 0, 2, 0, true},   // skipping: no transition
      {0, 1, 1, 2, 2, true},
      {0, 0, 0, 0, 0, false},  // snapshot only; the next command runs at once
  };
  for (const Case& c : cases) {
    end_transition(g.e);
    g.e.state.step_again = 0;
    setting(g.e.vars, 62) = c.fast_setting;
    g.e.state.skip_mode = c.skip;
    g.sys(53003) = c.effects_while_skipping;
    g.sys(53014) = 1;
    EXPECT_EQ(background_command(g.e, "ROOM", c.effect, false), c.yields);
    EXPECT_EQ(g.e.transition.kind, c.kind) << c.fast_setting << c.skip << c.effects_while_skipping << c.effect;
    EXPECT_EQ(g.e.layers.slot_count, 0);
    EXPECT_EQ(g.sys(53014), c.effect > 1 ? 0 : 1);
  }
  g.e.layers.slot_count = 2;
  g.sys(53014) = 1;
  background_command(g.e, "ROOM", 9, true);  // the keeping form
  EXPECT_EQ(g.e.layers.slot_count, 2);
  EXPECT_EQ(g.sys(53014), 1);
}

TEST(Overlay, ColourPictureAndOff) {
  GraphicsEngine g;
  set_background(g.e, "S000", -1);
  set_overlay(g.e, "SF008", -1);
  compose_frame(g.e);
  EXPECT_EQ(g.screen_pixel(3, 3), 0x780000u);  // 240 at alpha 128 over black, rounded by the kit
  set_overlay(g.e, "NONE", 1);                // missing: nothing changes, no transition
  EXPECT_EQ(g.e.transition.kind, 0);
  compose_frame(g.e);
  EXPECT_EQ(g.screen_pixel(3, 3), 0x780000u);
  set_overlay(g.e, "OFF", -1);
  compose_frame(g.e);
  EXPECT_EQ(g.screen_pixel(3, 3), 0x000000u);
}

}  // namespace
}  // namespace quor
