#include <gtest/gtest.h>

#include "graphics/cache.h"
#include "graphics_fixture.h"

namespace quor {
namespace {

using test::GraphicsEngine;

TEST(GraphicNames, ColourDigitsAndNormalisation) {
  struct Colour {
    const char* name;
    std::uint32_t argb;
  } colours[] = {
      {"S00F", 0xFF0000F0},   // "F" is 240, not 255
      {"S0G0", 0xFF00FF00},   // a digit that is not hexadecimal gives 255
      {"S9A0", 0xFF90A000},
      {"SF0A8", 0x80F000A0},  // the overlay form carries alpha
  };
  for (const Colour& c : colours) EXPECT_EQ(colour_of_name(c.name), c.argb) << c.name;
  EXPECT_TRUE(is_background_colour_name("S0G0"));
  EXPECT_FALSE(is_background_colour_name("S0G"));
  EXPECT_TRUE(is_overlay_colour_name("S0001"));

  struct Name {
    NameKind kind;
    const char* given;
    const char* normalised;
  } names[] = {
      {NameKind::Sprite, "girl_a", "#GIRL_A"},
      {NameKind::Face, "#face", "#FACE"},
      {NameKind::Background, "room", "ROOM"},
      {NameKind::Background, "#hall", "#HALL"},
      {NameKind::Sprite, "", ""},
  };
  for (const Name& n : names) EXPECT_EQ(normalise_graphic_name(n.kind, n.given), n.normalised) << n.given;
}

TEST(GraphicCache, FoundAgainByNameAndClearedByTheEmptyName) {
  GraphicsEngine g;
  g.add_picture("ROOM", 4, 3, 0xFF112233);
  int w = 0, h = 0;
  int first = load_graphic(g.e, "ROOM", w, h);
  EXPECT_EQ(load_graphic(g.e, "ROOM"), first);
  EXPECT_EQ(g.loads["ROOM"], 1);
  EXPECT_EQ(w * 10 + h, 43);
  EXPECT_EQ(load_graphic(g.e, "MISSING"), -1);
  EXPECT_EQ(g.e.graphic_cache.count, 1);  // a missing picture leaves the cache as it was

  EXPECT_EQ(load_named_graphic(g.e, ""), -1);  // a name from data never clears
  EXPECT_EQ(g.e.graphic_cache.count, 1);
  EXPECT_EQ(load_graphic(g.e, ""), -1);
  EXPECT_EQ(g.e.graphic_cache.count, 0);
  EXPECT_EQ(g.e.graphic_cache.total_kb, 0);
  EXPECT_EQ(kit::find_image(g.kit.images, first), nullptr);
}

TEST(GraphicCache, TintDecodesEveryTimeAndColoursTheGrey) {
  GraphicsEngine g;
  g.add_picture("T", 2, 2, 0x80306090);
  g.sys(53015) = 0x00FF8000;
  int a = load_graphic(g.e, "T");
  int b = load_graphic(g.e, "T");
  EXPECT_NE(a, b);
  EXPECT_EQ(g.loads["T"], 2);
  EXPECT_EQ(g.e.graphic_cache.slots[0].name, "$$$$$");
  EXPECT_EQ(g.e.graphic_cache.slots[1].name, "$$$$$");
  // grey (0x90 + 0x60 + 0x30) / 3 = 96; red 96 * 255 >> 8 = 95, green 96 * 128 >> 8 = 48, blue 0; alpha kept.
  EXPECT_EQ(kit::find_image(g.kit.images, a)->pixels[0], 0x805F3000u);
  g.sys(53015) = 0;
  load_graphic(g.e, "T");
  EXPECT_EQ(g.loads["T"], 3);  // the tinted entries are never found under the name
}

TEST(GraphicCache, FiftiethPictureWrapsTheOrderAndTheFiftyFirstReplacesTheOldest) {
  GraphicsEngine g;
  for (int i = 1; i <= 51; ++i) g.add_picture("P" + std::to_string(i), 1, 1, 0xFF000000u + i);
  for (int i = 1; i <= 49; ++i) load_graphic(g.e, "P" + std::to_string(i));
  EXPECT_EQ(g.e.graphic_cache.count, 49);
  load_graphic(g.e, "P50");
  EXPECT_EQ(g.e.graphic_cache.replace_index, 0);
  EXPECT_EQ(g.e.graphic_cache.count, 49);
  load_graphic(g.e, "P51");
  EXPECT_EQ(g.e.graphic_cache.slots[0].name, "P51");
  EXPECT_EQ(g.e.graphic_cache.slots[48].name, "P49");
  EXPECT_EQ(g.e.graphic_cache.replace_index, 1);
  load_graphic(g.e, "P49");
  EXPECT_EQ(g.loads["P49"], 1);
  load_graphic(g.e, "P50");  // stored past the findable slots: decoded again
  EXPECT_EQ(g.loads["P50"], 2);
}

TEST(GraphicCache, BudgetEvictsTheOldestAndTheNextPictureTakesTheReplacementIndex) {
  GraphicsEngine g;
  setting(g.e.vars, 64) = 1;  // small cache: 20000 KB
  for (char c = 'A'; c <= 'G'; ++c) g.add_picture(std::string(1, c), 1024, 1000, 0xFF000000);  // 4000 KB each
  for (char c = 'A'; c <= 'F'; ++c) load_graphic(g.e, std::string(1, c));
  EXPECT_EQ(g.e.graphic_cache.total_kb, 24000);  // the budget is checked before a load, not after
  load_graphic(g.e, "G");
  const GraphicCache& c = g.e.graphic_cache;
  std::string order;
  for (int i = 0; i < c.count; ++i) order += c.slots[i].name;
  EXPECT_EQ(order, "BCDEFG");
  EXPECT_EQ(c.total_kb, 24000);
  EXPECT_EQ(c.replace_index, 6);
  setting(g.e.vars, 64) = 0;
  EXPECT_EQ(cache_budget_kb(g.e), 60000);
}

TEST(PartCaches, AgesPickTheVictimAndFreeUnusedEntries) {
  GraphicsEngine g;
  for (char c = 'A'; c <= 'F'; ++c) g.add_picture(std::string(1, c), 2, 2, 0xFF000000);
  for (char c = 'A'; c <= 'E'; ++c) EXPECT_EQ(get_background_part(g.e, std::string(1, c)), c - 'A');
  // Ages now A 6 .. E 10: F replaces A, the entry with the smallest age.
  EXPECT_EQ(get_background_part(g.e, "F"), 0);
  EXPECT_EQ(get_background_part(g.e, "E"), 4);
  EXPECT_EQ(g.e.graphic_cache.background_parts[4].age, 10);
  int lost = g.e.graphic_cache.background_parts[1].drawable;  // B, age 5 now
  for (int i = 0; i < 5; ++i) get_background_part(g.e, "E");
  EXPECT_EQ(g.e.graphic_cache.background_parts[1].age, 0);
  EXPECT_TRUE(g.e.graphic_cache.background_parts[1].name.empty());
  EXPECT_EQ(kit::find_drawable(g.kit, lost), nullptr);
  EXPECT_EQ(get_background_part(g.e, ""), 0);
  EXPECT_EQ(g.e.graphic_cache.background_parts[4].drawable, -1);
}

TEST(PartCaches, SpritePartsNeedAFreeEntryButFindTheOnesTheyHold) {
  GraphicsEngine g;
  for (int i = 0; i < 11; ++i) g.add_picture("PART" + std::to_string(i), 2, 2, 0xFF000000);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(get_sprite_part(g.e, "PART" + std::to_string(i)), i);
  for (PartEntry& part : g.e.graphic_cache.sprite_parts) {
    if (part.age != 0) part.age = 8;  // as drawing them does
  }
  for (int i = 5; i < 10; ++i) EXPECT_EQ(get_sprite_part(g.e, "PART" + std::to_string(i)), i);
  EXPECT_EQ(get_sprite_part(g.e, "PART10"), -1);
  EXPECT_TRUE(g.reported("エンジンの設計ミス"));
  EXPECT_EQ(get_sprite_part(g.e, "PART9"), 9);  // still held: found, not refused
  EXPECT_EQ(get_sprite_part(g.e, ""), -1);
  EXPECT_EQ(g.e.graphic_cache.count, 10);  // the empty name did not clear the graphic cache
}

}  // namespace
}  // namespace quor
