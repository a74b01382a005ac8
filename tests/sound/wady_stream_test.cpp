// The WADY music player, checked on what the kit's mixer plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "kit/files.h"
#include "sound/wady_stream.h"
#include "support/paths.h"

namespace quor {
namespace {

constexpr int kRate = kit::kMixRate;  // the mixer passes the stream through unchanged

// frames and loop_frame count whole frames, which make_entry multiplies by the channel count for
// the header. The default loop predictors are non-zero and differ per channel, so a wrap that
// ignored or swapped them would change the samples.
struct Entry {
  int channels = 1;
  std::uint32_t rate = kRate;
  std::size_t frames = 0;
  std::uint32_t loop_frame = 0;
  std::int16_t loop_predictor[2] = {1234, -2000};
};

// Builds a header and one code byte per sample, so 30000 stereo frames give 60000 data bytes. The
// same seed gives the same bytes on each run.
std::vector<std::uint8_t> make_entry(const Entry& e, unsigned seed) {
  WadyHeader h;
  h.scale = 3;
  h.channels = e.channels;
  h.sample_rate = e.rate;
  h.data_size = static_cast<std::uint32_t>(e.frames * static_cast<std::size_t>(e.channels));
  h.loop_start = e.loop_frame * static_cast<std::uint32_t>(e.channels);
  h.loop_predictor[0] = e.loop_predictor[0];
  h.loop_predictor[1] = e.loop_predictor[1];
  const auto header = make_wady_header(h);
  std::vector<std::uint8_t> bytes(header.begin(), header.end());
  std::mt19937 random(seed);
  for (std::uint32_t i = 0; i < h.data_size; ++i) {
    // mostly steps, now and then an absolute code
    const auto r = random();
    // The low four bits of r choose the kind of code and the bits from 8 up its value: r = 0x0510
    // gives the absolute code 133, r = 0x0511 the step code 5.
    bytes.push_back(static_cast<std::uint8_t>(r % 16 == 0 ? 128 + (r >> 8) % 128 : (r >> 8) % 128));
  }
  return bytes;
}

// What the player must play: the first pass, then the loop section again and
// again from the loop predictors (silent when the music plays once).
std::vector<std::int16_t> reference(const std::vector<std::uint8_t>& entry, std::size_t frames,
                                    bool plays_once) {
  WadyHeader h;
  std::vector<std::int16_t> out;
  EXPECT_EQ(decode_wady_stream(entry, h, out), 0);
  const std::size_t ch = static_cast<std::size_t>(h.channels);
  // The loop section runs from the loop frame to the end of the data. With 30000 stereo frames and
  // loop frame 21000 it starts 42000 bytes after the header and is 18000 bytes long.
  const auto loop_codes = std::span(entry).subspan(kWadyHeaderSize + wady_loop_frame(h) * ch,
                                                   (h.data_size / ch - wady_loop_frame(h)) * ch);
  // The section is decoded once and copied as often as needed, since each pass restarts from the
  // same header predictors. It must not be empty when more frames are asked for than the entry
  // holds, or the filling loop below would never end.
  std::vector<std::int16_t> loop(loop_codes.size());
  WadyPredictors predictors;
  predictors.value[0] = h.loop_predictor[0];
  predictors.value[1] = h.loop_predictor[1];
  decode_wady(loop_codes, h.channels, h.scale, predictors, plays_once, loop);
  while (out.size() < frames * ch) out.insert(out.end(), loop.begin(), loop.end());
  // Cuts the last repeat, or the first pass itself when fewer frames are asked for than the entry
  // holds.
  out.resize(frames * ch);
  if (ch == 1) {  // the mixer plays mono on both sides
    std::vector<std::int16_t> stereo;
    for (std::int16_t s : out) stereo.insert(stereo.end(), {s, s});
    return stereo;
  }
  // Both returns give interleaved stereo, so index 2 * n is the left sample of frame n whatever
  // the entry's channel count.
  return out;
}

// An archive file with the entry between other bytes: junk before, and after
// it absolute codes that would be loud if the player read past its entry.
struct Archive {
  std::string path;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// size covers the entry alone, without the 333 bytes before it and the 5000 after it, so the
// player has to respect both bounds.
Archive write_archive(const std::string& name, const std::vector<std::uint8_t>& entry) {
  Archive a;
  a.path = (test::fresh_temp_dir(name) / "qx_bgm.qrx").string();
  a.offset = 333;
  a.size = entry.size();
  const auto at = static_cast<std::ptrdiff_t>(a.offset);
  std::vector<std::uint8_t> file(a.offset + entry.size() + 5000, 191);  // other bytes on both sides
  std::fill_n(file.begin(), at, 'x');
  std::copy(entry.begin(), entry.end(), file.begin() + at);
  EXPECT_TRUE(kit::write_file(a.path, file));
  return a;
}

// Mixes `frames` frames, feeding the player every `step` frames (one game
// frame is 735 mixer frames), and returns the mixed samples as integers.
std::vector<std::int16_t> play(WadyStream& s, kit::KitAudio& audio, std::size_t frames,
                               bool plays_once, std::size_t step = 735) {
  std::vector<std::int16_t> result;
  std::vector<float> out;
  for (std::size_t done = 0; done < frames; done += step) {
    // The last step may be shorter: 1000 frames at the default step are mixed as 735 and then 265.
    const std::size_t n = std::min(step, frames - done);
    out.resize(n * 2);
    kit::mix_audio(audio, out.data(), static_cast<int>(n));
    // Scales back to 16 bits, 0.5 becoming 16384. Rounding instead of truncating keeps a tiny
    // float error from shifting a sample by one.
    for (float v : out) result.push_back(static_cast<std::int16_t>(std::lround(v * 32768.0f)));
    // Feeding comes after mixing, so the first step plays only what start_wady_stream has already
    // queued.
    feed_wady_stream(s, audio, plays_once);
  }
  return result;
}

// The first sample where two runs differ, or -1.
long first_difference(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
  // Differing lengths give -2 before any sample is compared, which keeps the index inside both
  // runs. The result counts interleaved samples; halve it for the frame.
  if (a.size() != b.size()) return -2;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return static_cast<long>(i);
  return -1;
}

// The cases move the end and the loop point against the player's one-second sections. With the
// one-frame loop, each frame after the first 5000 is the same code decoded from the loop
// predictor, so the expected output stays constant from there.
TEST(WadyStream, PlaysTheEntryAndWrapsToTheLoopPointWithTheLoopPredictors) {
  const struct {
    const char* name;
    Entry entry;
  } cases[] = {
      {"mono, the end inside a second", {1, kRate, 110250, 30000}},
      {"stereo, the end on a second's boundary", {2, kRate, 3 * kRate, 44100}},
      {"stereo, loop at the very start", {2, kRate, 100000, 0}},
      {"shorter than the ring, loop shorter than a second", {2, kRate, 30000, 21000}},
      {"a loop of one frame", {1, kRate, 5000, 4999}},
  };
  for (const auto& c : cases) {
    const auto entry = make_entry(c.entry, 1);
    const Archive archive = write_archive("wady_stream_wrap", entry);
    kit::KitAudio audio;
    WadyStream s;
    ASSERT_EQ(start_wady_stream(s, audio, archive.path, archive.offset, archive.size, false), 0) << c.name;
    EXPECT_TRUE(s.active);
    // Long enough for each case to wrap, which the looped check below needs.
    const std::size_t frames = 8 * kRate;
    EXPECT_EQ(first_difference(play(s, audio, frames, false), reference(entry, frames, false)), -1) << c.name;
    EXPECT_TRUE(s.looped);
  }
}

TEST(WadyStream, MusicThatPlaysOnceFallsSilentAtItsFirstWrap) {
  for (int channels : {1, 2}) {
    // the wrap falls inside the player's third second: its first part sounds
    const auto entry = make_entry({channels, kRate, 100000, 5000}, 2);
    const Archive archive = write_archive("wady_stream_once", entry);
    kit::KitAudio audio;
    WadyStream s;
    ASSERT_EQ(start_wady_stream(s, audio, archive.path, archive.offset, archive.size, true), 0);
    const auto played = play(s, audio, 6 * kRate, true);
    const auto expected = reference(entry, 6 * kRate, true);
    EXPECT_EQ(first_difference(played, expected), -1) << channels;
    // The left sample of the entry's last frame: silence must not begin early. This relies on the
    // generated data not ending in a zero there, so a new seed or length may upset it.
    EXPECT_NE(played[2 * 99999], 0);
    // Frame 100000 is the first one past the entry, and everything from it on must be zero even
    // though the header has a loop point.
    EXPECT_TRUE(std::all_of(played.begin() + 2 * 100000, played.end(), [](std::int16_t v) { return v == 0; }));
    EXPECT_TRUE(s.active) << "silence, not the end of playback";
  }
}

TEST(WadyStream, AStalledMainThreadDoesNotBreakTheMusic) {
  // Ten seconds of data for eight seconds of playback, so no wrap takes part in this test.
  const auto entry = make_entry({2, kRate, 10 * kRate, 0}, 3);
  const Archive archive = write_archive("wady_stream_stall", entry);
  kit::KitAudio audio;
  WadyStream s;
  ASSERT_EQ(start_wady_stream(s, audio, archive.path, archive.offset, archive.size, false), 0);
  const auto expected = reference(entry, 8 * kRate, false);
  // 2.9 seconds with no feeding at all, then normal frames
  auto played = play(s, audio, 2 * kRate + kRate * 9 / 10, false, 2 * kRate + kRate * 9 / 10);
  // 2.9 and 5.1 seconds must add up to exactly the eight of the reference, because
  // first_difference also reports unequal lengths.
  const auto rest = play(s, audio, 5 * kRate + kRate / 10, false);
  played.insert(played.end(), rest.begin(), rest.end());
  EXPECT_EQ(first_difference(played, expected), -1);
}

TEST(WadyStream, PauseHoldsThePlaceAndResumeGoesOn) {
  const auto entry = make_entry({1, kRate, 5 * kRate, 0}, 4);
  const Archive archive = write_archive("wady_stream_pause", entry);
  kit::KitAudio audio;
  WadyStream s;
  ASSERT_EQ(start_wady_stream(s, audio, archive.path, archive.offset, archive.size, false), 0);
  auto played = play(s, audio, kRate, false);
  pause_wady_stream(s, audio);
  EXPECT_EQ(s.state, WadyStreamState::Paused);
  // play goes on mixing and feeding during the pause, so this also shows that feeding a paused
  // stream makes no sound.
  const auto paused = play(s, audio, kRate, false);
  EXPECT_TRUE(std::all_of(paused.begin(), paused.end(), [](std::int16_t v) { return v == 0; }));
  resume_wady_stream(s, audio);
  EXPECT_EQ(s.state, WadyStreamState::Playing);
  const auto rest = play(s, audio, kRate, false);
  played.insert(played.end(), rest.begin(), rest.end());
  // The paused second is left out of played. The two sounding seconds must join as if never
  // interrupted, so a sample lost or repeated at the pause would show up here.
  EXPECT_EQ(first_difference(played, reference(entry, 2 * kRate, false)), -1);
}

TEST(WadyStream, AFadeStopsTheStreamAfterItsSteps) {
  const auto entry = make_entry({2, kRate, 2 * kRate, 0}, 5);
  const Archive archive = write_archive("wady_stream_fade", entry);
  // The expected count is 1000 / step rounded down, but at least 1: step 333 stops after 3 frames
  // although they add up to only 999, and step 1001 stops after one.
  const struct {
    int step;
    int frames_until_stopped;
  } cases[] = {{10, 100}, {1001, 1}, {1000, 1}, {500, 2}, {333, 3}};
  for (const auto& c : cases) {
    kit::KitAudio audio;
    WadyStream s;
    ASSERT_EQ(start_wady_stream(s, audio, archive.path, archive.offset, archive.size, false), 0);
    fade_out_wady_stream(s, c.step);
    int frames = 0;
    // Each feed advances the fade by one step, with no mixing needed. The limit of 2000 makes a
    // fade that never ends fail the test instead of hanging it.
    while (s.active && frames < 2000) {
      feed_wady_stream(s, audio, false);
      ++frames;
    }
    EXPECT_EQ(frames, c.frames_until_stopped) << c.step;
    EXPECT_EQ(s.state, WadyStreamState::Stopped);
    EXPECT_EQ(s.fade_progress, 0);
    EXPECT_EQ(audio.stream, nullptr);  // the kit channel is closed: silence
  }
}

TEST(WadyStream, LevelFollowsTheVolumesTheFadeAndTheWindow) {
  WadyStream s;
  const struct {
    int master, music, fade;
    bool silenced;
    int level;
  } cases[] = {
      {255, 255, 0, false, -2},      {0, 0, 0, false, -5420},      {128, 128, 0, false, -4055},
      {255, 255, 500, false, -3},    {0, 0, 500, false, -8130},    {0, 0, 1000, false, -10840},
      {255, 255, 0, true, -9999},    {0, 0, 700, true, -9999},
  };
  for (const auto& c : cases) {
    // The stream is never started, as the level depends only on its fade progress and the
    // arguments. The fade scales the level by (1000 + fade) / 1000: 500 turns -5420 into -8130,
    // and 1000 doubles it to -10840. A silenced window gives -9999 whatever the fade.
    s.fade_progress = c.fade;
    EXPECT_EQ(wady_stream_level(s, c.master, c.music, c.silenced), c.level)
        << c.master << " " << c.music << " " << c.fade << " " << c.silenced;
  }
  // Levels are hundredths of a decibel, so the gain is 10^(level / 2000) and -2000 gives 0.1. At
  // -10840 the formula would still give about 0.0000038, but the gain there must be exactly zero.
  EXPECT_FLOAT_EQ(gain_from_level(0), 1.0f);
  EXPECT_FLOAT_EQ(gain_from_level(-2000), 0.1f);
  EXPECT_NEAR(gain_from_level(-9999), 1e-5f, 1e-7f);
  EXPECT_EQ(gain_from_level(-10840), 0.0f);
}

TEST(WadyStream, TheLevelReachesTheMixedSamples) {
  Entry flat{1, kRate, kRate, 0};
  auto entry = make_entry(flat, 6);
  // Overwrites the codes and leaves the header alone. With every sample equal, the check below
  // depends on the level and not on the position.
  std::fill(entry.begin() + kWadyHeaderSize, entry.end(), std::uint8_t{160});  // 16384 throughout
  const Archive archive = write_archive("wady_stream_level", entry);
  kit::KitAudio audio;
  WadyStream s;
  ASSERT_EQ(start_wady_stream(s, audio, archive.path, archive.offset, archive.size, false), 0);
  set_wady_stream_volume(s, audio, 90, 100, false);  // 5420 - 750: -46.7 dB
  const auto played = play(s, audio, 1000, false);
  // 16384 * 10^-2.335 is about 75.8, read from the left sample of the last mixed frame. The
  // tolerance of 1 covers rounding to an integer.
  EXPECT_NEAR(played[2 * 999], 16384 * std::pow(10.0, -4670 / 2000.0), 1.0);
}

TEST(WadyStream, StreamsThePlayerCannotHoldAreRefused) {
  const auto good = make_entry({2, kRate, 50000, 0}, 7);
  auto bad_magic = good;
  bad_magic[0] = 'X';
  const struct {
    const char* name;
    std::vector<std::uint8_t> entry;
    // Bytes taken off the true entry size when starting. With 1, the header describes one byte
    // more than the caller says the entry has.
    std::uint64_t size_change;
  } cases[] = {
      {"no magic", bad_magic, 0},
      {"48 kHz stereo", make_entry({2, 48000, 50000, 0}, 7), 0},
      {"loop point at the end", make_entry({1, kRate, 50000, 50000}, 7), 0},
      {"data past the entry", good, 1},
  };
  // Each entry departs from a playable one in a single way. A loop point at frame 50000 of 50000
  // leaves no loop section to repeat.
  for (const auto& c : cases) {
    const Archive archive = write_archive("wady_stream_refused", c.entry);
    kit::KitAudio audio;
    WadyStream s;
    EXPECT_EQ(start_wady_stream(s, audio, archive.path, archive.offset, archive.size - c.size_change, false), -1)
        << c.name;
    EXPECT_FALSE(s.active);
    EXPECT_EQ(audio.stream, nullptr);
  }
  const Archive archive = write_archive("wady_stream_refused", good);
  kit::KitAudio audio;
  WadyStream s;
  EXPECT_EQ(start_wady_stream(s, audio, archive.path + ".gone", archive.offset, archive.size, false), -1);
  // The file ends 5000 bytes after the entry, so this offset lies one byte past its end.
  EXPECT_EQ(start_wady_stream(s, audio, archive.path, archive.offset + archive.size + 5001, archive.size, false), -1);
  EXPECT_EQ(start_wady_stream(s, audio, archive.path, archive.offset, 47, false), -1);
  // a refused start leaves the music that played before stopped
  ASSERT_EQ(start_wady_stream(s, audio, archive.path, archive.offset, archive.size, false), 0);
  // One byte late, the header no longer begins with its magic, so the start fails after a good one
  // on the same stream.
  EXPECT_EQ(start_wady_stream(s, audio, archive.path, archive.offset + 1, archive.size, false), -1);
  EXPECT_FALSE(s.active);
  EXPECT_EQ(audio.stream, nullptr);
}

}  // namespace
}  // namespace quor
