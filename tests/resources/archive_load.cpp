// Loading from open archives: script entries, pictures, graphic existence and
// music entries, and what happens with entries that do not fit.
#include <gtest/gtest.h>

#include "archive_fixtures.h"
#include "support/paths.h"

namespace quor {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::packed;
using test::write_file;

// A temporary game folder with the archives opened from it. A test writes the files it cares about
// first and then calls open(), which fills in the rest.
struct Game {
  fs::path dir;
  kit::Reporter reporter = test::quiet_reporter();
  Archives archives;

  explicit Game(const std::string& name) : dir(test::fresh_temp_dir(name)) {}

  void write(const std::string& file, const Bytes& bytes) { write_file(dir / file, bytes); }
  void open() {
    if (!fs::exists(dir / "qx_scr.qrx"))
      write("qx_scr.qrx", packed(ArchiveKind::Scripts, {{"_start", test::compiled_script({0})}}));
    if (!fs::exists(dir / "qx_gra.qrx"))
      write("qx_gra.qrx", packed(ArchiveKind::Pictures, {{"BG", test::picture_entry(0xFF000000)}}));
    // A failed ASSERT leaves open() but not the test that called it, so the test's later checks
    // still run.
    ASSERT_EQ(open_archives(archives, dir.string(), "", reporter), kArchivesOpen);
  }
};

TEST(ScriptEntries, DescrambledFromByteSixteenWithReadMarkBases) {
  // The source line counts 7, 40 and 1 determine the read-mark bases expected below: an entry's
  // base is the sum of the counts before it, so 0, then 7, then 7 + 40 = 47.
  const Bytes tiny = test::compiled_script({}, {}, {}, {}, 7);  // exactly 16 bytes
  const Bytes story = test::compiled_script({1, 2, 3, 0}, {2}, {"hello", ""}, {"LABEL"}, 40);
  const Bytes last = test::compiled_script({0}, {}, {}, {}, 1);
  Game game("scripts");
  game.write("qx_scr.qrx", packed(ArchiveKind::Scripts, {{"_start", tiny}, {"story", story}, {"last", last}}));
  game.open();

  Bytes out;
  // A value that no entry has, so a load that failed to set the base would show up.
  std::int32_t base = -99;
  ASSERT_TRUE(load_script_entry(game.archives, "_START", out, game.reporter, &base));
  EXPECT_EQ(out, tiny);  // nothing after the header, so nothing was added
  EXPECT_EQ(base, 0);
  ASSERT_TRUE(load_script_entry(game.archives, "Story", out, game.reporter, &base));
  EXPECT_EQ(out, story);
  EXPECT_EQ(base, 7);
  ASSERT_TRUE(load_script_entry(game.archives, "last", out, game.reporter, &base));
  EXPECT_EQ(base, 47);

  // Parsing is checked on the plain bytes, separately from loading. The empty second string must
  // survive as an element of its own rather than end the list.
  ScriptEntry parts;
  std::string error;
  ASSERT_TRUE(parse_script_entry(story, parts, error)) << error;
  EXPECT_EQ(parts.code, (Bytes{1, 2, 3, 0}));
  EXPECT_EQ(parts.label_offsets, std::vector<std::uint16_t>{2});
  EXPECT_EQ(parts.strings, (std::vector<std::string>{"hello", ""}));
  EXPECT_EQ(parts.label_names, std::vector<std::string>{"LABEL"});
  EXPECT_EQ(parts.source_lines, 40);

  // The buffer still holds the last script at this point, so the next check proves that a failed
  // load clears it.
  EXPECT_FALSE(load_script_entry(game.archives, "missing", out, game.reporter));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(game.reporter.lines.empty());  // a missing script is the caller's to report
}

TEST(ScriptEntries, KeyIsASetting) {
  // The key text has 16 characters, and parsing yields an optional that is dereferenced here
  // without a test.
  const ScrambleKey other = *parse_scramble_key("0123456789abcdef");
  const Bytes story = test::compiled_script({1, 2, 3, 4, 5, 0}, {}, {"text"});
  Game game("key");
  game.write("qx_scr.qrx", packed(ArchiveKind::Scripts, {{"_start", story}}, other));
  game.open();  // default key
  Bytes out;
  // With the wrong key the load may either fail or deliver different bytes. Both are accepted;
  // what must not happen is that the original script comes out.
  EXPECT_FALSE(load_script_entry(game.archives, "_start", out, game.reporter) && out == story);
  // The key is changed after the archives were opened and no reopening follows, so it has to take
  // effect at load time.
  game.archives.scramble_key = other;
  ASSERT_TRUE(load_script_entry(game.archives, "_start", out, game.reporter));
  EXPECT_EQ(out, story);

  EXPECT_FALSE(parse_scramble_key("short"));
  // This text does have 16 characters, so its length is not the reason for refusal; the control
  // character is.
  EXPECT_FALSE(parse_scramble_key("sixteen chars \x01!"));
  EXPECT_TRUE(parse_scramble_key(kDefaultScrambleKey));
}

TEST(ScriptEntries, EntriesThatDoNotFitASlotAreRefused) {
  struct Case {
    const char* what;
    Bytes entry;
    bool fits;
  };
  // The damaged entries below are cut after they were built, so their headers still announce the
  // full sizes and counts. Here the byte removed is the NUL of "abc".
  Bytes string_without_end = test::compiled_script({0}, {}, {"abc"});
  string_without_end.pop_back();
  Bytes missing_label_name = test::compiled_script({0}, {0}, {}, {"L"});
  // Two bytes are the whole name "L" with its NUL, so the header counts one label but no name
  // follows.
  missing_label_name.resize(missing_label_name.size() - 2);
  Bytes code_past_end = test::compiled_script({0, 0, 0});
  // The header announces 3 bytes of code and 2 remain.
  code_past_end.pop_back();
  Bytes labels_past_end = test::compiled_script({0}, {1, 2});
  // Two labels take 4 bytes, so losing one byte cuts the second offset in half.
  labels_past_end.pop_back();
  const Case cases[] = {
      {"largest code area", test::compiled_script(Bytes(50000, 0)), true},
      {"code area of 50001 bytes", test::compiled_script(Bytes(50001, 0)), false},
      {"256 labels", test::compiled_script({0}, std::vector<std::uint16_t>(256, 0), {}, std::vector<std::string>(256, "L")),
       true},
      {"257 labels", test::compiled_script({0}, std::vector<std::uint16_t>(257, 0), {}, std::vector<std::string>(257, "L")),
       false},
      {"shorter than its header", Bytes(15, 0), false},
      {"code area past the end", code_past_end, false},
      {"label table past the end", labels_past_end, false},
      {"string without its NUL", string_without_end, false},
      {"label name missing", missing_label_name, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptEntry parts;
    std::string error;
    EXPECT_EQ(parse_script_entry(c.entry, parts, error), c.fits);
    // The error text must be set exactly when the entry is refused.
    EXPECT_EQ(error.empty(), c.fits);
  }

  // In an archive, an oversized entry is refused like a missing one, with a
  // report, and the lower volume's entry of that name is not used instead.
  // (pack_archive refuses such a script, so volume 2 is assembled by hand.)
  Bytes big = test::compiled_script(Bytes(50001, 0));
  // Loading descrambles the entry, so one placed by hand must be scrambled first, or its contents
  // would come out altered.
  scramble_script_entry(big, default_scramble_key());
  Game game("oversized");
  game.write("qx_scr.qrx", packed(ArchiveKind::Scripts, {{"_start", test::compiled_script({0})},
                                                         {"big", test::compiled_script({1})}}));
  // One record of 16 bytes follows the 16-byte header, so the data begins at 32. The record's 12
  // bytes of integers leave 4 for the name.
  game.write("qx_scr2.qrx", test::raw_archive("QXE0", 16, {{"BIG", static_cast<std::uint32_t>(big.size()), 32}}, true, big));
  game.open();
  Bytes out;
  EXPECT_FALSE(load_script_entry(game.archives, "big", out, game.reporter));
  EXPECT_TRUE(out.empty());
  ASSERT_EQ(game.reporter.lines.size(), 1u);
  // The size in the report shows that the entry was refused for its code area, not for some other
  // reason.
  EXPECT_NE(game.reporter.lines[0].find("50001"), std::string::npos);
}

TEST(ArchiveEntries, EntriesPastTheEndOfTheFileAreMalformed) {
  Game game("past-end");
  // The script is 17 bytes long, so the file ends at 56 + 17 = 73. LONG claims one byte more and
  // would end at 74.
  const Bytes start = test::compiled_script({0});
  // data starts at 16 + 2 * 20 = 56
  game.write("qx_scr.qrx", test::raw_archive("QXE0", 20,
                                             {{"_START", static_cast<std::uint32_t>(start.size()), 56},
                                              {"LONG", static_cast<std::uint32_t>(start.size()) + 1, 56}},
                                             true, start));
  // The data starts at 16 + 2 * 12 = 40. FAR tests overflow: 0xFFFFFFFE + 4 wraps round to 2 in 32
  // bits, which would look like a position inside the file.
  const Bytes picture = test::picture_entry(0xFF010203);
  game.write("qx_gra.qrx", test::raw_archive("QXP1", 12,
                                             {{"OK", static_cast<std::uint32_t>(picture.size()), 40},
                                              {"FAR", 4, 0xFFFFFFFE}},
                                             false, picture));
  // The file is 16 + 2 * 12 + 10 = 50 bytes long. M01 would end at 28 + 100 = 128 and is refused,
  // while M02 ends at 38 and is accepted.
  game.write("qx_bgm.qrx", test::raw_archive("QXM1", 12, {{"M01", 100, 28}, {"M02", 10, 28}}, false, Bytes(10, 1)));
  game.open();
  kit::ImageTable images;
  Bytes out;
  EXPECT_TRUE(load_script_entry(game.archives, "_start", out, game.reporter));
  EXPECT_FALSE(load_script_entry(game.archives, "long", out, game.reporter));
  EXPECT_GE(load_picture(game.archives, "ok", images, game.reporter), 0);
  EXPECT_EQ(load_picture(game.archives, "far", images, game.reporter), kit::kNoHandle);
  MusicEntry music;
  EXPECT_FALSE(find_music_entry(game.archives, 1, music, game.reporter));
  ASSERT_TRUE(find_music_entry(game.archives, 2, music, game.reporter));
  EXPECT_EQ(music.offset, 28u);
  EXPECT_EQ(music.size, 10u);
  // One report for each of the three refused entries: LONG, FAR and M01.
  EXPECT_EQ(game.reporter.lines.size(), 3u);
}

TEST(Pictures, LoadedIntoTheImageTable) {
  Game game("pictures");
  Bytes broken = test::picture_entry(0xFF000000);
  // The entry is damaged before packing, and the packer takes it as it is. The fault has to be
  // found when the picture is loaded.
  broken[3] = 3;  // three bytes per pixel
  game.write("qx_gra.qrx", packed(ArchiveKind::Pictures, {{"sys_tw", test::picture_entry(0x80FF0000, 5, 2)},
                                                          {"broken", broken}, {"ev01", test::picture_entry(0xFF000000)}}));
  game.write("qx_jpg.qrx", packed(ArchiveKind::PictureNames, {{"EV01", {}}, {"EV02", {}}}));
  game.open();
  kit::ImageTable images;
  const int handle = load_picture(game.archives, "SYS_TW", images, game.reporter);
  const kit::Image* image = kit::find_image(images, handle);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 5);
  EXPECT_EQ(image->height, 2);
  // 5 * 2 = 10 pixels, with the half-transparent alpha 0x80 and the red unchanged by encoding and
  // decoding.
  EXPECT_EQ(image->pixels, std::vector<std::uint32_t>(10, 0x80FF0000));

  EXPECT_EQ(load_picture(game.archives, "nothing", images, game.reporter), kit::kNoHandle);
  // A missing picture adds no report, whereas the damaged one below adds exactly one.
  EXPECT_TRUE(game.reporter.lines.empty());
  EXPECT_EQ(load_picture(game.archives, "broken", images, game.reporter), kit::kNoHandle);
  EXPECT_EQ(game.reporter.lines.size(), 1u);
  // A name of the picture-name archive yields no image, even when a picture
  // volume has it too, and can be told from a missing one.
  EXPECT_EQ(load_picture(game.archives, "ev01", images, game.reporter), kit::kNoHandle);
  // This is how a caller tells the two cases apart, since load_picture() returned kNoHandle for
  // both "ev01" and "nothing".
  EXPECT_TRUE(picture_listed_by_name(game.archives, "Ev01"));
  EXPECT_FALSE(picture_listed_by_name(game.archives, "nothing"));
}

TEST(Pictures, GraphicExists) {
  // The names are spread over picture volume 1, picture volume 2 and the picture-name archive, so
  // the cases below show that a hit in one of them is enough.
  Game game("exists");
  game.write("qx_gra.qrx", packed(ArchiveKind::Pictures, {{"BG", test::picture_entry(0xFF000000)}}));
  game.write("qx_gra2.qrx", packed(ArchiveKind::Pictures, {{"SYS_QB01A", test::picture_entry(0xFF000000)}}));
  game.write("qx_jpg.qrx", packed(ArchiveKind::PictureNames, {{"EV09", {}}}));
  game.open();
  // Stands in for the caller's set lists. Names beginning with '#' are decided by this function,
  // not by the archives.
  auto sets = [](std::string_view name) { return name == "#GIRL" || name == "#ROOM"; };
  struct Case {
    const char* name;
    bool exists;
  };
  // S123 and sfff count as existing although no archive here holds them, while one character fewer
  // or more, as in S12 and S1234, does not. BG2 shows that the beginning of a name is not enough
  // to match.
  const Case cases[] = {
      {"", false},        {"#GIRL", true},      {"#ROOM", true},    {"#NOBODY", false}, {"S123", true},
      {"sfff", true},     {"S12", false},       {"S1234", false},   {"bg", true},       {"sys_qb01a", true},
      {"SYS_QB02A", false}, {"ev09", true},     {"BG2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(graphic_exists(game.archives, c.name, sets), c.exists);
  }
  EXPECT_FALSE(graphic_exists(game.archives, "#GIRL"));  // no set lists given
}

TEST(Music, EntriesByNumber) {
  Game game("music");
  // The entries differ in size and fill byte, so a wrong match would show. One name is in lower
  // case and one has three digits.
  game.write("qx_bgm.qrx", packed(ArchiveKind::Music, {{"M01", Bytes(50, 1)}, {"m07", Bytes(20, 7)}, {"M100", Bytes(3, 0)}}));
  game.open();
  EXPECT_TRUE(game.archives.music_archive);
  MusicEntry entry;
  ASSERT_TRUE(find_music_entry(game.archives, 7, entry, game.reporter));
  EXPECT_EQ(entry.path, (game.dir / "qx_bgm.qrx").string());
  EXPECT_EQ(entry.size, 20u);
  const Bytes file = kit::read_file(game.dir / "qx_bgm.qrx").value();
  // M07 is filled with 7, so reading the file at the reported offset proves that it counts from
  // the start of the archive and not from the end of the index.
  EXPECT_EQ(file.at(entry.offset), 7);
  EXPECT_TRUE(find_music_entry(game.archives, 1, entry, game.reporter));
  EXPECT_TRUE(find_music_entry(game.archives, 100, entry, game.reporter));
  EXPECT_FALSE(find_music_entry(game.archives, 2, entry, game.reporter));
  // Numbers are padded to two characters. With its minus sign, -1 already has two and gets no
  // zero.
  EXPECT_EQ(music_entry_name(3), "M03");
  EXPECT_EQ(music_entry_name(-1), "M-1");
}

}  // namespace
}  // namespace quor
