// The bytes of the save files apart from the engine: the checksum, the
// summary's title wrap, the places of the blocks, the backlog cut, the
// system save's merge rules and the damaged slot files that are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <numeric>

#include "kit/bytes.h"
#include "kit/sjis.h"
#include "player/save_format.h"

namespace quor {
namespace {

constexpr int kW = 4, kH = 3;

TEST(SaveChecksum, ReflectedCrcStartedFromZeroWithoutTheFinalInversion) {
  const std::string text = "123456789";
  EXPECT_EQ(save_checksum({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}), 0x2DFD2D88u);
  EXPECT_EQ(save_checksum({}), 0u);
  // Lengths around the eight-byte steps, from unaligned starts too, and a
  // whole system save's: as the definition gives them one bit at a time.
  std::vector<std::uint8_t> bytes(68625 + 3);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
  const auto bitwise = [](std::span<const std::uint8_t> data) {
    std::uint32_t crc = 0;
    for (std::uint8_t byte : data) {
      crc ^= byte;
      for (int k = 0; k < 8; ++k) crc = (crc & 1) != 0 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc;
  };
  for (std::size_t length : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 23u, 64u, 68625u})
    for (std::size_t start : {0u, 1u, 3u}) {
      const auto part = std::span<const std::uint8_t>(bytes).subspan(start, length);
      EXPECT_EQ(save_checksum(part), bitwise(part)) << length << " bytes from " << start;
    }
}

TEST(SaveSummary, TheTitleWrapsOnceAfterByteTwentyOrNineteen) {
  const kit::LocalTime when{2024, 5, 6, 7, 8, 9};
  const std::string date = "2024/05/06 07:08:09\n";
  struct Case {
    const char* name;
    std::string title, second_part;  // the summary after the date line
  } cases[] = {
      {"25 single bytes: the first 20, the last 5", "ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRST\nUVWXY"},
      {"20 bytes stay on one line", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},
      {"a double-byte character at byte 20 breaks after 19", "ABCDEFGHIJKLMNOPQRS" + kit::sjis("あい"),
       "ABCDEFGHIJKLMNOPQRS\n" + kit::sjis("あい")},
      {"ten double-byte characters fill 20 bytes, the rest goes down whole",
       kit::sjis("あいうえおかきくけこさしすせそたちつてと"),
       kit::sjis("あいうえおかきくけこ") + "\n" + kit::sjis("さしすせそたちつてと")},
      {"the empty title", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(make_summary(when, c.title), date + c.second_part) << c.name;
}

// A Western game's title is UTF-8: a character never splits across the lines.
TEST(SaveSummary, AUtf8TitleWrapsBeforeTheCharacterThatCrossesByteTwenty) {
  const kit::LocalTime when{2024, 5, 6, 7, 8, 9};
  const std::string date = "2024/05/06 07:08:09\n";
  struct Case {
    std::string title, second_part;
  } cases[] = {
      {"Night of the fallings", "Night of the falling\ns"},  // 20 ASCII bytes stay, the 21st goes down
      {"Звёзды падают ночью", "Звёзды пад\nают ночью"},      // two-byte letters: 19 bytes, then the rest
      {"ABCDEFGHIJKLMNOPQRS星", "ABCDEFGHIJKLMNOPQRS\n星"},
  };
  for (const Case& c : cases) EXPECT_EQ(make_summary(when, c.title, true), date + c.second_part) << c.title;
}

SlotGame sample_game() {
  SlotGame g;
  g.summary = "2024/05/06 07:08:09\nT";
  g.story_script = "MAIN";
  g.call_scripts[0] = "CALLER";
  g.background = "ROOM";
  g.sprites[4] = "#A";
  g.page_lines = "one\ntwo";
  g.names[9] = "title";
  g.objects[31] = "OBJ";
  g.face = "#F";
  g.v[0] = -2;
  g.v[9999] = 0x1234;
  g.b[0] = 0xAB;
  g.f[1249] = 0x80;
  g.d[0] = -3;
  g.r[999] = 0x7FFFFFFF;
  g.l[999] = -5;
  for (int i = 0; i < 1000; ++i) g.s[static_cast<std::size_t>(i)] = 53000 + i;
  return g;
}

TEST(SlotFile, BlocksLieWhereTheLayoutPutsThemAndReadBack) {
  const SlotGame g = sample_game();
  std::vector<std::uint32_t> thumbnail(kW * kH);
  std::iota(thumbnail.begin(), thumbnail.end(), 0xFF000000u);
  int saved = -1;
  const std::vector<std::uint8_t> bytes = build_slot_file(g, thumbnail, kW, kH, saved);
  ASSERT_EQ(bytes.size(), 32768u + 4 * kW * kH + 67250u);
  EXPECT_EQ(saved, 0);
  const std::span<const std::uint8_t> b(bytes);
  const std::size_t banks = 32768 + 4 * kW * kH;
  // The string area: the summary right after the count, then the story script.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[2])), g.summary);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[2 + g.summary.size() + 1])), "MAIN");
  EXPECT_EQ(kit::read_u32(b, 32768), 0xFF000000u);
  EXPECT_EQ(kit::read_u32(b, 32768 + 4 * (kW * kH - 1)), 0xFF00000Bu);
  EXPECT_EQ(kit::read_i16(b, banks), -2);
  EXPECT_EQ(kit::read_u16(b, banks + 19998), 0x1234);
  EXPECT_EQ(bytes[banks + 20000], 0xAB);
  EXPECT_EQ(bytes[banks + 51249], 0x80);
  EXPECT_EQ(kit::read_i32(b, banks + 51250), -3);
  EXPECT_EQ(kit::read_i32(b, banks + 55250 + 3996), 0x7FFFFFFF);
  EXPECT_EQ(kit::read_i16(b, banks + 59250 + 1998), -5);
  EXPECT_EQ(kit::read_i32(b, banks + 61250), 53000);  // the copy of S0 that fills the L block
  EXPECT_EQ(kit::read_i32(b, banks + 61250 + 1996), 53499);
  EXPECT_EQ(kit::read_i32(b, banks + 63250), 53000);
  EXPECT_EQ(kit::read_i32(b, banks + 63250 + 3996), 53999);

  SlotGame back;
  ASSERT_EQ(read_slot_file(bytes, kW, kH, back), "");
  EXPECT_EQ(back.summary, g.summary);
  EXPECT_EQ(back.call_scripts, g.call_scripts);
  EXPECT_EQ(back.sprites, g.sprites);
  EXPECT_EQ(back.page_lines, g.page_lines);
  EXPECT_EQ(back.names, g.names);
  EXPECT_EQ(back.objects, g.objects);
  EXPECT_EQ(back.face, g.face);
  EXPECT_EQ(back.v, g.v);
  EXPECT_EQ(back.b, g.b);
  EXPECT_EQ(back.f, g.f);
  EXPECT_EQ(back.d, g.d);
  EXPECT_EQ(back.r, g.r);
  EXPECT_EQ(back.l, g.l);
  EXPECT_EQ(back.s, g.s);
  EXPECT_EQ(read_slot_summary(bytes), g.summary);
}

TEST(SlotFile, TheBacklogIsCutAtTheEndOfTheStringArea) {
  SlotGame g = sample_game();
  int saved = 0;
  // Entries of 1000 text bytes and two empty strings: 1003 bytes each.
  for (int i = 0; i < 40; ++i) g.backlog.push_back({"", "", std::string(1000, static_cast<char>('a' + i % 26))});
  const std::vector<std::uint8_t> bytes = build_slot_file(g, {}, kW, kH, saved);
  SlotGame back;
  ASSERT_EQ(read_slot_file(bytes, kW, kH, back), "");
  ASSERT_EQ(static_cast<int>(back.backlog.size()), saved);
  ASSERT_GT(saved, 20);
  ASSERT_LT(saved, 40);
  // The oldest entries are kept; the first one left out would have ended
  // past the area's last byte, the last one kept within it.
  EXPECT_EQ(back.backlog.front().text, g.backlog.front().text);
  EXPECT_EQ(back.backlog.back().text, g.backlog[static_cast<std::size_t>(saved - 1)].text);
  std::size_t used = 2;  // past the count: each string and its terminator
  for (int k = 0; k < 67 + 3 * saved; ++k) used += std::strlen(reinterpret_cast<const char*>(&bytes[used])) + 1;
  EXPECT_LE(used, 32767u);
  EXPECT_GT(used + 1003, 32767u);
  EXPECT_EQ(kit::read_i16(bytes, 0), saved);
}

TEST(SlotFile, DamagedFilesAreRefusedWithAReason) {
  int saved = 0;
  SlotGame g = sample_game();
  g.backlog = {{"S", "V", "T"}};
  const std::vector<std::uint8_t> good = build_slot_file(g, {}, kW, kH, saved);
  ASSERT_EQ(saved, 1);
  // The end of the last string of the sound file: where its backlog ends.
  std::size_t strings_end = 2;
  for (int k = 0; k < 67 + 3; ++k) strings_end += std::strlen(reinterpret_cast<const char*>(&good[strings_end])) + 1;

  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* reason;
  } cases[] = {
      {"one byte short", [](auto& b) { b.pop_back(); }, "size"},
      {"one byte long", [](auto& b) { b.push_back(0); }, "size"},
      {"empty", [](auto& b) { b.clear(); }, "size"},
      {"a negative backlog count", [](auto& b) { kit::write_u16(b, 0, 0xFFFF); }, "negative"},
      // The filler reads as empty strings: only a count past them shows.
      {"more backlog entries than strings", [](auto& b) { kit::write_u16(b, 0, 20000); }, "of 20000 has no end"},
      {"a string area without terminators",
       [](auto& b) { std::fill(b.begin() + 2, b.begin() + 32768, static_cast<std::uint8_t>('x')); }, "string 1 "},
      {"the last strings run into the area's end",
       [&](auto& b) { std::fill(b.begin() + static_cast<std::ptrdiff_t>(strings_end) - 2, b.begin() + 32768,
                                static_cast<std::uint8_t>('x')); },
       "backlog entry 1"},
      {"a script name longer than a name may be",
       [](auto& b) {
         std::size_t at = 2 + std::strlen(reinterpret_cast<const char*>(&b[2])) + 1;  // the story script
         std::vector<std::uint8_t> rest(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + 32768);
         std::fill(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at) + 300,
                   static_cast<std::uint8_t>('N'));
         std::copy(rest.begin(), rest.end() - 300, b.begin() + static_cast<std::ptrdiff_t>(at) + 300);
       },
       "string 2 is longer"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = good;
    c.damage(bytes);
    SlotGame out;
    const std::string problem = read_slot_file(bytes, kW, kH, out);
    EXPECT_NE(problem.find(c.reason), std::string::npos) << c.name << ": " << problem;
  }
}

TEST(SlotFile, ThePageLongerThanTheAreaIsNotBuilt) {
  SlotGame g = sample_game();
  g.page_lines = std::string(40000, 'x');
  int saved = 0;
  EXPECT_TRUE(build_slot_file(g, {}, kW, kH, saved).empty());
}

// Memory for the system save with one flag of each block set.
struct Marks {
  std::vector<std::uint8_t> read = std::vector<std::uint8_t>(65536), gallery = std::vector<std::uint8_t>(2048),
                            reserve = std::vector<std::uint8_t>(512), global = std::vector<std::uint8_t>(125);
  std::vector<std::int32_t> values = std::vector<std::int32_t>(100);
  SystemMarks spans() { return {read, gallery, reserve, global, values}; }
};

TEST(SystemSave, FlagsMergeBothWaysAndTheSettingsAreReplaced) {
  Marks first;
  first.read[0] = 0x01;
  first.gallery[2047] = 0x10;
  first.reserve[5] = 0x02;
  first.global[124] = 0x80;  // E999
  first.values[67] = 200;
  std::vector<std::uint8_t> file = build_system_save({}, first.spans());
  ASSERT_EQ(file.size(), 68629u);
  EXPECT_TRUE(system_save_intact(file));
  EXPECT_EQ(file[4], 0x01);
  EXPECT_EQ(file[65540 + 2047], 0x10);
  EXPECT_EQ(file[67588 + 5], 0x02);
  EXPECT_EQ(file[68100 + 124], 0x80);
  EXPECT_EQ(kit::read_i32(file, 68225 + 4 * 67), 200);
  EXPECT_EQ(kit::read_u32(file, 68625), save_checksum(std::span(file).first(68625)));

  // A second run set other flags and changed a setting: the file keeps the
  // first run's flags too, the settings are the second run's, and the unused
  // head stays as it was.
  file[0] = 0x5A;
  Marks second;
  second.read[0] = 0x02;
  second.values[67] = 10;
  file = build_system_save(file, second.spans());
  EXPECT_EQ(file[0], 0x5A);
  EXPECT_EQ(file[4], 0x03);
  EXPECT_EQ(file[68100 + 124], 0x80);
  EXPECT_EQ(kit::read_i32(file, 68225 + 4 * 67), 10);
  EXPECT_TRUE(system_save_intact(file));

  // Reading ORs into memory and replaces the G bank.
  Marks third;
  third.read[1] = 0x04;
  third.values[0] = 99;
  merge_system_save(file, third.spans());
  EXPECT_EQ(third.read[0], 0x03);
  EXPECT_EQ(third.read[1], 0x04);
  EXPECT_EQ(third.gallery[2047], 0x10);
  EXPECT_EQ(third.reserve[5], 0x02);
  EXPECT_EQ(third.values[0], 0);
  EXPECT_EQ(third.values[67], 10);
}

TEST(SystemSave, AnyFlippedByteOrAWrongSizeFailsTheCheck) {
  Marks m;
  m.read[100] = 0x11;
  const std::vector<std::uint8_t> good = build_system_save({}, m.spans());
  for (std::size_t at : {std::size_t{0}, std::size_t{4}, std::size_t{68624}, std::size_t{68625}, std::size_t{68628}}) {
    std::vector<std::uint8_t> bad = good;
    bad[at] ^= 0x01;
    EXPECT_FALSE(system_save_intact(bad)) << "byte " << at;
  }
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  EXPECT_FALSE(system_save_intact(longer));
  EXPECT_FALSE(system_save_intact(std::span(good).first(68628)));
  // A damaged old file is still merged with when the next one is written.
  std::vector<std::uint8_t> bad = good;
  bad[68628] ^= 0xFF;
  Marks empty;
  EXPECT_EQ(build_system_save(bad, empty.spans())[4 + 100], 0x11);
}

}  // namespace
}  // namespace quor
