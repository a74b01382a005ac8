// The save folder and the files in it: where saves go, the quick and
// automatic rotations, delete, copy and move with its swap, a swap cut short
// put right at the next start, and the summaries the index reads.
#include <gtest/gtest.h>

#include <cstdlib>

#include "save_rig.h"
#include "text/text_module.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

// Slot files whose bytes name the slot they were written as.
void put_marked(test::SaveRig& rig, int slot) {
  ASSERT_TRUE(kit::write_file(rig.file(slot), "slot " + std::to_string(slot)));
}

std::string content(test::SaveRig& rig, int slot) {
  return kit::read_file_as_string(rig.file(slot)).value_or("(none)");
}

std::vector<std::string> leftovers(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string()[0] == '~') names.push_back(entry.path().filename().string());
  return names;
}

TEST(SaveRotation, QuickSavesMoveDownToTheFirstFreeSlot) {
  test::SaveRig rig("save-rotation-gap");
  rig.run_script("@BG ROOM,0\nこんにちは\n@CLICK\n");
  for (int slot : {81, 82, 84}) put_marked(rig, slot);
  ASSERT_EQ(quick_save(rig.e), 0);
  EXPECT_EQ(content(rig, 82), "slot 81");
  EXPECT_EQ(content(rig, 83), "slot 82");
  EXPECT_EQ(content(rig, 84), "slot 84");  // past the gap: untouched
  EXPECT_FALSE(rig.exists(85));
  EXPECT_EQ(rig.read(81).background, "ROOM");
  EXPECT_TRUE(rig.e.saves.exists[83]);
  EXPECT_FALSE(rig.e.saves.exists[85]);
  EXPECT_TRUE(leftovers(rig.folder).empty());
}

TEST(SaveRotation, WithAllTenTheOldestFallsOut) {
  for (int first : {81, 91}) {
    test::SaveRig rig("save-rotation-full");
    rig.run_script("@BG ROOM,0\nこんにちは\n@CLICK\n");
    for (int slot = first; slot < first + 10; ++slot) put_marked(rig, slot);
    if (first == 81)
      ASSERT_EQ(quick_save(rig.e), 0);
    else
      auto_save(rig.e);
    for (int slot = first + 1; slot < first + 10; ++slot)
      EXPECT_EQ(content(rig, slot), "slot " + std::to_string(slot - 1)) << slot;
    EXPECT_EQ(rig.read(first).background, "ROOM");
    // The other rotation is left alone.
    EXPECT_FALSE(rig.exists(first == 81 ? 91 : 81));
  }
}

TEST(SaveFiles, DeleteCopyAndMoveWithItsSwap) {
  test::SaveRig rig("save-file-tools");
  put_marked(rig, 1);
  put_marked(rig, 2);
  EXPECT_TRUE(copy_save(rig.e, 1, 3));
  EXPECT_EQ(content(rig, 3), "slot 1");
  EXPECT_TRUE(copy_save(rig.e, 2, 3));  // replaces
  EXPECT_EQ(content(rig, 3), "slot 2");
  EXPECT_FALSE(copy_save(rig.e, 9, 4));  // nothing to copy
  EXPECT_FALSE(rig.exists(4));

  EXPECT_TRUE(move_save(rig.e, 1, 5));  // onto an empty slot
  EXPECT_FALSE(rig.exists(1));
  EXPECT_EQ(content(rig, 5), "slot 1");
  EXPECT_TRUE(move_save(rig.e, 5, 2));  // onto a save: the two swap
  EXPECT_EQ(content(rig, 2), "slot 1");
  EXPECT_EQ(content(rig, 5), "slot 2");
  EXPECT_TRUE(move_save(rig.e, 2, 2));  // onto itself: nothing changes
  EXPECT_EQ(content(rig, 2), "slot 1");

  EXPECT_TRUE(delete_save(rig.e, 3));
  EXPECT_FALSE(rig.exists(3));
  EXPECT_FALSE(delete_save(rig.e, 3));
  EXPECT_FALSE(rig.e.saves.exists[3]);
  EXPECT_TRUE(rig.e.saves.exists[5]);
  EXPECT_TRUE(leftovers(rig.folder).empty());
}

TEST(SaveFiles, ASwapCutShortIsPutRightAtTheNextStart) {
  // The three renames of a swap of 1 onto 2, and a crash after each of the
  // first two: the parked file says where it belongs.
  for (int renames_done : {1, 2}) {
    test::SaveRig rig("save-swap-cut");
    put_marked(rig, 1);
    put_marked(rig, 2);
    const fs::path parked = rig.folder / "~swap-1-2.sav";
    fs::rename(rig.file(2), parked);
    if (renames_done == 2) fs::rename(rig.file(1), rig.file(2));
    choose_save_folder(rig.e, rig.folder.string());
    EXPECT_FALSE(fs::exists(parked)) << renames_done;
    if (renames_done == 1) {  // undone
      EXPECT_EQ(content(rig, 1), "slot 1");
      EXPECT_EQ(content(rig, 2), "slot 2");
    } else {  // finished
      EXPECT_EQ(content(rig, 1), "slot 2");
      EXPECT_EQ(content(rig, 2), "slot 1");
    }
  }
}

TEST(SaveFiles, TheNextStartRemovesTemporaryFilesOfCutWrites) {
  test::SaveRig rig("save-temporaries");
  put_marked(rig, 7);
  ASSERT_TRUE(kit::write_file(rig.folder / "~save07.sav.Ab12Cd", "half a save"));
  ASSERT_TRUE(kit::write_file(rig.folder / "notes.txt", "the player's own"));
  choose_save_folder(rig.e, rig.folder.string());
  EXPECT_TRUE(leftovers(rig.folder).empty());
  EXPECT_EQ(content(rig, 7), "slot 7");
  EXPECT_TRUE(fs::exists(rig.folder / "notes.txt"));
}

TEST(SaveFiles, TheIndexReadsTheSummaries) {
  test::SaveRig rig("save-index");
  rig.run_script("@TITLE ABCDEFGHIJKLMNOPQRSTUVWXY\nこんにちは\n@CLICK\n");
  ASSERT_EQ(save_game(rig.e, 100), 0);
  EXPECT_TRUE(fs::exists(rig.folder / "save100.sav"));
  EXPECT_EQ(rig.file(7).filename(), "save07.sav");
  const std::string long_title(700, 'Z');  // a summary past the first bytes of the file
  rig.e.state.name_table[kSaveTitleEntry] = long_title;
  ASSERT_EQ(save_game(rig.e, 98), 0);
  rig.e.saves = Saves{rig.e.saves.folder};
  refresh_slot_index(rig.e);
  EXPECT_TRUE(rig.e.saves.exists[100]);
  EXPECT_FALSE(rig.e.saves.exists[99]);
  EXPECT_EQ(rig.e.saves.summaries[100], "2024/05/06 07:08:09\nABCDEFGHIJKLMNOPQRST\nUVWXY");
  EXPECT_EQ(rig.e.saves.summaries[98], "2024/05/06 07:08:09\n" + long_title.substr(0, 20) + "\n" + long_title.substr(20));
}

TEST(SaveFiles, TheThumbnailComesFromTheGamesPictureOrTheScene) {
  test::SaveRig rig("save-thumbnail", [](test::TextRig& r) {
    r.add_painted("THM1_ROOM", 64, 48, [](int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>(y << 8 | x); });
  });
  rig.run_script("@BG ROOM,0\n@CLICK\n");
  ASSERT_EQ(save_game(rig.e, 1), 0);
  // 64 x 48 onto 32 x 24: every second pixel of every second row.
  const int image = kit::create_image(rig.kit.images, 1, 1);
  ASSERT_TRUE(read_thumbnail(rig.e, 1, image));
  const kit::Image& thumb = *kit::find_image(rig.kit.images, image);
  ASSERT_EQ(thumb.width, test::kThumbWidth);
  EXPECT_EQ(thumb.pixels[0], 0xFF000000u);
  EXPECT_EQ(thumb.pixels[1 * 32 + 3], 0xFF000000u | (2 << 8) | 6);
  EXPECT_EQ(thumb.pixels[23 * 32 + 31], 0xFF000000u | (46 << 8) | 62);

  // Without the game's picture: the scene (640 x 480) sampled every 20 pixels.
  rig.run_script("@BG HALL,0\n@SPR A,0\n@CLICK\n");
  ASSERT_EQ(save_game(rig.e, 2), 0);
  ASSERT_TRUE(read_thumbnail(rig.e, 2, image));
  const kit::Image scene = *kit::find_image(rig.kit.images, compose_scene_image(rig.e));  // the whole scene
  const kit::Image& from_scene = *kit::find_image(rig.kit.images, image);
  for (auto [k, l] : {std::pair{0, 0}, {23, 16}, {20, 13}, {5, 31}})  // the corner, the sprite, the window, an edge
    EXPECT_EQ(from_scene.pixels[static_cast<std::size_t>(k * 32 + l)],
              scene.pixels[static_cast<std::size_t>(20 * k * 640 + 20 * l)] | 0xFF000000u)
        << k << "," << l;
  EXPECT_NE(from_scene.pixels[23 * 32 + 16], from_scene.pixels[0]);
  EXPECT_FALSE(read_thumbnail(rig.e, 3, image));
}

TEST(SaveFolder, TheGameFolderTheRequestedOneOrTheUsersDataFolder) {
  test::SaveRig rig("save-folder");
  const fs::path game = test::fresh_temp_dir("save-folder-game");
  rig.e.state.current_dir = game.string();
  EXPECT_EQ(choose_save_folder(rig.e, ""), (game / "save").string());
  EXPECT_TRUE(fs::is_directory(game / "save"));
  EXPECT_EQ(rig.e.state.save_folder, (game / "save").string());

  const fs::path chosen = test::fresh_temp_dir("save-folder-chosen") / "deep" / "saves";
  EXPECT_EQ(choose_save_folder(rig.e, chosen.string()), chosen.string());
  EXPECT_TRUE(fs::is_directory(chosen));

  // A game folder where no "save" folder can be: the user's data folder.
  const fs::path blocked = test::fresh_temp_dir("save-folder-blocked") / "MyGame";
  fs::create_directories(blocked);
  ASSERT_TRUE(kit::write_file(blocked / "save", "a file, not a folder"));
  const fs::path data = test::fresh_temp_dir("save-folder-data");
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string kept = old ? old : "";
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  rig.e.state.current_dir = blocked.string();
  EXPECT_EQ(choose_save_folder(rig.e, ""), (data / "quor" / "MyGame" / "save").string());
  EXPECT_TRUE(fs::is_directory(data / "quor" / "MyGame" / "save"));
  if (old)
    setenv("XDG_DATA_HOME", kept.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace quor
