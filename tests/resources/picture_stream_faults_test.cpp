// Damaged LZ and run-length streams, each wrong in exactly one way: the
// stream could otherwise fill its output, the fault sits at the very
// boundary of its check (one byte short, one byte too far back), the same
// stream one step inside the bound decodes, and the decoder must say which
// check refused it. Streams are read from the front of a longer buffer and
// written into the middle of one, so a check that lets a byte through reads
// or writes memory the test owns and shows as a wrong answer, not a crash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/picture_stages.h"

namespace quor {
namespace {

using Bytes = std::vector<std::uint8_t>;

enum class Stage { Lz, RunLength };

struct Outcome {
  bool ok = false;
  std::string error;
  Bytes output;
};

// Decodes `stream` (with bytes after it that are not its own) into `size`
// bytes placed after other bytes.
Outcome decode(Stage stage, const Bytes& stream, std::size_t size) {
  Bytes input = stream;
  input.resize(stream.size() + 64, 0x77);
  Bytes memory(size + 2 * 64, 0x55);
  std::span<const std::uint8_t> in(input.data(), stream.size());
  std::span<std::uint8_t> out(memory.data() + 64, size);
  Outcome o;
  o.ok = stage == Stage::Lz ? lz_decode(in, out, o.error) : rle_decode(in, out, o.error);
  o.output.assign(out.begin(), out.end());
  return o;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct Fault {
  const char* what;
  Stage stage;
  Bytes bad, good;   // the faulty stream and its neighbour just inside the bound
  std::size_t size;  // output bytes
  const char* reason;
};

// A long match of 4096 bytes at distance 1: three bytes that can fill any
// output, so the streams below never fail for want of data.
const Bytes kFill = {0xC0, 0x00, 0xFF};

Bytes large_stream(std::uint8_t long_distance_byte) {
  Bytes stream = cat({{0x00}, Bytes(8, 3), {0xFF, 0xC0, long_distance_byte, 0x00}});
  for (int i = 0; i < 7; ++i) stream = cat({stream, kFill});
  stream.push_back(0xFF);
  for (int i = 0; i < 8; ++i) stream = cat({stream, kFill});
  return cat({stream, Bytes(400, 0)});
}

const Fault kFaults[] = {
    // Run-length: each pattern size supplied one byte short, against exactly.
    {"1-byte pattern with none", Stage::RunLength, {0x80, 0x00}, {0x80, 0x00, 9}, 1,
     "run-length pattern passes the end of the stream"},
    {"2-byte pattern with 1", Stage::RunLength, {0xA0, 0x00, 9}, {0xA0, 0x00, 9, 8}, 2,
     "run-length pattern passes the end of the stream"},
    {"3-byte pattern with 2", Stage::RunLength, {0xC0, 0x00, 9, 8}, {0xC0, 0x00, 9, 8, 7}, 3,
     "run-length pattern passes the end of the stream"},
    {"4-byte pattern with 3", Stage::RunLength, {0xE0, 0x01, 9, 8, 7}, {0xE0, 0x01, 9, 8, 7, 6}, 8,
     "run-length pattern passes the end of the stream"},
    {"literal of 4 with 3", Stage::RunLength, {0x03, 1, 2, 3}, {0x03, 1, 2, 3, 4}, 4,
     "run-length literal passes the end of the stream"},
    {"repeat without its count", Stage::RunLength, {0x01, 1, 2, 0x80}, {0x01, 1, 2, 0x80, 0x00, 3}, 3,
     "run-length stream ends inside a repeat"},
    {"one byte short of the output", Stage::RunLength, {0x02, 1, 2, 3}, {0x03, 1, 2, 3, 4}, 4,
     "run-length stream ends early"},

    // LZ, checked one item at a time: two literals, then a match one byte
    // too far back (distance 3 with 2 written) against one that reaches the
    // first byte; the match fills the rest.
    {"short match one byte too far back", Stage::Lz, {0x20, 1, 2, 0x08 | 2}, {0x20, 1, 2, 0x04 | 2}, 6,
     "LZ match at distance 3 reaches before the start of the output (2 bytes written)"},
    {"medium match one byte too far back", Stage::Lz, {0x20, 1, 2, 0x80, 0x21}, {0x20, 1, 2, 0x80, 0x11}, 6,
     "LZ match at distance 3 reaches before the start of the output (2 bytes written)"},
    {"long match one byte too far back", Stage::Lz, {0x20, 1, 2, 0xC0, 0x02, 0x01}, {0x20, 1, 2, 0xC0, 0x01, 0x01},
     6, "LZ match at distance 3 reaches before the start of the output (2 bytes written)"},
    {"literal run one byte short", Stage::Lz, cat({{0x80, 0x03}, Bytes(8, 1)}), cat({{0x80, 0x03}, Bytes(9, 1)}), 9,
     "LZ literal run passes the end of the stream"},
    {"medium match without its second byte", Stage::Lz, {0x40, 1, 0x80}, {0x40, 1, 0x80, 0x00}, 4,
     "LZ stream ends inside a match"},
    {"long match without its length byte", Stage::Lz, {0x40, 1, 0xC0, 0x00}, {0x40, 1, 0xC0, 0x00, 0x00}, 4,
     "LZ stream ends inside a match"},
    {"flag byte with no item", Stage::Lz, {0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x00}, {0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 9},
     9, "LZ stream ends early"},

    // LZ in whole groups (plenty of stream and room left): eight literals,
    // then a group of tokens: a long match at distance 9 against 8, and
    // 4096-byte matches enough to fill the output.
    {"long match one byte too far back in a large output", Stage::Lz, large_stream(0x08), large_stream(0x07), 36000,
     "LZ match reaches before the start of the output"},
};

TEST(PictureStreamFaults, EachFaultAtItsBoundaryIsRefusedForItsReason) {
  for (const Fault& f : kFaults) {
    SCOPED_TRACE(f.what);
    Outcome good = decode(f.stage, f.good, f.size);
    EXPECT_TRUE(good.ok) << good.error;
    Outcome bad = decode(f.stage, f.bad, f.size);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.error, f.reason);
  }
}

}  // namespace
}  // namespace quor
