#pragma once
// The engine rig for saved games: the text rig with a save folder of its
// own, a 32 x 24 thumbnail, a room, a sprite and a face to show, and the
// date and time the summaries are made with fixed.
#include <filesystem>
#include <string>

#include "kit/files.h"
#include "player/save_format.h"
#include "player/saves.h"
#include "support/paths.h"
#include "text/text_rig.h"

namespace quor::test {

constexpr int kThumbWidth = 32, kThumbHeight = 24;

inline kit::HeadlessOptions dated(const kit::LocalTime& date) {
  kit::HeadlessOptions options;
  options.fixed_date = true;
  options.date = date;
  return options;
}

struct SaveRig : TextRig {
  std::filesystem::path folder;

  explicit SaveRig(const std::string& name, const std::function<void(TextRig&)>& configure = {})
      : TextRig(
            [&](TextRig& r) {
          r.e.config.save_layout_extra[0] = kThumbWidth;
          r.e.config.save_layout_extra[1] = kThumbHeight;
          r.e.graphic_cache.sprite_sets = {"#A", "BODY", "#F", "FACEPIC"};
          r.e.state.name_table[0] = kit::sjis("遥");
          r.add_painted("ROOM", 640, 480, [](int x, int y) { return 0xFF000000u | (x << 8 & 0xFF00) | (y & 0xFF); });
          r.add_picture("HALL", 640, 480, 0xFF204060);
          r.add_picture("BODY", 100, 200, 0xFFFF0000);
          r.add_picture("FACEPIC", 60, 60, 0xFF00FF00);
          if (configure) configure(r);
            },
            640, 480, dated({2024, 5, 6, 7, 8, 9})) {
    folder = fresh_temp_dir(name);
    choose_save_folder(e, folder.string());
  }

  std::filesystem::path file(int slot) const { return slot_path(e, slot); }
  bool exists(int slot) const { return std::filesystem::exists(file(slot)); }
  std::vector<std::uint8_t> bytes(int slot) const { return kit::read_file(file(slot)).value_or(std::vector<std::uint8_t>{}); }
  // The slot's file read back; fails the test when it does not read.
  SlotGame read(int slot) const {
    SlotGame game;
    EXPECT_EQ(read_slot_file(bytes(slot), kThumbWidth, kThumbHeight, game), "") << "slot " << slot;
    return game;
  }
};

}  // namespace quor::test
