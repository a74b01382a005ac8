// WAVE files read and written by the WADY tool.
#include <gtest/gtest.h>

#include <cstring>

#include "kit/bytes.h"
#include "sound/wady_wav.h"

namespace quor {
namespace {

// Copies exactly four characters and no terminator, so shorter names need their padding, as in
// "fmt ".
void tag(std::vector<std::uint8_t>& out, const char* t) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
}

// The defaults describe plain 16-bit mono. Format 1 is integer PCM and 3 is float.
struct WavLayout {
  std::uint32_t format = 1;
  int channels = 1;
  std::uint32_t rate = 8000;
  int bits = 16;
  bool extensible = false;
};

std::vector<std::uint8_t> fmt_chunk(const WavLayout& s) {
  std::vector<std::uint8_t> c;
  tag(c, "fmt ");
  // The extensible form adds 24 bytes to the basic 16: the 2-byte extension size and the 22 bytes
  // it announces.
  kit::append_u32(c, s.extensible ? 40 : 16);
  kit::append_u16(c, s.extensible ? 0xfffe : s.format);
  kit::append_u16(c, static_cast<std::uint32_t>(s.channels));
  kit::append_u32(c, s.rate);
  // Bytes per second, then bytes per frame: 16-bit stereo at 8000 Hz gives 32000 and 4.
  kit::append_u32(c, s.rate * static_cast<std::uint32_t>(s.channels * s.bits / 8));
  kit::append_u16(c, static_cast<std::uint32_t>(s.channels * s.bits / 8));
  kit::append_u16(c, static_cast<std::uint32_t>(s.bits));
  if (s.extensible) {
    kit::append_u16(c, 22);
    kit::append_u16(c, static_cast<std::uint32_t>(s.bits));
    kit::append_u32(c, 3);
    kit::append_u16(c, s.format);  // sub-format: its first two bytes are the format tag
    // The rest of the sub-format stays zero, so the extensible cases pass only if the reader goes
    // by the format tag alone.
    c.resize(c.size() + 14, 0);
  }
  return c;
}

std::vector<std::uint8_t> wav(const std::vector<std::vector<std::uint8_t>>& chunks) {
  std::vector<std::uint8_t> out;
  tag(out, "RIFF");
  // The RIFF size counts the WAVE tag and the chunks, but not the eight bytes of the RIFF tag and
  // the size itself.
  std::size_t size = 4;
  for (const auto& c : chunks) size += c.size();
  kit::append_u32(out, static_cast<std::uint32_t>(size));
  tag(out, "WAVE");
  for (const auto& c : chunks) out.insert(out.end(), c.begin(), c.end());
  return out;
}

// A claimed size of 0 means the body's real size; any other value is written as it is, even if it
// disagrees with the body.
std::vector<std::uint8_t> data_chunk(const std::vector<std::uint8_t>& body, std::uint32_t claimed = 0) {
  std::vector<std::uint8_t> c;
  tag(c, "data");
  kit::append_u32(c, claimed ? claimed : static_cast<std::uint32_t>(body.size()));
  c.insert(c.end(), body.begin(), body.end());
  return c;
}

TEST(WadyWav, WrittenFilesReadBack) {
  kit::Pcm pcm{22050, 2, {0, -1, 32767, -32768, 1234, -4321}};
  const auto bytes = make_wav(pcm);
  // The header is 12 bytes of RIFF, 24 of format chunk and 8 of data chunk head; six 16-bit
  // samples take the other 12.
  EXPECT_EQ(bytes.size(), 44u + 12u);
  kit::Pcm back;
  std::string error;
  ASSERT_EQ(read_wav(bytes, back, error), 0) << error;
  EXPECT_EQ(back.rate, 22050);
  EXPECT_EQ(back.channels, 2);
  EXPECT_EQ(back.samples, pcm.samples);
}

// 8-bit samples are unsigned around 128, so 255 becomes 127 * 256 = 32512. Wider integers keep
// their top 16 bits: 0x123456 becomes 0x1234. Floats scale by 32768, and -1.5 is clipped to
// -32768.
TEST(WadyWav, SampleFormatsBecome16Bits) {
  float f[2] = {0.5f, -1.5f};
  std::vector<std::uint8_t> floats(8);
  std::memcpy(floats.data(), f, 8);
  const struct {
    WavLayout layout;
    std::vector<std::uint8_t> body;
    std::vector<std::int16_t> expected;
  } cases[] = {
      {{1, 1, 8000, 8}, {0, 128, 255}, {-32768, 0, 32512}},
      {{1, 1, 8000, 24}, {0x56, 0x34, 0x12, 0xff, 0xff, 0xff}, {0x1234, -1}},
      {{1, 2, 8000, 32}, {0, 0, 0x34, 0x12, 0, 0, 0, 0x80}, {0x1234, -32768}},
      {{3, 1, 8000, 32}, floats, {16384, -32768}},  // float, clipped
      {{3, 1, 8000, 32, true}, floats, {16384, -32768}},
      {{1, 1, 8000, 16, true}, {1, 0, 2, 0}, {1, 2}},
  };
  for (const auto& c : cases) {
    kit::Pcm pcm;
    std::string error;
    ASSERT_EQ(read_wav(wav({fmt_chunk(c.layout), data_chunk(c.body)}), pcm, error), 0) << error;
    EXPECT_EQ(pcm.samples, c.expected) << c.layout.bits << " bits, format " << c.layout.format;
    EXPECT_EQ(pcm.channels, c.layout.channels);
  }
}

TEST(WadyWav, OtherChunksAreSkippedAndAShortDataChunkIsReadAsFarAsItGoes) {
  std::vector<std::uint8_t> odd;  // an odd-sized chunk is followed by a pad byte
  tag(odd, "LIST");
  // The size leaves out the pad byte. A reader that did not skip it would look for the data tag
  // one byte early.
  kit::append_u32(odd, 3);
  odd.insert(odd.end(), {'a', 'b', 'c', 0});
  const WavLayout stereo{1, 2, 8000, 16};
  kit::Pcm pcm;
  std::string error;
  // The data chunk claims 0xffffffff bytes but holds ten. That is two 4-byte stereo frames, and
  // the lone fifth sample is dropped.
  ASSERT_EQ(read_wav(wav({fmt_chunk(stereo), odd, data_chunk({1, 0, 2, 0, 3, 0, 4, 0, 5, 0}, 0xffffffff)}),
                     pcm, error),
            0)
      << error;
  EXPECT_EQ(pcm.samples, (std::vector<std::int16_t>{1, 2, 3, 4}));  // whole frames only
}

TEST(WadyWav, FilesItCannotUseAreRefusedWithAReason) {
  const WavLayout mono;
  const std::vector<std::uint8_t> body = {1, 0};
  std::vector<std::uint8_t> short_fmt;
  tag(short_fmt, "fmt ");
  kit::append_u32(short_fmt, 8);
  // Eight bytes of chunk head plus the eight claimed: the chunk is complete, yet too short for the
  // 16 bytes of a basic format.
  short_fmt.resize(16, 0);
  auto not_riff = wav({fmt_chunk(mono), data_chunk(body)});
  not_riff[0] = 'X';
  const std::vector<std::uint8_t> cases[] = {
      {},
      not_riff,
      wav({data_chunk(body)}),                                // data before its format
      wav({fmt_chunk(mono)}),                                 // no data
      wav({short_fmt, data_chunk(body)}),
      wav({fmt_chunk({1, 3, 8000, 16}), data_chunk(body)}),   // three channels
      wav({fmt_chunk({2, 1, 8000, 4}), data_chunk(body)}),    // a compressed format
      wav({fmt_chunk({1, 1, 8000, 12}), data_chunk(body)}),
      wav({fmt_chunk({3, 1, 8000, 64}), data_chunk(body)}),
      wav({fmt_chunk({1, 1, 0, 16}), data_chunk(body)}),
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    kit::Pcm pcm;
    std::string error;
    EXPECT_EQ(read_wav(cases[i], pcm, error), -1) << i;
    EXPECT_FALSE(error.empty()) << i;
  }
}

}  // namespace
}  // namespace quor
