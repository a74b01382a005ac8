// Ogg Vorbis sounds made here with the Vorbis encoder, loaded and played.
#include <gtest/gtest.h>

#include <cmath>

#include "kit/audio.h"
#include "kit/files.h"
#include "support/ogg_files.h"
#include "support/paths.h"

namespace quor::kit {
namespace {

using test::encode_ogg;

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

// The comments come back as written (a music source's loop point travels in
// one); bytes that are not Ogg are refused rather than read as no comments.
TEST_F(AudioOgg, CommentsAreReadAsWritten) {
  const auto ogg = encode_ogg({sine(4000, 8000, 440, 0.3)}, 8000, {"LOOPSTART=1234", "TITLE=坂"});
  std::vector<std::string> comments;
  ASSERT_EQ(read_ogg_comments(ogg, comments), 0);
  EXPECT_EQ(comments, (std::vector<std::string>{"LOOPSTART=1234", "TITLE=坂"}));
  const std::vector<std::uint8_t> not_ogg = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
  EXPECT_EQ(read_ogg_comments(not_ogg, comments), -1);
  std::vector<std::uint8_t> cut(ogg.begin(), ogg.begin() + 40);
  EXPECT_EQ(read_ogg_comments(cut, comments), -1);
}

}  // namespace
}  // namespace quor::kit
