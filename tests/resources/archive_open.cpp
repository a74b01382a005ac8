// Opening archives: file layout, volume order, header checks, the second data
// folder, folder paths and the lookup rules.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive_fixtures.h"
#include "support/paths.h"

namespace quor {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::packed;
using test::write_file;

// Compares the packer's output byte for byte with a layout written out by hand, so that a mistake
// shared by packer and reader cannot go unnoticed.
TEST(ArchiveLayout, PackedScriptArchiveMatchesTheFormat) {
  const Bytes first = test::compiled_script({}, {}, {}, {}, 3);  // 16 bytes, 3 source lines
  const Bytes second = test::compiled_script({0x10, 0x20}, {}, {}, {}, 5);
  const Bytes archive = packed(ArchiveKind::Scripts, {{"ab", first}, {"c", second}});
  // After the four letters come the record size 15 and the record count 2, both low byte first,
  // then eight reserved bytes that the packer sets to zero.
  Bytes expected = {'Q', 'X', 'E', '0', 15, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // R = longest name (2) + 13; name field, read-mark base, size, offset
  Bytes records = {'A', 'B', 0, 0, 0, 0, 0, 16, 0, 0, 0, 46, 0, 0, 0,
                   'C', 0, 0, 3, 0, 0, 0, 18, 0, 0, 0, 62, 0, 0, 0};
  // The offsets in the records follow from the sizes: the data starts at 16 + 2 * 15 = 46, and the
  // second script at 46 + 16 = 62. Its read-mark base is 3, the line count of the first.
  expected.insert(expected.end(), records.begin(), records.end());
  expected.insert(expected.end(), first.begin(), first.end());
  // The 16-byte script header is stored unscrambled. The key applies from byte 16 on, starting
  // with its first character.
  expected.insert(expected.end(), second.begin(), second.begin() + 16);
  // "QUOR.ARCHIVE.KEY": bytes 16 and 17 lose 'Q' and 'U'
  expected.push_back(static_cast<std::uint8_t>(0x10 - 'Q'));
  // The subtraction wraps within a byte: 0x20 - 'U' is 32 - 85 = -53, stored as 203.
  expected.push_back(static_cast<std::uint8_t>(0x20 - 'U'));
  EXPECT_EQ(archive, expected);

  // Picture records have no read-mark base, so the record size is 2 + 1 + 8 = 11 and the data
  // starts at 16 + 11 = 27. The data bytes 1, 2, 3 are stored unscrambled.
  const Bytes pictures = packed(ArchiveKind::Pictures, {{"bg", {1, 2, 3}}});
  EXPECT_EQ(pictures, (Bytes{'Q', 'X', 'P', '1', 11, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                             'B', 'G', 0, 3, 0, 0, 0, 27, 0, 0, 0, 1, 2, 3}));
}

TEST(ArchiveLayout, PackRefusesWhatCannotBeRead) {
  const ScrambleKey key = default_scramble_key();
  Bytes out;
  std::string error;
  // The names differ only in case. Since the index stores them in upper case, both would become
  // "A" and the second could not be reached.
  const std::vector<PackEntry> duplicate = {{"A", {1}}, {"a", {2}}};
  EXPECT_FALSE(pack_archive(ArchiveKind::Pictures, duplicate, key, out, error));
  const std::vector<PackEntry> unnamed = {{"", {1}}};
  EXPECT_FALSE(pack_archive(ArchiveKind::Music, unnamed, key, out, error));
  // One byte short of the 16-byte script header, which holds the line count needed for the
  // read-mark bases.
  const std::vector<PackEntry> short_script = {{"S", Bytes(15, 0)}};
  EXPECT_FALSE(pack_archive(ArchiveKind::Scripts, short_script, key, out, error));
}

TEST(ArchiveIndex, NamesAreUpperCasedAndTheFirstRecordOfANameWins) {
  // "\x83\x61" is a double-byte character whose second byte is 'a'.
  const Bytes archive = test::raw_archive("QX?1", 16,
                                          {{"bg01", 1, 0}, {"BG01", 2, 0}, {"\x83\x61z", 3, 0}, {"\x83\x41Z", 4, 0}},
                                          false);
  // The records have sizes 1 to 4, but the checks go by position: the number returned by a lookup
  // is the record's index in the volume.
  ArchiveVolume volume;
  std::string error;
  ASSERT_TRUE(parse_archive_index(archive, ArchiveKind::Pictures, volume, error)) << error;
  // Both BG01 records stay in the index; it is the lookup that settles on the first. In the third
  // name 'z' becomes 'Z' while the byte 0x61 before it stays, because it is half of a character.
  // Raising it to 0x41 would make the name equal to the fourth.
  EXPECT_EQ(volume.names, (std::vector<std::string>{"BG01", "BG01", "\x83\x61Z", "\x83\x41Z"}));
  EXPECT_EQ(find_archive_entry(volume, "Bg01"), 0);
  EXPECT_EQ(find_archive_entry(volume, "\x83\x61z"), 2);
  EXPECT_EQ(find_archive_entry(volume, "\x83\x41z"), 3);
  // The beginning of a name does not match, and a volume that was never filled answers -1 like a
  // name that is not there.
  EXPECT_EQ(find_archive_entry(volume, "BG0"), -1);
  EXPECT_EQ(find_archive_entry(ArchiveVolume{}, "BG01"), -1);
}

// The 12-byte record has 8 bytes of integers, so "ABCD" fills the 4 left over and runs straight
// into the size. The signature is written as two literals because "\01" would be read as a single
// character.
TEST(ArchiveIndex, NameFieldEndsAtTheIntegers) {
  // No NUL: the name takes the whole field in front of the integers.
  const Bytes archive = test::raw_archive("QX\0" "1", 12, {{"ABCD", 7, 9}}, false);
  ArchiveVolume volume;
  std::string error;
  ASSERT_TRUE(parse_archive_index(archive, ArchiveKind::Pictures, volume, error)) << error;
  EXPECT_EQ(volume.names, std::vector<std::string>{"ABCD"});
  EXPECT_EQ(volume.sizes, std::vector<std::uint32_t>{7});
  EXPECT_EQ(volume.offsets, std::vector<std::uint32_t>{9});
}

TEST(ArchiveIndex, MalformedHeadersAndIndexes) {
  struct Case {
    const char* what;
    ArchiveKind kind;
    Bytes bytes;
    bool accepted;
  };
  // With a one-letter name and its NUL, a script record takes 2 + 12 = 14 bytes and a record of
  // the other kinds 2 + 8 = 10, which explains the record sizes below.
  const std::vector<test::RawRecord> one = {{"A", 0, 0}};
  Bytes cut = test::raw_archive("QXE0", 14, one, true);
  // The file is 16 + 14 = 30 bytes long. Without its last byte the single record is incomplete.
  cut.pop_back();
  // A record size too small for the integers matters only when there are records: 11 is accepted
  // for an empty script index, 7 is refused for one picture. The huge index claims 65535 * 65535 =
  // 4294836225 bytes, too many for a signed 32-bit product.
  const Case cases[] = {
      {"scripts with 'E' and '0'", ArchiveKind::Scripts, test::raw_archive("QXE0", 14, one, true), true},
      {"scripts with kind letter 'N'", ArchiveKind::Scripts, test::raw_archive("QXN0", 14, one, true), false},
      {"scripts with kind letter 'X'", ArchiveKind::Scripts, test::raw_archive("QXX0", 14, one, true), false},
      {"scripts with version '1'", ArchiveKind::Scripts, test::raw_archive("QXE1", 14, one, true), false},
      {"scripts without \"QX\"", ArchiveKind::Scripts, test::raw_archive("QYE0", 14, one, true), false},
      {"pictures with any kind letter", ArchiveKind::Pictures, test::raw_archive("QX#1", 10, one, false), true},
      {"pictures with version '0'", ArchiveKind::Pictures, test::raw_archive("QXP0", 10, one, false), false},
      {"picture names with version '1'", ArchiveKind::PictureNames, test::raw_archive("QXJ1", 10, one, false), true},
      {"music header not examined", ArchiveKind::Music, test::raw_archive("????", 10, one, false), true},
      {"index cut short", ArchiveKind::Scripts, cut, false},
      {"records too small for their integers", ArchiveKind::Scripts, test::raw_archive("QXE0", 11, {}, true), true},
      {"records too small, with records", ArchiveKind::Pictures, Bytes{'Q', 'X', 'P', '1', 7, 0, 1, 0, 0, 0, 0, 0,
                                                                       0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7},
       false},
      {"huge index in a small file", ArchiveKind::Music, Bytes{'Q', 'X', 'M', '1', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0,
                                                               0, 0, 0, 0},
       false},
      {"shorter than the header", ArchiveKind::Music, Bytes(15, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveVolume volume;
    std::string error;
    EXPECT_EQ(parse_archive_index(c.bytes, c.kind, volume, error), c.accepted) << error;
    EXPECT_EQ(volume.present, c.accepted);
    // A refused index must not leave names behind, or a later lookup could find entries in a
    // volume that is marked absent.
    if (!c.accepted) {
      EXPECT_TRUE(volume.names.empty());
    }
  }
}

// ---------------------------------------------------------------------------
// A game folder on disk

struct GameFolder {
  // Declared before `second`, whose initial value is computed from it. Members are initialised in
  // the order of declaration, so the two must not be swapped.
  fs::path game;
  fs::path second;
  kit::Reporter reporter = test::quiet_reporter();
  Archives archives;

  // The two data folders lie side by side in the temporary folder, so a file in one is not found
  // by searching the other.
  explicit GameFolder(const std::string& name)
      : game(test::fresh_temp_dir(name) / "game"), second(game.parent_path() / "cd") {
    fs::create_directories(game);
    fs::create_directories(second);
  }

  void scripts(const fs::path& dir, const std::string& file, const std::vector<PackEntry>& entries) {
    write_file(dir / file, packed(ArchiveKind::Scripts, entries));
  }
  void pictures(const fs::path& dir, const std::string& file, const std::vector<PackEntry>& entries) {
    write_file(dir / file, packed(ArchiveKind::Pictures, entries));
  }
  // The smallest complete game: one script, one picture.
  void minimal(const fs::path& dir) {
    scripts(dir, "qx_scr.qrx", {{"_start", test::compiled_script({0})}});
    pictures(dir, "qx_gra.qrx", {{"bg", test::picture_entry(0xFF000000)}});
  }
  // Without the flag an empty path is passed, which means that no second data folder is set.
  // Calling open() again reuses the same Archives, as some tests do after changing the files.
  int open(bool with_second = false) {
    return open_archives(archives, game.string(), with_second ? second.string() : std::string(), reporter);
  }
  // The first pixel identifies a picture, since the fixtures are of one colour. 0 means that
  // nothing was loaded; the colours used in these tests have alpha 0xFF and cannot be taken for
  // it.
  std::uint32_t picture_pixel(std::string_view name) {
    kit::ImageTable images;
    const int handle = load_picture(archives, name, images, reporter);
    const kit::Image* image = kit::find_image(images, handle);
    return image ? image->pixels.at(0) : 0;
  }
  // Empty when the script is missing or cannot be parsed. The scripts used with this helper
  // therefore have at least one byte of code.
  Bytes script_code(std::string_view name) {
    Bytes entry;
    ScriptEntry parts;
    std::string error;
    if (!load_script_entry(archives, name, entry, reporter) || !parse_script_entry(entry, parts, error)) return {};
    return parts.code;
  }
};

TEST(OpenArchives, HigherVolumesOverrideLowerOnes) {
  GameFolder folder("volumes");
  // The code byte tells which volume a script came from. _start is in volumes 1 and 3, ONLY1 and
  // OTHER in one volume each, so both overriding and falling back to a lower volume are covered.
  folder.scripts(folder.game, "qx_scr.qrx", {{"_start", test::compiled_script({1})}, {"ONLY1", test::compiled_script({11})}});
  folder.scripts(folder.game, "qx_scr2.qrx", {{"OTHER", test::compiled_script({2})}});
  folder.scripts(folder.game, "qx_scr3.qrx", {{"_START", test::compiled_script({3})}});
  folder.pictures(folder.game, "qx_gra.qrx", {{"BG", test::picture_entry(0xFF000001)}, {"KEEP", test::picture_entry(0xFF000011)}});
  // There is no second picture volume, so the search also has to get from volume 3 to volume 1
  // across the gap.
  folder.pictures(folder.game, "qx_gra3.qrx", {{"bg", test::picture_entry(0xFF000003)}});
  ASSERT_EQ(folder.open(), kArchivesOpen);
  EXPECT_EQ(folder.script_code("_start"), Bytes{3});
  EXPECT_EQ(folder.script_code("only1"), Bytes{11});
  EXPECT_EQ(folder.script_code("Other"), Bytes{2});
  EXPECT_EQ(folder.picture_pixel("bg"), 0xFF000003u);
  EXPECT_EQ(folder.picture_pixel("keep"), 0xFF000011u);
  EXPECT_TRUE(folder.reporter.lines.empty());
}

TEST(OpenArchives, MissingVolumesAndTheSecondDataFolder) {
  struct Case {
    const char* what;
    bool scripts_local, pictures_local, scripts_second, pictures_second, use_second;
    int result;
    bool script_found, picture_found;
  };
  // A first volume found nowhere is an error without a second folder. With one set, opening
  // succeeds all the same and the failure appears later, when something is loaded from the missing
  // volume.
  const Case cases[] = {
      {"all local", true, true, false, false, false, kArchivesOpen, true, true},
      {"no pictures, no second folder", true, false, false, false, false, kFirstVolumeMissing, false, false},
      {"no scripts, no second folder", false, true, false, false, false, kFirstVolumeMissing, false, false},
      {"scripts in neither place, second folder set", false, true, false, true, true, kArchivesOpen, false, true},
      {"pictures in neither place, second folder set", true, false, true, false, true, kArchivesOpen, true, false},
      {"both only in the second folder", false, false, true, true, true, kArchivesOpen, true, true},
      {"second folder ignored when not set", false, false, true, true, false, kFirstVolumeMissing, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder folder("second");
    if (c.scripts_local) folder.scripts(folder.game, "qx_scr.qrx", {{"_start", test::compiled_script({7})}});
    if (c.pictures_local) folder.pictures(folder.game, "qx_gra.qrx", {{"bg", test::picture_entry(0xFF0000AA)}});
    if (c.scripts_second) folder.scripts(folder.second, "qx_scr.qrx", {{"_start", test::compiled_script({7})}});
    if (c.pictures_second) folder.pictures(folder.second, "qx_gra.qrx", {{"bg", test::picture_entry(0xFF0000AA)}});
    // ASSERT ends the whole test at the first wrong result, because the lookups below would mean
    // nothing for archives in an unexpected state.
    ASSERT_EQ(folder.open(c.use_second), c.result);
    // When opening failed there is nothing to look up, and the found flags of these cases are not
    // used.
    if (c.result != kArchivesOpen) continue;
    // Comparing two booleans checks both directions: the script must be there when expected and
    // absent when not.
    EXPECT_EQ(folder.script_code("_start") == Bytes{7}, c.script_found);
    EXPECT_EQ(folder.picture_pixel("BG") == 0xFF0000AAu, c.picture_found);
  }
}

TEST(OpenArchives, MissingSecondPictureVolumeIsSilent) {
  GameFolder folder("gra2");
  folder.minimal(folder.game);
  folder.pictures(folder.game, "qx_gra3.qrx", {{"EV", test::picture_entry(0xFF00FF00)}});
  ASSERT_EQ(folder.open(), kArchivesOpen);
  // The array counts from 0, so index 1 is volume 2.
  EXPECT_FALSE(folder.archives.pictures[1].present);
  EXPECT_EQ(folder.picture_pixel("BG"), 0xFF000000u);
  EXPECT_EQ(folder.picture_pixel("EV"), 0xFF00FF00u);
  EXPECT_TRUE(folder.reporter.lines.empty());
}

TEST(OpenArchives, BadHeadersLeaveTheVolumeAbsentWithAReport) {
  GameFolder folder("headers");
  folder.minimal(folder.game);
  Bytes unscrambled = packed(ArchiveKind::Scripts, {{"_start", test::compiled_script({9})}});
  // Byte 2 is the kind letter, and for scripts 'N' is not accepted. The rest of the archive is
  // valid, so the letter alone causes the refusal.
  unscrambled[2] = 'N';
  write_file(folder.game / "qx_scr3.qrx", unscrambled);
  ASSERT_EQ(folder.open(), kArchivesOpen);
  EXPECT_FALSE(folder.archives.scripts[2].present);
  // Had volume 3 been used, the code byte would be 9. Volume 1, written by minimal(), has 0.
  EXPECT_EQ(folder.script_code("_start"), Bytes{0});  // volume 1, not the ignored volume 3
  ASSERT_EQ(folder.reporter.lines.size(), 1u);
  EXPECT_NE(folder.reporter.lines[0].find("qx_scr3.qrx"), std::string::npos);

  // A first volume that opens but fails its check is absent, not fatal.
  Bytes broken = packed(ArchiveKind::Scripts, {{"_start", test::compiled_script({9})}});
  // Byte 3 is the version, which has to be '0' for scripts.
  broken[3] = '1';
  write_file(folder.game / "qx_scr.qrx", broken);
  // The file exists, so this is not the case of a missing first volume, and opening succeeds even
  // without a second folder. The scripts are simply not there.
  EXPECT_EQ(folder.open(), kArchivesOpen);
  EXPECT_TRUE(folder.script_code("_start").empty());
}

TEST(OpenArchives, FileNamesMatchWithoutRegardToCase) {
  GameFolder folder("case");
  // The names on disk differ in case from the ones the engine looks for. On a case-sensitive file
  // system a plain open would miss them.
  folder.scripts(folder.game, "QX_SCR.QRX", {{"_start", test::compiled_script({5})}});
  folder.pictures(folder.game, "Qx_Gra.qrx", {{"bg", test::picture_entry(0xFF123456)}});
  ASSERT_EQ(folder.open(), kArchivesOpen);
  EXPECT_EQ(folder.script_code("_START"), Bytes{5});
  EXPECT_EQ(folder.picture_pixel("bg"), 0xFF123456u);
}

TEST(OpenArchives, FolderPathsAndMusicFlag) {
  GameFolder folder("folders");
  folder.minimal(folder.game);
  // These empty files act as markers. Where qx_cv.qrx is found decides which data folder the path
  // "qx_cv/" is formed in; the folder itself need not exist, as none is created here.
  write_file(folder.game / "qx_cv.qrx", {});
  write_file(folder.second / "qx_se2.qrx", {});    // only in the second folder
  write_file(folder.second / "qx_ogm.qrx", {});
  write_file(folder.game / "qx_ogm.qrx", {});      // a local marker wins
  write_file(folder.second / "qx_bgm.qrx", packed(ArchiveKind::Music, {{"M01", Bytes(64, 1)}}));
  ASSERT_EQ(folder.open(true), kArchivesOpen);
  const Archives& a = folder.archives;
  EXPECT_EQ(a.voice_folders[0], (folder.game / "qx_cv/").string());
  EXPECT_EQ(a.voice_folders[1], (folder.game / "qx_cv2/").string());  // missing everywhere: local name
  EXPECT_EQ(a.effect_folders[1], (folder.second / "qx_se2/").string());
  EXPECT_EQ(a.second_music_folder, (folder.game / "qx_ogm/").string());
  // No marker for this folder was written in either place, and the path falls in the game folder.
  EXPECT_EQ(a.animation_folder, (folder.game / "qx_anim/").string());
  EXPECT_TRUE(a.music_archive);
  // Unlike the picture-name archive, the music archive may come from the second folder.
  EXPECT_EQ(a.music.path, (folder.second / "qx_bgm.qrx").string());

  // A fresh folder and fresh Archives, so the flag cannot be left over from the opening above.
  GameFolder without("no-music");
  without.minimal(without.game);
  ASSERT_EQ(without.open(), kArchivesOpen);
  EXPECT_FALSE(without.archives.music_archive);
}

TEST(OpenArchives, PictureNameArchiveIsReadFromTheGameFolderOnly) {
  GameFolder folder("names");
  folder.minimal(folder.game);
  write_file(folder.second / "qx_jpg.qrx", packed(ArchiveKind::PictureNames, {{"EV01", {}}}));
  // The second folder is set and holds the file, yet the archive must stay absent. The same file
  // placed in the game folder is then picked up by opening again.
  ASSERT_EQ(folder.open(true), kArchivesOpen);
  EXPECT_FALSE(folder.archives.picture_names.present);
  write_file(folder.game / "qx_jpg.qrx", packed(ArchiveKind::PictureNames, {{"EV01", {}}}));
  ASSERT_EQ(folder.open(true), kArchivesOpen);
  EXPECT_TRUE(picture_listed_by_name(folder.archives, "ev01"));
}

std::size_t open_file_count() {
  std::size_t count = 0;
  // The iterator has a descriptor of its own open while it counts. It is included in both counts
  // being compared and so cancels out.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST(OpenArchives, ArchiveFilesStayClosedBetweenLoads) {
  GameFolder folder("closed");
  folder.minimal(folder.game);
  write_file(folder.game / "qx_bgm.qrx", packed(ArchiveKind::Music, {{"M01", Bytes(8, 0)}}));
  // Taken after the fixture files are written and before the archives are opened, so a higher
  // count at the end can come only from opening or loading.
  const std::size_t before = open_file_count();
  ASSERT_EQ(folder.open(), kArchivesOpen);
  EXPECT_EQ(folder.script_code("_start"), Bytes{0});
  EXPECT_EQ(folder.picture_pixel("bg"), 0xFF000000u);
  // Checked while the Archives object is still alive. A file handle kept in it would be counted
  // here.
  EXPECT_EQ(open_file_count(), before);
}

}  // namespace
}  // namespace quor
