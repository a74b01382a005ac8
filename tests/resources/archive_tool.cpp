// Archives built by the quor-arc program, read back by the engine's loaders,
// and the program's list, extract and verify commands on them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "archive_fixtures.h"
#include "resources/png_io.h"
#include "support/paths.h"

namespace quor {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::write_file;

// Drives the built program through the shell, judges it by exit status, and checks its archives
// with the engine's own loaders. The first test packs files from a temporary directory into three
// archives in one game directory, then compares what the loaders return with the bytes and pixels
// that went in. Its later steps reuse those archives and the opened volumes, so their order
// matters. The second test hands pack inputs it has to turn down and expects status 1 for each.
fs::path tool_path() { return test::binary_dir() / "tools" / "quor-arc"; }

// The shell splits the arguments, so paths in them must already be quoted. The result is -1 when
// the shell did not exit normally, and a program the shell cannot find gives 127, so neither
// passes for an expected 1.
int run(const std::string& arguments, const fs::path& output = {}) {
  std::string command = "'" + tool_path().string() + "' " + arguments;
  // 2>&1 has to come after the file redirection; before it, stderr would still go to the test's
  // own output.
  command += output.empty() ? " >/dev/null 2>&1" : " >'" + output.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The path must not contain a single quote, which would end the quoting early.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::string text_of(const fs::path& path) { return kit::read_file_as_string(path).value(); }

// Pixels go in row by row, and each mixes its column and row so that shifted or swapped pixels
// show. With width 40, x = 20 and y = 5 give 20 * 255 / 40 = 127, 5 and 20 ^ 5 = 17, which is
// 0x7F000511.
kit::Image gradient(int width, int height) {
  kit::Image image;
  image.width = width;
  image.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.pixels.push_back(static_cast<std::uint32_t>((x * 255 / width) << 24 | (y & 0xFF) << 8 | ((x ^ y) & 0xFF)));
  return image;
}

TEST(ArchiveTool, PackedArchivesLoadInTheEngine) {
  ASSERT_TRUE(fs::exists(tool_path())) << tool_path() << " is missing; the test program depends on it in the build";
  const fs::path dir = test::fresh_temp_dir("arc-tool");
  const fs::path sources = dir / "sources";
  const fs::path game = dir / "game";
  fs::create_directories(game);

  // The last argument, 12, comes back below as the base of the story script, while this script's
  // own base is 0.
  const Bytes start = test::compiled_script({1, 2, 0}, {0}, {"first"}, {"TOP"}, 12);
  const Bytes story = test::compiled_script({3, 4, 5, 0}, {}, {"second", "third"}, {}, 30);
  write_file(sources / "_start.CMP", start);
  write_file(sources / "story.CMP", story);
  ASSERT_EQ(run("pack --kind scripts -o " + quoted(game / "qx_scr.qrx") + " " + quoted(sources / "_start.CMP") + " " +
                quoted(sources / "story.CMP")),
            0);

  const kit::Image bg = gradient(40, 30);
  std::string error;
  ASSERT_TRUE(write_png_file((sources / "bg01.png").string(), bg, error)) << error;
  write_file(sources / "sys_raw.qpic", test::picture_entry(0x11223344, 2, 2));
  ASSERT_EQ(run("pack --kind pictures -o " + quoted(game / "qx_gra.qrx") + " " + quoted(sources / "bg01.png") + " " +
                quoted(sources / "sys_raw.qpic")),
            0);
  // Only the four-byte tag is set, without a terminator; the other 56 bytes stay zero. The size of
  // 60 is what the music lookup is compared with.
  Bytes wady(60, 0);
  std::copy_n("WADY", 4, wady.begin());
  write_file(sources / "M01.wady", wady);
  ASSERT_EQ(run("pack --kind music -o " + quoted(game / "qx_bgm.qrx") + " " + quoted(sources / "M01.wady")), 0);

  Archives archives;
  kit::Reporter reporter = test::quiet_reporter();
  ASSERT_EQ(open_archives(archives, game.string(), "", reporter), kArchivesOpen);
  Bytes loaded;
  // Starts at -1 so that a loader that leaves it untouched cannot pass the check for base 0.
  std::int32_t base = -1;
  ASSERT_TRUE(load_script_entry(archives, "_start", loaded, reporter, &base));
  EXPECT_EQ(loaded, start);
  EXPECT_EQ(base, 0);
  // Packed from story.CMP but asked for in capitals, so the lookup must not depend on case.
  ASSERT_TRUE(load_script_entry(archives, "STORY", loaded, reporter, &base));
  EXPECT_EQ(loaded, story);
  EXPECT_EQ(base, 12);

  kit::ImageTable images;
  const kit::Image* picture = kit::find_image(images, load_picture(archives, "BG01", images, reporter));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->pixels, bg.pixels);
  picture = kit::find_image(images, load_picture(archives, "sys_raw", images, reporter));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->pixels, std::vector<std::uint32_t>(4, 0x11223344));
  MusicEntry music;
  ASSERT_TRUE(find_music_entry(archives, 1, music, reporter));
  EXPECT_EQ(music.size, wady.size());
  EXPECT_TRUE(reporter.lines.empty());

  // list, verify and extract
  ASSERT_EQ(run("list " + quoted(game / "qx_scr.qrx"), dir / "list.txt"), 0);
  const std::string listing = text_of(dir / "list.txt");
  EXPECT_NE(listing.find("_START"), std::string::npos);
  EXPECT_NE(listing.find("STORY"), std::string::npos);
  EXPECT_NE(listing.find(" 12\n"), std::string::npos);  // read-mark base of STORY
  for (const char* archive : {"qx_scr.qrx", "qx_gra.qrx", "qx_bgm.qrx"})
    EXPECT_EQ(run("verify " + quoted(game / archive)), 0) << archive;
  ASSERT_EQ(run("extract " + quoted(game / "qx_scr.qrx") + " -o " + quoted(dir / "out")), 0);
  EXPECT_EQ(kit::read_file(dir / "out" / "STORY.CMP"), story);
  ASSERT_EQ(run("extract --png " + quoted(game / "qx_gra.qrx") + " -o " + quoted(dir / "png")), 0);
  kit::Image extracted;
  ASSERT_TRUE(read_png_file((dir / "png" / "BG01.png").string(), extracted, error)) << error;
  EXPECT_EQ(extracted.pixels, bg.pixels);

  // A damaged picture entry fails verification.
  Bytes archive = kit::read_file(game / "qx_gra.qrx").value();
  // The volume opened earlier tells where the first picture entry starts, so the byte to damage is
  // found without parsing the archive here. The change goes into a copy under another name.
  const ArchiveVolume& pictures = archives.pictures[0];
  archive.at(pictures.offsets[0] + 3) = 3;  // bytes per pixel
  write_file(dir / "damaged.qrx", archive);
  EXPECT_EQ(run("verify --kind pictures " + quoted(dir / "damaged.qrx")), 1);
  // A wrong key fails the scripts.
  EXPECT_EQ(run("verify --key 0123456789abcdef " + quoted(game / "qx_scr.qrx")), 1);
}

TEST(ArchiveTool, RefusesInputsTheEngineCouldNotRead) {
  ASSERT_TRUE(fs::exists(tool_path())) << tool_path() << " is missing; the test program depends on it in the build";
  const fs::path dir = test::fresh_temp_dir("arc-tool-refuse");
  write_file(dir / "bad.CMP", Bytes(10, 0));
  write_file(dir / "bad.qpic", Bytes(20, 0));
  // The two names differ only in case and so would claim the same entry. They sit in separate
  // directories because a case-insensitive file system would keep just one of them.
  write_file(dir / "a" / "same.CMP", test::compiled_script({0}));
  write_file(dir / "b" / "SAME.CMP", test::compiled_script({0}));
  EXPECT_EQ(run("pack --kind scripts -o " + quoted(dir / "s.qrx") + " " + quoted(dir / "bad.CMP")), 1);
  EXPECT_EQ(run("pack --kind pictures -o " + quoted(dir / "p.qrx") + " " + quoted(dir / "bad.qpic")), 1);
  EXPECT_EQ(run("pack --kind scripts -o " + quoted(dir / "d.qrx") + " " + quoted(dir / "a" / "same.CMP") + " " +
                quoted(dir / "b" / "SAME.CMP")),
            1);
  EXPECT_EQ(run("pack --kind scripts --key short -o " + quoted(dir / "k.qrx") + " " + quoted(dir / "a" / "same.CMP")), 1);
  // A refused pack must not leave an output file behind.
  EXPECT_FALSE(fs::exists(dir / "s.qrx"));
}

}  // namespace
}  // namespace quor
