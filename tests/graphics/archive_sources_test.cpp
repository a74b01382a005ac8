// Pictures and set lists read from real archives built in a temporary game
// folder, as the engine finds them at start-up.
#include <gtest/gtest.h>

#include "graphics/cache.h"
#include "graphics/layers.h"
#include "graphics/sets.h"
#include "graphics_fixture.h"
#include "kit/files.h"
#include "resources/archive_pack.h"
#include "resources/picture.h"
#include "script/compiled.h"
#include "support/paths.h"

namespace quor {
namespace {

// Packs small rule scripts and one-colour pictures into two archives, opens them on an engine rig
// and follows names from the set list to pixels on the screen. The order matters: the archives are
// on disk before open_archives, the set lists are loaded before a sprite is asked for by name, and
// pixels are read after compose_frame.
PackEntry rule_script(const std::string& name, std::vector<std::string> lines) {
  CompiledScript script;
  script.code = {0};
  script.strings = std::move(lines);
  return {name, write_compiled_script(script)};
}

PackEntry picture(const std::string& name, int width, int height, std::uint32_t argb) {
  kit::Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<std::size_t>(width) * height, argb);
  return {name, encode_picture(image)};
}

// Returns void because ASSERT_TRUE needs it; a failure in here ends this helper alone, and the
// test goes on.
void write_archive(const std::filesystem::path& path, ArchiveKind kind, const std::vector<PackEntry>& entries) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(pack_archive(kind, entries, default_scramble_key(), bytes, error)) << error;
  ASSERT_TRUE(kit::write_file(path, bytes));
}

TEST(ArchiveSources, SetListsAndPicturesComeFromTheGameArchives) {
  auto dir = test::fresh_temp_dir("graphics_archives");
  write_archive(dir / "qx_scr.qrx", ArchiveKind::Scripts,
                {rule_script("_start", {}), rule_script("_sprset", {"#GIRL", "body", "smile,10,20"})});
  write_archive(dir / "qx_gra.qrx", ArchiveKind::Pictures,
                {picture("BODY", 40, 30, 0xFF102030), picture("SMILE", 8, 4, 0xFFFFFFFF),
                 picture("ROOM", 64, 48, 0xFF405060)});
  test::GraphicsEngine g;
  g.e.graphic_cache.picture_source = nullptr;  // the archives answer
  ASSERT_EQ(open_archives(g.e.archives, dir.string(), "", g.kit.reporter), kArchivesOpen);

  load_set_lists(g.e);
  // The lower-case script lines come back in upper case, which matches the packed names.
  EXPECT_EQ(g.e.graphic_cache.sprite_sets, (std::vector<std::string>{"#GIRL", "BODY", "SMILE,10,20"}));
  EXPECT_TRUE(g.e.graphic_cache.background_sets.empty());
  EXPECT_TRUE(g.reported("スクリプト_bgsetがない"));

  set_background(g.e, "room", -1);
  std::string_view names[] = {"girl"};
  sprite_command(g.e, names, -1);
  compose_frame(g.e);
  EXPECT_EQ(g.screen_pixel(1, 1), 0x405060u);
  int x = g.e.layers.slots[0].x, y = g.e.layers.slots[0].y;
  // Centred: half the 64-pixel width less half of the 40-pixel body gives 12, so pixel 1, 1 above
  // shows the room.
  EXPECT_EQ(x, 32 - 20);
  EXPECT_EQ(g.screen_pixel(x + 1, y + 1), 0x102030u);
  // SMILE stands at 10, 20 from the body's corner; 11, 21 is one pixel inside it.
  EXPECT_EQ(g.screen_pixel(x + 11, y + 21), 0xFFFFFFu);
  EXPECT_EQ(load_graphic(g.e, "NOT_PACKED"), -1);
}

}  // namespace
}  // namespace quor
