// The picture entry format: hand-made streams for each token and stage, the
// refusal of malformed entries, and encoder round trips.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "resources/picture.h"
#include "resources/picture_stages.h"

namespace quor {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds an entry whose header agrees with its stream, since compressed_size is taken from the
// stream itself. A test that wants a wrong size has to patch the bytes afterwards, while a bad
// width, height or pixel size can be passed in directly. `intermediate` matters for the two-stage
// form, where it gives the length of the run-length stream between the stages.
Bytes make_entry(std::uint8_t flags, std::uint16_t width, std::uint16_t height, const Bytes& stream,
                 std::uint32_t intermediate = 0, std::uint8_t bytes_per_pixel = 4) {
  PictureHeader header;
  header.flags = flags;
  header.bytes_per_pixel = bytes_per_pixel;
  header.compressed_size = static_cast<std::uint32_t>(stream.size());
  header.intermediate_size = intermediate;
  header.width = width;
  header.height = height;
  Bytes entry = write_picture_header(header);
  entry.insert(entry.end(), stream.begin(), stream.end());
  return entry;
}

// Copies the pixels in host byte order, so the byte lists expected by the tests hold on a
// little-endian machine, where a pixel's lowest byte comes first.
Bytes image_bytes(const kit::Image& image) {
  Bytes bytes(image.pixels.size() * 4);
  std::memcpy(bytes.data(), image.pixels.data(), bytes.size());
  return bytes;
}

// EXPECT lets the helper go on and return a value, which the fatal ASSERT forms do not allow in a
// non-void function. After a failed decode the caller therefore still compares bytes, and reports
// a second failure next to the decoder's own error text.
Bytes decode_ok(const Bytes& entry) {
  kit::Image image;
  std::string error;
  EXPECT_TRUE(decode_picture(entry, image, error)) << error;
  return image_bytes(image);
}

// Bytes that rise by one from `first` and wrap from 255 to 0, so a copy that starts at the wrong
// place or drops a byte changes the result.
Bytes counting(std::size_t n, std::uint8_t first = 1) {
  Bytes bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
  return bytes;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(PictureDecode, LiteralRunTokensCopyNineToFortyBytes) {
  // 0x03: a run of 9 literal bytes, then three plain literals.
  const Bytes nine = counting(9);
  // Flag bits are read from the top: 0x80 marks only the first item as a token, and the zero bits
  // after it stand for literals. A token below 0x80 whose low two bits are 3 is a literal run of
  // (token >> 2) + 9 bytes, so 0x03 gives 9. With the three literals that makes 12 bytes, or 3
  // pixels.
  Bytes out = decode_ok(make_entry(0, 3, 1, concat({{0x80, 0x03}, nine, {0xA0, 0xA1, 0xA2}})));
  EXPECT_EQ(out, concat({nine, {0xA0, 0xA1, 0xA2}}));

  const Bytes forty = counting(40, 50);
  // 0x7F >> 2 is 31, and 31 + 9 = 40, the longest run this token can name. It fills 10 pixels
  // exactly.
  out = decode_ok(make_entry(0, 10, 1, concat({{0x80, 0x7F}, forty})));
  EXPECT_EQ(out, forty);
}

TEST(PictureDecode, MatchTokensOfEveryForm) {
  struct Case {
    const char* what;
    Bytes token;        // after four literals 1, 2, 3, 4
    std::size_t length;
    std::size_t distance;
  };
  // Short form: length is the low two bits plus 2, distance the next five bits plus 1, so (3 << 2)
  // | 2 is length 4 at distance 4. Medium form: the second byte holds length minus 3 in its low
  // half and distance minus 1 in its high half, so 0x2F is length 18 at distance 3. Long form: a
  // last byte up to 0xFC is length minus 3, while 0xFD, 0xFE and 0xFF select 256, 1024 and 4096.
  const Case cases[] = {
      {"short, length 2 distance 1", {0x00}, 2, 1},
      {"short, length 4 distance 4", {(3 << 2) | 2}, 4, 4},
      {"medium, length 3 distance 2", {0x80, 0x10}, 3, 2},
      {"medium, length 18 distance 3", {0x80, 0x2F}, 18, 3},
      {"long, length 3 distance 4", {0xC0, 0x03, 0x00}, 3, 4},
      {"long, length 255 distance 2", {0xC0, 0x01, 0xFC}, 255, 2},
      {"long, length 256 distance 3", {0xC0, 0x02, 0xFD}, 256, 3},
      {"long, length 1024 distance 4", {0xC0, 0x03, 0xFE}, 1024, 4},
      {"long, length 4096 distance 1", {0xC0, 0x00, 0xFF}, 4096, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes expected = {1, 2, 3, 4};
    // Appends one byte at a time and indexes from the growing end, so a match longer than its
    // distance reads bytes it has just written. At distance 2 after 1, 2, 3, 4 this continues 3,
    // 4, 3, 4; a block copy from the old contents would be wrong.
    for (std::size_t i = 0; i < c.length; ++i) expected.push_back(expected[expected.size() - c.distance]);
    while (expected.size() % 4) expected.push_back(0xEE);
    // 0x08 is 00001000: four literals, the token, then three zero bits. Padding to a whole pixel
    // takes at most three literals, so it fits in those bits and needs no second flag byte.
    Bytes stream = concat({{0x08, 1, 2, 3, 4}, c.token});
    // pad with literals to whole pixels (flag bits 0 after the token)
    for (std::size_t i = 4 + c.length; i < expected.size(); ++i) stream.push_back(0xEE);
    const auto pixels = static_cast<std::uint16_t>(expected.size() / 4);
    EXPECT_EQ(decode_ok(make_entry(0, pixels, 1, stream)), expected);
  }
}

TEST(PictureDecode, LongMatchOfDistanceOneRepeatsTheLastByte) {
  // 0xC0 0x00 0xFF: 4096 bytes from distance 1 after four literals.
  const Bytes out = decode_ok(make_entry(0, 1025, 1, {0x08, 9, 8, 7, 6, 0xC0, 0x00, 0xFF}));
  // 4 literals and 4096 copied bytes make 4100, the size of 1025 pixels. This is an ASSERT because
  // the lines below take iterators four bytes into the output.
  ASSERT_EQ(out.size(), 4100u);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), (Bytes{9, 8, 7, 6}));
  EXPECT_TRUE(std::all_of(out.begin() + 4, out.end(), [](std::uint8_t b) { return b == 6; }));
}

TEST(PictureDecode, LastItemMayPassTheEndOfTheOutput) {
  // A 4096-byte match where only 12 bytes are missing; a 40-byte literal run
  // for an 8-byte picture.
  Bytes out = decode_ok(make_entry(0, 4, 1, {0x08, 5, 5, 5, 5, 0xC0, 0x00, 0xFF}));
  EXPECT_EQ(out, Bytes(16, 5));
  out = decode_ok(make_entry(0, 2, 1, concat({{0x80, 0x7F}, counting(40)})));
  // The run offers 40 bytes, but the picture has room for 8, so only 1 to 8 are kept.
  EXPECT_EQ(out, counting(8));
}

// A control byte below 0x80 copies that many plus one literals. From 0x80 up it is a repeat: bits
// 5 and 6 hold the pattern size minus 1, and the low five bits with the next byte hold the count
// minus 1. 0xC0 0x04 is thus a 3-byte pattern 5 times, and 0xFF 0xFF a 4-byte pattern 8192 times.
// Repeats are cut to whole patterns, leaving 2 of the 8 bytes for the last literal.
TEST(PictureDecode, RunLengthStage) {
  // Run-length streams coded in the LZ stage as plain literals.
  auto two_stage = [](std::uint16_t width, const Bytes& runs) {
    Bytes stream;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      // A zero flag byte announces eight literals, so one is needed before each group of eight
      // run-length bytes.
      if (i % 8 == 0) stream.push_back(0x00);
      stream.push_back(runs[i]);
    }
    // The intermediate size is the length of the run-length stream, not of the pixels: the LZ
    // stage has to know how much to produce before the second stage can expand it.
    return make_entry(kPictureTwoStages, width, 1, stream, static_cast<std::uint32_t>(runs.size()));
  };
  // 0x80 0x00 writes one pattern byte once; then 3 literals and 4 literals.
  EXPECT_EQ(decode_ok(two_stage(2, {0x80, 0x00, 0x42, 0x02, 1, 2, 3, 0x03, 4, 5, 6, 7})),
            (Bytes{0x42, 1, 2, 3, 4, 5, 6, 7}));
  // 0xFF 0xFF: a 4-byte pattern 8192 times, cut to the three that fit.
  EXPECT_EQ(decode_ok(two_stage(3, {0xFF, 0xFF, 1, 2, 3, 4})), concat({{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}}));
  // A 3-byte pattern asked 5 times fits twice in 8 bytes; a literal ends it.
  EXPECT_EQ(decode_ok(two_stage(2, {0xC0, 0x04, 7, 8, 9, 0x01, 0xAA, 0xBB})), (Bytes{7, 8, 9, 7, 8, 9, 0xAA, 0xBB}));
}

// Each byte is added to the one four places earlier, modulo 256. In the second case lane 3 stores
// 0xFF and then 0x01, which gives 0x00 with no carry into the next pixel. In the first, 0xC0 0x00
// 0x09 copies 12 zeros after four literal ones, filling 16 bytes.
TEST(PictureDecode, DeltaStageSumsEachByteLane) {
  // Every stored byte 0 gives all-zero pixels.
  EXPECT_EQ(decode_ok(make_entry(kPictureDelta, 2, 2, {0x08, 0, 0, 0, 0, 0xC0, 0x00, 0x09})), Bytes(16, 0));
  // Lane 0: 0x10 then 0x01 gives 0x10, 0x11; the other lanes run on their own.
  EXPECT_EQ(decode_ok(make_entry(kPictureDelta, 3, 1, {0x00, 0x10, 1, 2, 0xFF, 0x01, 1, 2, 0x01, 0x00, 0, 0, 0, 0})),
            (Bytes{0x10, 1, 2, 0xFF, 0x11, 2, 4, 0x00, 0x11, 2, 4, 0x00}));
  // Lanes carry across rows and across the vector width of the decoder.
  Bytes stored(4 * 37);
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (auto& b : stored) b = static_cast<std::uint8_t>(random());
  Bytes expected = stored;
  // The loop must run upwards: expected[i - 4] has to be the finished sum, not the stored
  // difference.
  for (std::size_t i = 4; i < expected.size(); ++i) expected[i] = static_cast<std::uint8_t>(expected[i] + expected[i - 4]);
  Bytes decoded = stored;
  delta_decode(decoded);
  EXPECT_EQ(decoded, expected);
  // Encoding the decoded bytes in place must restore the stored ones, which checks that the two
  // functions are exact inverses.
  delta_encode(decoded);
  EXPECT_EQ(decoded, stored);
}

TEST(PictureDecode, FlagsZeroIsOnePlainLzStream) {
  kit::Image image;
  std::string error;
  ASSERT_TRUE(decode_picture(make_entry(0, 2, 1, {0x00, 1, 2, 3, 4, 5, 6, 7, 8}), image, error)) << error;
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 1);
  EXPECT_TRUE(image.has_alpha);
  // The first stream byte lands in the lowest byte of the pixel, so 1, 2, 3, 4 becomes 0x04030201.
  EXPECT_EQ(image.pixels, (std::vector<std::uint32_t>{0x04030201, 0x08070605}));
}

TEST(PictureDecode, MalformedEntriesYieldNoImage) {
  struct Case {
    const char* what;
    Bytes entry;
  };
  Bytes truncated_size = make_entry(0, 1, 1, {0x00, 1, 2, 3, 4});
  // Offset 4 holds the low byte of the compressed size, so this patch depends on the header
  // layout.
  truncated_size[4] = 6;  // says 6 stream bytes, 5 follow
  // Several cases miss by a single byte: the 9-byte literal run has 8 bytes behind it, and 0x80
  // 0x40 asks for distance 5 with 4 bytes written. The 128 by 128 pictures need 65536 bytes of
  // output, which leaves plenty of room when the bad match is met.
  const Case cases[] = {
      {"shorter than the header", Bytes(15, 0)},
      {"three bytes per pixel", make_entry(0, 1, 1, {0x00, 1, 2, 3, 4}, 0, 3)},
      {"zero bytes per pixel", make_entry(0, 1, 1, {0x00, 1, 2, 3, 4}, 0, 0)},
      {"width 0", make_entry(0, 0, 1, {0x00, 1, 2, 3, 4})},
      {"height 0", make_entry(0, 1, 0, {0x00, 1, 2, 3, 4})},
      {"larger than a memory image", make_entry(0, 65535, 65535, {0x00, 1, 2, 3, 4})},
      // a stream long enough for the pixels, but more of them than an image may hold
      {"more pixels than a memory image", make_entry(0, 65535, 4097, Bytes(800'000, 0xFF))},
      {"compressed size past the entry", truncated_size},
      {"stream ends early", make_entry(0, 2, 1, {0x00, 1, 2, 3, 4})},
      {"stream ends before a flag byte", make_entry(0, 3, 1, {0x00, 1, 2, 3, 4, 5, 6, 7, 8})},
      {"stream ends inside a medium match", make_entry(0, 2, 1, {0x08, 1, 2, 3, 4, 0x80})},
      {"stream ends inside a long match", make_entry(0, 2, 1, {0x08, 1, 2, 3, 4, 0xC0, 0x00})},
      {"literal run past the stream", make_entry(0, 3, 1, concat({{0x80, 0x03}, counting(8)}))},
      {"match before the start", make_entry(0, 1, 1, {0x80, 0x00, 0x00})},
      // large pictures take the decoder's unchecked-room path
      {"match before the start of a large picture", make_entry(0, 128, 128, concat({{0x80, 0x00}, Bytes(400, 0)}))},
      {"long match too far back in a large picture",
       make_entry(0, 128, 128, concat({{0x00}, counting(8), {0x01}, counting(7), {0xC4, 0x00, 0x00}, Bytes(400, 0)}))},
      {"match one byte too far back", make_entry(0, 2, 1, {0x08, 1, 2, 3, 4, 0x80, 0x40})},
      {"long match too far back", make_entry(0, 1025, 1, {0x08, 1, 2, 3, 4, 0xC0, 0x04, 0xFF})},
      {"intermediate size the stream cannot reach", make_entry(kPictureTwoStages, 1, 1, {0x00, 1}, 0xFFFFFFFF)},
      {"run-length stream ends early", make_entry(kPictureTwoStages, 2, 1, {0x00, 0x03, 1, 2, 3, 4}, 5)},
      {"run-length pattern past its stream", make_entry(kPictureTwoStages, 2, 1, {0x00, 0xE0, 0x02, 1, 2}, 4)},
      {"empty run-length stream", make_entry(kPictureTwoStages, 1, 1, {}, 0)},
      {"pixels the run-length stream cannot reach", make_entry(kPictureTwoStages, 16384, 16384, {0x00, 0x80, 0, 1}, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::Image image;
    image.width = 5;  // must be cleared
    std::string error;
    EXPECT_FALSE(decode_picture(c.entry, image, error));
    // Only the presence of a message is checked here, so its wording can change without touching
    // this test.
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(image.width, 0);
    EXPECT_TRUE(image.pixels.empty());
  }
}

// Tall scrolling pictures and long strips: the side is never the limit.
TEST(PictureDecode, LongStripsDecode) {
  // 32769 is one past 32768, and 65535 is the largest side the 16-bit header fields can hold.
  const int sizes[][2] = {{1, 32769}, {32769, 1}, {65535, 3}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
    kit::Image strip;
    strip.width = size[0];
    strip.height = size[1];
    strip.pixels.resize(static_cast<std::size_t>(size[0]) * size[1]);
    // The multiplier spreads the index over the lower 24 bits, so neighbouring pixels differ and a
    // shifted or lost stretch shows up. The top byte stays 0xFF.
    for (std::size_t i = 0; i < strip.pixels.size(); ++i)
      strip.pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    kit::Image decoded;
    std::string error;
    ASSERT_TRUE(decode_picture(encode_picture_with(strip, 0), decoded, error)) << error;
    EXPECT_EQ(decoded.width, size[0]);
    EXPECT_EQ(decoded.height, size[1]);
    EXPECT_EQ(decoded.pixels, strip.pixels);
  }
}

// ---------------------------------------------------------------------------
// Encoder

kit::Image make_image(int width, int height, std::uint32_t (*pixel)(int x, int y)) {
  // Pixels are stored row by row, at y * width + x. `pixel` is a plain function pointer, so a
  // lambda passed here cannot capture anything.
  kit::Image image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.pixels[static_cast<std::size_t>(y) * width + x] = pixel(x, y);
  return image;
}

// A hash of the coordinates instead of a random generator: the same x and y give the same value in
// whatever order they are asked for, which the tiled picture relies on. The unsigned products wrap
// by definition.
std::uint32_t noise(int x, int y) {
  std::uint32_t v = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y) * 0x85EBCA77u;
  v ^= v >> 15;
  v *= 0x2C1B3C6Du;
  return v ^ (v >> 12);
}

struct PictureCase {
  const char* name;
  int width, height;
  std::uint32_t (*pixel)(int, int);
};

// Shared by the round-trip and smallest-size tests, so a picture added here is run through both.
// The tiles repeat after 37 pixels, or 148 bytes, within a row.
const PictureCase kPictures[] = {
    {"one pixel", 1, 1, [](int, int) { return 0x80112233u; }},
    {"odd size noise", 7, 3, noise},
    {"flat with alpha", 300, 200, [](int, int) { return 0x40FF8000u; }},
    {"transparent with a square", 256, 256,
     [](int x, int y) { return (x > 60 && x < 190 && y > 30 && y < 220) ? 0xFF2040C0u : 0u; }},
    {"gradient", 320, 240,
     [](int x, int y) { return 0xFF000000u | (static_cast<std::uint32_t>(x * 255 / 319) << 16) | ((y & 0xFF) << 8) | 0x40u; }},
    {"noisy gradient", 200, 150,
     [](int x, int y) { return 0xFF000000u | (((x + (noise(x, y) & 7)) & 0xFF) << 8) | ((y + (noise(y, x) & 3)) & 0xFF); }},
    {"checker", 129, 65, [](int x, int y) { return ((x / 3 + y / 2) & 1) ? 0xFFFFFFFFu : 0xFF000000u; }},
    {"tiles far apart", 640, 64, [](int x, int y) { return noise(x % 37, y % 5) | 0xFF000000u; }},
    {"noise", 96, 96, noise},
};

TEST(PictureEncode, RoundTripsEveryKindOfPictureAndStage) {
  for (const PictureCase& c : kPictures) {
    SCOPED_TRACE(c.name);
    const kit::Image image = make_image(c.width, c.height, c.pixel);
    for (std::uint8_t flags : {0, 0x40, 0x80, 0xC0}) {
      SCOPED_TRACE(static_cast<int>(flags));
      const Bytes entry = encode_picture_with(image, flags);
      PictureHeader header;
      ASSERT_TRUE(read_picture_header(entry, header));
      // The decoder follows the flags in the header, so a round trip alone would also pass if the
      // encoder skipped a requested stage. This check rules that out.
      EXPECT_EQ(header.flags, flags);
      EXPECT_EQ(entry.size(), kPictureHeaderSize + header.compressed_size);
      kit::Image decoded;
      std::string error;
      ASSERT_TRUE(decode_picture(entry, decoded, error)) << error;
      EXPECT_EQ(decoded.width, c.width);
      EXPECT_EQ(decoded.height, c.height);
      EXPECT_TRUE(decoded.pixels == image.pixels);
    }
  }
}

TEST(PictureEncode, KeepsTheSmallestCombinationOfStages) {
  for (const PictureCase& c : kPictures) {
    SCOPED_TRACE(c.name);
    const kit::Image image = make_image(c.width, c.height, c.pixel);
    std::size_t smallest = SIZE_MAX;
    // The list has to name each combination encode_picture may choose from. Were one missing, its
    // result could be smaller than `smallest` and the test would fail.
    for (std::uint8_t flags : {0, 0x40, 0x80, 0xC0}) smallest = std::min(smallest, encode_picture_with(image, flags).size());
    EXPECT_EQ(encode_picture(image).size(), smallest);
  }
}

TEST(PictureEncode, CompressesFlatAndSmoothPictures) {
  const kit::Image flat = make_image(640, 480, [](int, int) { return 0xFF336699u; });
  // LZ alone cannot get this low: 1,228,800 bytes at 4096 per match are 300 tokens of 3 bytes.
  // Run-length repeats cover 32768 bytes in 6, so 38 of them, 228 bytes, are enough.
  EXPECT_LT(encode_picture(flat).size(), 400u);  // 1.2 MB of one colour
  const kit::Image gradient = make_image(
      512, 256, [](int x, int y) { return 0xFF000000u | (static_cast<std::uint32_t>(x / 2) << 8) | static_cast<std::uint32_t>(y); });
  // The bound is 10485 bytes. After the delta stage a row alternates between no change and a step
  // of 1 in one lane, a pattern that repeats every 8 bytes.
  EXPECT_LT(encode_picture(gradient).size(), 512u * 256 * 4 / 50);
}

TEST(PictureEncode, IndexedImagesAreExpandedThroughThePalette) {
  kit::Image mask;
  mask.width = 3;
  mask.height = 2;
  mask.indexed = true;
  mask.index = {0, 1, 2, 2, 1, 0};
  mask.palette[0] = 0xFF000000;
  mask.palette[1] = 0xFF808080;
  mask.palette[2] = 0xFFFFFFFF;
  kit::Image decoded;
  std::string error;
  ASSERT_TRUE(decode_picture(encode_picture(mask), decoded, error)) << error;
  EXPECT_EQ(decoded.pixels, (std::vector<std::uint32_t>{0xFF000000, 0xFF808080, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF808080,
                                                        0xFF000000}));
  // An image without pixels gives no entry at all, not a bare header, which the decoder would
  // refuse for its zero width.
  EXPECT_TRUE(encode_picture(kit::Image{}).empty());
}

TEST(LzEncode, UsesEveryTokenFormAndRoundTrips) {
  std::mt19937 random(3);
  // The calls share one generator, so adding, removing or reordering one changes the data that
  // follows and possibly the tokens chosen.
  auto random_bytes = [&](std::size_t n) {
    Bytes bytes(n);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
  };
  auto append = [](Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); };
  const Bytes block = random_bytes(3000);
  Bytes data = random_bytes(200);                                            // literals and literal runs
  for (int i = 0; i < 40; ++i) data.insert(data.end(), {7, 9, 7, 9, 1});      // short matches
  const Bytes near = random_bytes(500);
  append(data, near);
  append(data, random_bytes(100));
  // Each slice is 12 bytes, too long for a short match, and lies 600 - 3i bytes after its source,
  // beyond the short form's reach of 32. The random byte between slices keeps them from joining
  // into one longer match.
  for (int i = 0; i < 30; ++i) {                                              // medium matches
    data.insert(data.end(), near.begin() + i * 16, near.begin() + i * 16 + 12);
    data.push_back(static_cast<std::uint8_t>(random()));
  }
  append(data, block);
  append(data, random_bytes(6000));
  data.insert(data.end(), block.begin() + 100, block.begin() + 300);          // long match, 3-255
  // Once the first 0x55 is written, 5395 bytes remain to be copied at distance 1: 4096 + 1024 +
  // 256 + 19, which gives each fixed length a use.
  data.insert(data.end(), 4096 + 1024 + 256 + 20, 0x55);                      // 4096, 1024, 256
  append(data, random_bytes(30));
  append(data, random_bytes(40000));  // so that the forms above decode with room to spare, too

  LzTokenCounts counts;
  const Bytes stream = lz_encode(data, &counts);
  // A round trip would succeed even if the encoder never used some token form, so the counts are
  // what show that each was produced.
  EXPECT_GT(counts.literals, 0u);
  EXPECT_GT(counts.literal_runs, 0u);
  EXPECT_GT(counts.short_matches, 0u);
  EXPECT_GT(counts.medium_matches, 0u);
  EXPECT_GT(counts.long_matches, 0u);
  EXPECT_GT(counts.long_256, 0u);
  EXPECT_GT(counts.long_1024, 0u);
  EXPECT_GT(counts.long_4096, 0u);

  // The stream does not carry its decoded length; lz_decode fills the span it is given, so the
  // buffer must have its final size beforehand.
  Bytes decoded(data.size());
  std::string error;
  ASSERT_TRUE(lz_decode(stream, decoded, error)) << error;
  EXPECT_TRUE(decoded == data);
  // Incompressible input costs one token per 40 bytes and its flag bit.
  const Bytes noise_bytes = random_bytes(10000);
  // 10000 bytes are 250 runs of 40 at 41 bytes each, or 10250. A flag byte serves 8 runs, 320
  // bytes, so 31 more plus 1 for rounding up gives a limit of 10282.
  EXPECT_LE(lz_encode(noise_bytes).size(), 10000u * 41 / 40 + 10000u / 320 + 1);
  // Every prefix decodes: the decoder's last item may reach past the end.
  for (std::size_t cut : {std::size_t{1}, std::size_t{4999}, data.size() / 2, data.size() - 1}) {
    Bytes prefix(cut);
    ASSERT_TRUE(lz_decode(stream, prefix, error)) << error;
    EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), data.begin()));
  }
}

TEST(RleEncode, RoundTripsRepeatsOfEveryGroupSize) {
  Bytes data = {1, 2, 3};
  // 20000 takes three repeats: 8192, 8192 and 3616.
  data.insert(data.end(), 20000, 9);                                              // 1-byte pattern, over 8192
  for (int i = 0; i < 50; ++i) data.insert(data.end(), {4, 5});                   // 2 bytes
  for (int i = 0; i < 50; ++i) data.insert(data.end(), {6, 7, 8});                // 3 bytes
  for (int i = 0; i < 9000; ++i) data.insert(data.end(), {1, 2, 3, 4});           // 4 bytes, over 8192
  for (int i = 0; i < 300; ++i) data.push_back(static_cast<std::uint8_t>(i * 7)); // literals over 128
  const Bytes runs = rle_encode(data);
  // The parts come to about 337 bytes: 4 for the opening literals, 9, 4, 5 and 12 for the four
  // repeated patterns, and 303 for the last 300 literals, which need three control bytes. Missing
  // any one of the long repeats would break the limit.
  EXPECT_LT(runs.size(), 400u);
  Bytes decoded(data.size());
  std::string error;
  ASSERT_TRUE(rle_decode(runs, decoded, error)) << error;
  EXPECT_TRUE(decoded == data);
}

}  // namespace
}  // namespace quor
