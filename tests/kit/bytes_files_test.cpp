// Little-endian fields, whole files and file names that ignore letter case.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <vector>

#include "kit/bytes.h"
#include "kit/files.h"
#include "support/paths.h"

namespace quor::kit {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

TEST(Bytes, FieldsReadLowByteFirstWithTheirSign) {
  struct Case {
    Bytes bytes;
    std::uint16_t u16;
    std::int16_t i16;
    std::uint32_t u32;
    std::int32_t i32;
  } cases[] = {
      {{0x34, 0x12, 0x00, 0x00}, 0x1234, 0x1234, 0x1234u, 0x1234},
      {{0xFF, 0xFF, 0x00, 0x00}, 65535, -1, 0xFFFFu, 65535},
      {{0x00, 0x80, 0x00, 0x00}, 0x8000, -32768, 0x8000u, 32768},
      {{0x00, 0x00, 0x00, 0x80}, 0, 0, 0x80000000u, std::numeric_limits<std::int32_t>::min()},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 65535, -1, 0xFFFFFFFFu, -1},
      {{0x78, 0x56, 0x34, 0x12}, 0x5678, 0x5678, 0x12345678u, 0x12345678},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(read_u16(c.bytes, 0), c.u16);
    EXPECT_EQ(read_i16(c.bytes, 0), c.i16);
    EXPECT_EQ(read_u32(c.bytes, 0), c.u32);
    EXPECT_EQ(read_i32(c.bytes, 0), c.i32);
    // The same field further into a buffer.
    Bytes shifted = {0xAA, 0xAA, 0xAA};
    shifted.insert(shifted.end(), c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(read_u32(shifted, 3), c.u32);
    EXPECT_EQ(read_i16(shifted, 3), c.i16);
  }
}

TEST(Bytes, FieldsOutsideTheSpanReadAsZeroAndAreNotWritten) {
  // The span is the middle of a larger buffer, so that a read or write past
  // its end would meet the guard bytes rather than fault.
  Bytes buffer = {0xEE, 0x01, 0x02, 0x03, 0xEE};
  const std::span<std::uint8_t> inside(buffer.data() + 1, 3);
  const std::size_t far = std::numeric_limits<std::size_t>::max();
  EXPECT_EQ(read_u16(inside, 1), 0x0302);
  EXPECT_EQ(read_u16(inside, 2), 0);
  EXPECT_EQ(read_u32(inside, 0), 0u);
  EXPECT_EQ(read_i32(inside, far), 0);
  EXPECT_EQ(read_u16(inside, far), 0);  // at + 2 would wrap around
  EXPECT_EQ(read_u16(std::span<const std::uint8_t>{}, 0), 0);

  write_u16(inside, 2, 0xBEEF);
  write_u32(inside, 0, 0xDEADBEEF);
  write_u16(inside, far, 0xBEEF);
  EXPECT_EQ(buffer, (Bytes{0xEE, 0x01, 0x02, 0x03, 0xEE}));
}

TEST(Bytes, WrittenAndAppendedFieldsReadBack) {
  Bytes b(8, 0);
  write_u16(b, 1, 0xFFFF8001u);  // only the low 16 bits
  write_u32(b, 3, 0x80000000u);
  EXPECT_EQ(b, (Bytes{0, 0x01, 0x80, 0, 0, 0, 0x80, 0}));
  EXPECT_EQ(read_i16(b, 1), -32767);
  EXPECT_EQ(read_i32(b, 3), std::numeric_limits<std::int32_t>::min());

  Bytes out;
  append_u16(out, 0x1234);
  append_u32(out, 0xA1B2C3D4u);
  append_le(out, 0x00FF8040u, 3);  // a blue-green-red pixel
  EXPECT_EQ(out, (Bytes{0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 0x40, 0x80, 0xFF}));
}

TEST(Files, WholeFilesReadBackAndFailuresAreReported) {
  const fs::path dir = test::fresh_temp_dir("kit_files");
  EXPECT_FALSE(read_file(dir / "missing.bin"));
  EXPECT_FALSE(read_file_as_string(dir / "missing.txt"));
  EXPECT_FALSE(read_file(dir));  // a folder opens but does not read

  ASSERT_TRUE(write_file(dir / "empty.bin", std::string_view()));
  const auto empty = read_file(dir / "empty.bin");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());

  // Larger than one read piece, with every byte value.
  Bytes big(200000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
  ASSERT_TRUE(write_file(dir / "big.bin", big));
  EXPECT_EQ(read_file(dir / "big.bin"), big);
  EXPECT_EQ(read_file(dir / "big.bin", big.size()), big);
  EXPECT_FALSE(read_file(dir / "big.bin", big.size() - 1));

  ASSERT_TRUE(write_file(dir / "text.txt", "line\r\n"));  // bytes as they are: no line-end change
  EXPECT_EQ(read_file_as_string(dir / "text.txt"), "line\r\n");
  ASSERT_TRUE(write_file(dir / "text.txt", "a"));  // replaces, never appends
  EXPECT_EQ(read_file_as_string(dir / "text.txt"), "a");

  EXPECT_FALSE(write_file(dir / "no-such-folder" / "x.bin", big));
  EXPECT_FALSE(write_file(dir, "a folder"));
}

TEST(Files, NamesAreFoundWithoutRegardToLetterCase) {
  const fs::path dir = test::fresh_temp_dir("kit_files_case");
  const std::string katakana_a = "\x83\x41";  // ア: its second byte is 'A'
  const std::string fullwidth_b = "\x82\x61";  // Ｂ: its second byte is 'a'
  for (const std::string& name : {std::string("Panic.Bmp"), katakana_a + "bc.ogg", fullwidth_b + "x.ogg"})
    ASSERT_TRUE(write_file(dir / name, "x"));
  fs::create_directory(dir / "FOLDER.OGG");

  EXPECT_EQ(find_file_any_case(dir, "PANIC.BMP"), dir / "Panic.Bmp");
  EXPECT_EQ(find_file_any_case(dir, "panic.bmp"), dir / "Panic.Bmp");
  EXPECT_EQ(find_file_any_case(dir, "Panic.Bmp"), dir / "Panic.Bmp");
  EXPECT_EQ(find_file_any_case(dir, katakana_a + "BC.OGG"), dir / (katakana_a + "bc.ogg"));
  EXPECT_EQ(find_file_any_case(dir, fullwidth_b + "X.OGG"), dir / (fullwidth_b + "x.ogg"));
  // Second bytes of double-byte characters keep their case: "\x82\x41" is
  // another character, not an upper-case Ｂ.
  EXPECT_FALSE(find_file_any_case(dir, "\x82\x41X.OGG"));

  EXPECT_FALSE(find_file_any_case(dir, "MISSING.BMP"));
  EXPECT_FALSE(find_file_any_case(dir, "folder.ogg"));  // folders are not files
  EXPECT_FALSE(find_file_any_case(dir / "absent", "PANIC.BMP"));
  EXPECT_FALSE(find_file_any_case(dir, ""));
  EXPECT_FALSE(find_file_any_case(dir / "FOLDER.OGG", "../Panic.Bmp"));  // a name, not a path
}

TEST(Files, AKeptListingIsMadeOnceAndNeverGivesAGoneFile) {
  const fs::path dir = test::fresh_temp_dir("kit_files_listing");
  ASSERT_TRUE(write_file(dir / "v1.ogg", "x"));
  FolderListing listing;
  EXPECT_EQ(find_file_any_case(dir, "v1.ogg", listing), dir / "v1.ogg");
  EXPECT_FALSE(listing.listed);  // the exact name needs no listing
  EXPECT_EQ(find_file_any_case(dir, "V1.OGG", listing), dir / "v1.ogg");
  EXPECT_TRUE(listing.listed);

  // Files added later are found by their exact name only; removed ones not at all.
  ASSERT_TRUE(write_file(dir / "v2.ogg", "x"));
  EXPECT_EQ(find_file_any_case(dir, "v2.ogg", listing), dir / "v2.ogg");
  EXPECT_FALSE(find_file_any_case(dir, "V2.OGG", listing));
  fs::remove(dir / "v1.ogg");
  EXPECT_FALSE(find_file_any_case(dir, "V1.OGG", listing));
}

}  // namespace
}  // namespace quor::kit
