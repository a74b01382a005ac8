// Ogg Vorbis sounds made here with the Vorbis encoder, loaded and played.
#include <gtest/gtest.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include <cmath>

#include "kit/audio.h"
#include "kit/files.h"
#include "support/paths.h"

namespace quor::kit {
namespace {

void append_page(std::vector<std::uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

// Encodes channel-major float PCM (-1..1) into an Ogg Vorbis file.
std::vector<std::uint8_t> encode_ogg(const std::vector<std::vector<float>>& channels, int rate) {
  std::vector<std::uint8_t> out;
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, static_cast<long>(channels.size()), rate, 0.5f) != 0) return out;
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);
  ogg_packet packets[3];
  vorbis_analysis_headerout(&dsp, &comment, &packets[0], &packets[1], &packets[2]);
  for (ogg_packet& p : packets) ogg_stream_packetin(&stream, &p);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) append_page(out, page);

  const int frames = static_cast<int>(channels[0].size());
  float** buffer = vorbis_analysis_buffer(&dsp, frames);
  for (std::size_t c = 0; c < channels.size(); ++c)
    std::copy(channels[c].begin(), channels[c].end(), buffer[c]);
  vorbis_analysis_wrote(&dsp, frames);
  vorbis_analysis_wrote(&dsp, 0);
  ogg_packet packet;
  while (vorbis_analysis_blockout(&dsp, &block) == 1) {
    vorbis_analysis(&block, nullptr);
    vorbis_bitrate_addblock(&block);
    while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
      ogg_stream_packetin(&stream, &packet);
      while (ogg_stream_pageout(&stream, &page)) append_page(out, page);
    }
  }
  while (ogg_stream_flush(&stream, &page)) append_page(out, page);
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

std::vector<float> sine(int frames, int rate, double hz, double amplitude) {
  std::vector<float> v(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i)
    v[static_cast<std::size_t>(i)] = static_cast<float>(amplitude * std::sin(2 * M_PI * hz * i / rate));
  return v;
}

struct Measure {
  int crossings = 0;  // sign changes
  double rms = 0;
};

Measure measure(const std::vector<float>& interleaved, int channel, int from, int to) {
  Measure m;
  double power = 0;
  for (int i = from; i < to; ++i) {
    const float s = interleaved[static_cast<std::size_t>(2 * i + channel)];
    power += s * s;
    if (i > from) m.crossings += (interleaved[static_cast<std::size_t>(2 * (i - 1) + channel)] < 0) != (s < 0);
  }
  m.rms = std::sqrt(power / (to - from));
  return m;
}

class AudioOgg : public ::testing::Test {};

TEST_F(AudioOgg, AStereoFileDecodesAtItsOwnRate) {
  const auto ogg = encode_ogg({sine(24000, 48000, 300, 0.5), sine(24000, 48000, 1200, 0.25)}, 48000);
  Pcm pcm;
  ASSERT_EQ(decode_ogg(ogg, pcm), 0);
  EXPECT_EQ(pcm.rate, 48000);
  EXPECT_EQ(pcm.channels, 2);
  EXPECT_EQ(pcm.samples.size(), 48000u);
}

TEST_F(AudioOgg, ALoadedMonoFilePlaysItsToneOnBothSidesAtTheMixerRate) {
  // half a second of 441 Hz at 22050 Hz
  const auto ogg = encode_ogg({sine(11025, 22050, 441, 0.5)}, 22050);
  KitAudio audio;
  const int h = load_sound_memory(audio, ogg);
  ASSERT_GE(h, 0);
  set_sound_volume(audio, h, 255);
  play_sound(audio, h, false);
  std::vector<float> out(2 * 30000);
  mix_audio(audio, out.data(), 30000);
  EXPECT_EQ(sound_playing(audio, h), 0);
  // 0.5 s at 44.1 kHz: 22050 frames, 441 sign changes
  const Measure left = measure(out, 0, 1000, 21050);
  EXPECT_NEAR(left.crossings, 441 * 20050 / 22050, 4);
  EXPECT_NEAR(left.rms, 0.5 / std::sqrt(2.0), 0.02);
  const Measure right = measure(out, 1, 1000, 21050);
  EXPECT_EQ(right.crossings, left.crossings);
  EXPECT_LT(measure(out, 0, 22100, 30000).rms, 1e-6);  // finished
}

TEST_F(AudioOgg, AFileIsLoadedByPathAndAMissingOneIsRefused) {
  const auto dir = test::fresh_temp_dir("audio_ogg_path");
  const auto path = dir / "tone.ogg";
  const auto ogg = encode_ogg({sine(8000, 16000, 500, 0.3)}, 16000);
  ASSERT_TRUE(write_file(path, ogg));
  KitAudio audio;
  EXPECT_GE(load_sound(audio, path.string()), 0);
  EXPECT_EQ(load_sound(audio, (dir / "absent.ogg").string()), -1);
  EXPECT_EQ(load_sound(audio, dir.string()), -1);  // a folder
}

TEST_F(AudioOgg, BrokenFilesAreRefusedOrCutShortNeverOverrun) {
  const auto ogg = encode_ogg({sine(22050, 22050, 300, 0.5)}, 22050);
  ASSERT_GT(ogg.size(), 4000u);
  KitAudio audio;
  EXPECT_EQ(load_sound_memory(audio, {}), -1);
  const std::vector<std::uint8_t> noise(5000, 0x5a);
  EXPECT_EQ(load_sound_memory(audio, noise), -1);
  // headers cut off: nothing to decode
  for (std::size_t n : {4u, 58u, 200u}) {
    std::vector<std::uint8_t> cut(ogg.begin(), ogg.begin() + static_cast<long>(n));
    EXPECT_EQ(load_sound_memory(audio, cut), -1) << n;
  }
  // audio pages cut off or damaged: either refused or shorter, always whole frames
  for (std::size_t n = ogg.size() / 2; n < ogg.size(); n += 397) {
    std::vector<std::uint8_t> cut(ogg.begin(), ogg.begin() + static_cast<long>(n));
    cut[n / 2] ^= 0xff;
    Pcm pcm;
    if (decode_ogg(cut, pcm) == 0) {
      EXPECT_EQ(pcm.channels, 1);
      EXPECT_LE(pcm.samples.size(), 22050u);
    }
  }
}

}  // namespace
}  // namespace quor::kit
