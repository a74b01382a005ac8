// The mixer, checked on the sample values it produces, without a device.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "kit/audio.h"

namespace quor::kit {
namespace {

// Feeds small made-up clips and streams to the mixer and compares the floats it returns with
// values worked out by hand. A KitAudio carries handles, volumes and play positions from one mix
// to the next, so the order of calls is part of what is checked. Sound tests load a clip, set it
// up, play it and mix; stream tests open the ring, write frames and mix. Output is interleaved
// stereo: frame i is at out[2 * i] on the left and out[2 * i + 1] on the right. Playback moves on
// by the frames mixed, not by a clock.
Pcm constant(int frames, std::int16_t left, std::int16_t right) {
  Pcm pcm{kMixRate, 2, {}};
  for (int i = 0; i < frames; ++i) {
    pcm.samples.push_back(left);
    pcm.samples.push_back(right);
  }
  return pcm;
}

// Frame i holds the value i on the left and -i on the right.
Pcm ramp(int frames) {
  Pcm pcm{kMixRate, 2, {}};
  for (int i = 0; i < frames; ++i) {
    pcm.samples.push_back(static_cast<std::int16_t>(i));
    pcm.samples.push_back(static_cast<std::int16_t>(-i));
  }
  return pcm;
}

std::vector<float> mix(KitAudio& audio, int frames) {
  // The fill of 99 lies far outside the clipped range, so a frame that the mixer skips or adds to,
  // instead of overwriting, shows up in the comparisons.
  std::vector<float> out(static_cast<std::size_t>(frames) * 2, 99.0f);
  mix_audio(audio, out.data(), frames);
  return out;
}

float as_float(int sample) { return static_cast<float>(sample) / 32768.0f; }

TEST(AudioMixer, VolumeIsALinearGainOnTheSound) {
  // The gain is volume / 255, so 51 gives 0.2. Volumes outside 0 to 255 are accepted and clamped:
  // 300 acts as 255 and -5 as 0.
  const struct {
    int volume;
    float gain;
  } cases[] = {{255, 1.0f}, {51, 0.2f}, {0, 0.0f}, {300, 1.0f}, {-5, 0.0f}};
  for (const auto& c : cases) {
    KitAudio audio;
    const int h = load_sound_pcm(audio, constant(64, 16384, -8192));
    ASSERT_GE(h, 0);
    // Set before playing, so the gain holds from the first frame; a change during play would ramp
    // and spoil the exact comparison.
    ASSERT_EQ(set_sound_volume(audio, h, c.volume), 0);
    ASSERT_EQ(play_sound(audio, h, false), 0);
    const auto out = mix(audio, 32);
    for (int i = 0; i < 32; ++i) {
      EXPECT_FLOAT_EQ(out[2 * i], 0.5f * c.gain) << c.volume;
      EXPECT_FLOAT_EQ(out[2 * i + 1], -0.25f * c.gain) << c.volume;
    }
  }
}

// Three mono samples must last three frames. Read as left and right pairs, they would put 100 and
// 200 into frame 0.
TEST(AudioMixer, MonoSoundsPlayOnBothSides) {
  KitAudio audio;
  Pcm mono{kMixRate, 1, {100, 200, 300}};
  const int h = load_sound_pcm(audio, mono);
  play_sound(audio, h, false);
  const auto out = mix(audio, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(out[2 * i], as_float(100 * (i + 1)));
    EXPECT_FLOAT_EQ(out[2 * i + 1], as_float(100 * (i + 1)));
  }
}

// The position carries over between mixes: the first takes frames 0 to 59, so the second starts at
// 60 and reaches the last frame, 99, at index 39. The 20 frames after it must be written as zeros.
TEST(AudioMixer, ASoundPlaysOnceThenFallsSilentAndRestartsFromTheStart) {
  KitAudio audio;
  const int h = load_sound_pcm(audio, ramp(100));
  EXPECT_EQ(sound_playing(audio, h), 0);
  play_sound(audio, h, false);
  EXPECT_EQ(sound_playing(audio, h), 1);
  auto out = mix(audio, 60);
  EXPECT_FLOAT_EQ(out[2 * 59], as_float(59));
  out = mix(audio, 60);
  EXPECT_FLOAT_EQ(out[2 * 39], as_float(99));  // the last frame
  for (int i = 40; i < 60; ++i) EXPECT_EQ(out[2 * i], 0.0f) << i;
  EXPECT_EQ(sound_playing(audio, h), 0);

  play_sound(audio, h, false);
  out = mix(audio, 2);
  EXPECT_FLOAT_EQ(out[0], as_float(0));
  EXPECT_FLOAT_EQ(out[2], as_float(1));
  // playing again while it plays goes back to the start too
  play_sound(audio, h, false);
  // Two frames were already taken, so without the rewind this would read frame 2.
  out = mix(audio, 1);
  EXPECT_FLOAT_EQ(out[0], as_float(0));
}

TEST(AudioMixer, ALoopingSoundGoesOnFromItsLoopPoint) {
  KitAudio audio;
  const int h = load_sound_pcm(audio, ramp(1000));
  ASSERT_EQ(set_sound_loop_point_ms(audio, h, 10), 0);  // frame 441
  play_sound(audio, h, true);
  // One full pass of 1000 frames, one pass from the loop point (1000 - 441 = 559), and 10 frames
  // of the next pass, so the jump back is seen twice.
  const auto out = mix(audio, 1000 + 559 + 10);
  for (int i = 0; i < 1000; ++i) ASSERT_FLOAT_EQ(out[2 * i], as_float(i)) << i;
  for (int i = 0; i < 559; ++i) ASSERT_FLOAT_EQ(out[2 * (1000 + i)], as_float(441 + i)) << i;
  for (int i = 0; i < 10; ++i) ASSERT_FLOAT_EQ(out[2 * (1559 + i)], as_float(441 + i)) << i;
  EXPECT_FLOAT_EQ(out[2 * 1000 + 1], as_float(-441));
  EXPECT_EQ(sound_playing(audio, h), 1);
}

TEST(AudioMixer, ALoopPointPastTheEndLoopsTheWholeSound) {
  KitAudio audio;
  const int h = load_sound_pcm(audio, ramp(100));  // about 2.3 ms
  // 5 ms is about 220 frames, more than the clip's 100. Looping from frame 0 instead, output frame
  // 101 is source frame 1.
  set_sound_loop_point_ms(audio, h, 5);
  play_sound(audio, h, true);
  const auto out = mix(audio, 102);
  EXPECT_FLOAT_EQ(out[2 * 101], as_float(1));
}

TEST(AudioMixer, HandlesAreSummedAndTheSumIsClipped) {
  KitAudio audio;
  const int a = load_sound_pcm(audio, constant(8, 8192, 24576));
  const int b = load_sound_pcm(audio, constant(8, 4096, 24576));
  const int c = load_sound_pcm(audio, constant(8, -30000, -30000));
  ASSERT_NE(a, b);
  play_sound(audio, a, false);
  play_sound(audio, b, false);
  auto out = mix(audio, 4);
  EXPECT_FLOAT_EQ(out[0], 0.375f);  // 0.25 + 0.125
  EXPECT_FLOAT_EQ(out[1], 1.0f);    // 0.75 + 0.75, clipped
  play_sound(audio, c, false);
  // Both sounds still have four frames left. Playing them again after the volume change starts
  // them at gain 0 rather than partway down a ramp, so the output is exactly the third sound
  // alone.
  set_sound_volume(audio, a, 0);
  set_sound_volume(audio, b, 0);
  play_sound(audio, a, false);
  play_sound(audio, b, false);
  out = mix(audio, 4);
  EXPECT_FLOAT_EQ(out[0], as_float(-30000));
  // Two sounds at -30000 sum to about -1.83, which checks the lower clip limit; the muted pair
  // adds nothing.
  play_sound(audio, c, false);
  const int d = load_sound_pcm(audio, constant(8, -30000, -30000));
  play_sound(audio, d, false);
  out = mix(audio, 1);
  EXPECT_FLOAT_EQ(out[0], -1.0f);
}

TEST(AudioMixer, AVolumeChangeWhilePlayingRampsInsteadOfJumping) {
  KitAudio audio;
  // Only 310 of the 4000 frames are mixed, so the silence at the end comes from the ramp and not
  // from the clip running out.
  const int h = load_sound_pcm(audio, constant(4000, 16384, 16384));
  play_sound(audio, h, false);
  // The sound must have produced frames before the volume changes, or the new gain could apply at
  // once.
  mix(audio, 10);
  set_sound_volume(audio, h, 0);
  const auto out = mix(audio, 300);
  EXPECT_GT(out[0], 0.49f);  // one small step down, not silence at once
  EXPECT_LT(out[0], 0.5f);
  for (int i = 1; i < 300; ++i) EXPECT_LE(out[2 * i], out[2 * (i - 1)]) << i;
  EXPECT_EQ(out[2 * 299], 0.0f);  // silent within about 6 ms
}

TEST(AudioMixer, StoppedAndDeletedHandlesAreSilentAndRefused) {
  KitAudio audio;
  const int h = load_sound_pcm(audio, constant(100, 1000, 1000));
  // Stays loaded while the first handle is deleted, to show that freeing one slot leaves its
  // neighbour usable.
  const int other = load_sound_pcm(audio, constant(100, 2000, 2000));
  play_sound(audio, h, true);
  ASSERT_EQ(stop_sound(audio, h), 0);
  EXPECT_EQ(sound_playing(audio, h), 0);
  EXPECT_EQ(mix(audio, 4)[0], 0.0f);

  play_sound(audio, h, true);
  ASSERT_EQ(delete_sound(audio, h), 0);
  EXPECT_EQ(mix(audio, 4)[0], 0.0f);
  // A freed handle, a negative one and one past the end are treated alike. Asking whether they
  // play gives 0, not the -1 of the other calls.
  for (int handle : {h, -1, 99}) {
    EXPECT_EQ(play_sound(audio, handle, false), -1) << handle;
    EXPECT_EQ(stop_sound(audio, handle), -1);
    EXPECT_EQ(sound_playing(audio, handle), 0);
    EXPECT_EQ(set_sound_volume(audio, handle, 10), -1);
    EXPECT_EQ(set_sound_loop_point_ms(audio, handle, 10), -1);
    EXPECT_EQ(delete_sound(audio, handle), -1);
  }
  // the freed handle is used again, with fresh state
  const int again = load_sound_pcm(audio, constant(100, 3000, 3000));
  EXPECT_EQ(again, h);
  EXPECT_EQ(sound_playing(audio, again), 0);
  play_sound(audio, again, false);
  play_sound(audio, other, false);
  // 3000 from the reused slot plus 2000 from the untouched one.
  EXPECT_FLOAT_EQ(mix(audio, 1)[0], as_float(5000));
}

TEST(AudioMixer, SoundsAtOtherRatesAreResampledToTheMixerRate) {
  for (int rate : {22050, 48000, 11025}) {
    KitAudio audio;
    Pcm tone{rate, 1, {}};  // one second of 441 Hz
    for (int i = 0; i < rate; ++i)
      tone.samples.push_back(static_cast<std::int16_t>(10000 * std::sin(2 * M_PI * 441 * i / rate)));
    const int h = load_sound_pcm(audio, tone);
    // One second at any source rate must become exactly one second of mixer frames; the resampling
    // is done at load, so the stored clip already has that length.
    ASSERT_EQ(audio.sounds[static_cast<std::size_t>(h)].clip->frames(), std::size_t{kMixRate});
    play_sound(audio, h, false);
    const auto out = mix(audio, kMixRate + 100);
    // 441 periods, 882 sign changes, the same level, then silence
    int crossings = 0;
    double power = 0;
    for (int i = 1; i < kMixRate; ++i) {
      // Adds 1 when two neighbouring left samples differ in sign; zero counts as positive. Two
      // crossings per period give 882 for 441 periods.
      crossings += (out[2 * i - 2] < 0) != (out[2 * i] < 0);
      power += out[2 * i] * out[2 * i];
    }
    EXPECT_NEAR(crossings, 882, 2) << rate;
    // The RMS of a sine is its peak over the square root of 2, here about 0.216, so a level loss
    // of more than about 1.4 % fails.
    EXPECT_NEAR(std::sqrt(power / kMixRate), 10000 / 32768.0 / std::sqrt(2.0), 0.003) << rate;
    EXPECT_EQ(out[2 * (kMixRate + 50)], 0.0f);
    EXPECT_EQ(sound_playing(audio, h), 0);
  }
}

TEST(AudioMixer, UpsamplingLeavesNoMirrorImageOfATone) {
  // 5 kHz at 22050 Hz: a poor filter leaves its image at 17.05 kHz
  Pcm in{22050, 1, {}};
  for (int i = 0; i < 22050; ++i)
    in.samples.push_back(static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 5000 * i / 22050.0)));
  Pcm out;
  ASSERT_EQ(resample_pcm(in, kMixRate, out), 0);
  ASSERT_EQ(out.samples.size(), std::size_t{kMixRate});
  // fit the 5 kHz tone by least squares and look at what is left
  const auto s = [](int i) { return std::sin(2 * M_PI * 5000 * i / kMixRate); };
  const auto c = [](int i) { return std::cos(2 * M_PI * 5000 * i / kMixRate); };
  double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
  // Leaves out 1000 frames at the start and 1100 at the end, where a filter reaches past the
  // signal and the tone need not be steady.
  for (int i = 1000; i < 43000; ++i) {
    ss += s(i) * s(i), sc += s(i) * c(i), cc += c(i) * c(i);
    xs += out.samples[i] * s(i), xc += out.samples[i] * c(i);
  }
  // Solves the two normal equations for x = a * sin + b * cos. Fitting both parts makes the
  // amplitude, hypot(a, b), independent of any phase shift from the filter.
  const double det = ss * cc - sc * sc;
  const double a = (xs * cc - xc * sc) / det, b = (xc * ss - xs * sc) / det;
  EXPECT_NEAR(std::hypot(a, b), 8000, 40);
  double residue = 0;
  for (int i = 1000; i < 43000; ++i) {
    const double r = out.samples[i] - a * s(i) - b * c(i);
    residue += r * r;
  }
  // The limit is about 18.9 sample units RMS. Whatever is not the 5 kHz tone counts, so an image,
  // noise or rounding all use up the same allowance.
  EXPECT_LT(std::sqrt(residue / 42000), 8000 / std::sqrt(2.0) / 300);  // 50 dB down

  // A rate of 999 and a channel count of 3 are refused.
  EXPECT_EQ(resample_pcm(Pcm{999, 1, {1}}, kMixRate, out), -1);
  EXPECT_EQ(resample_pcm(Pcm{8000, 3, {1, 2, 3}}, kMixRate, out), -1);
}

// ---------------------------------------------------------------------------
// The stream.

std::vector<std::int16_t> counting(int frames, int channels, int start = 0) {
  // The first channel counts up and the second is its negative: counting(2, 2, 5) gives 5, -5, 6,
  // -6.
  std::vector<std::int16_t> v;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) v.push_back(static_cast<std::int16_t>((start + i) * (c ? -1 : 1)));
  return v;
}

TEST(AudioStream, FramesAtTheMixerRatePassThroughUnchanged) {
  KitAudio audio;
  ASSERT_EQ(stream_open(audio, kMixRate, 2), 0);
  // The ring holds four seconds. Space and writes are counted in frames, so 300 stereo frames, 600
  // samples, take up 300.
  EXPECT_EQ(stream_free_space(audio), 4 * kMixRate);
  EXPECT_EQ(stream_write(audio, counting(300, 2)), 300);
  EXPECT_EQ(stream_free_space(audio), 4 * kMixRate - 300);
  const auto out = mix(audio, 200);
  for (int i = 0; i < 200; ++i) {
    ASSERT_FLOAT_EQ(out[2 * i], as_float(i)) << i;
    ASSERT_FLOAT_EQ(out[2 * i + 1], as_float(-i)) << i;
  }
  EXPECT_EQ(stream_played_frames(audio), 200);
  EXPECT_EQ(stream_free_space(audio), 4 * kMixRate - 100);
}

TEST(AudioStream, ADryRingIsSilentAndGoesOnWhereItStopped) {
  KitAudio audio;
  stream_open(audio, kMixRate, 1);
  // Counts from 1, so that no written frame can be mistaken for silence.
  stream_write(audio, counting(10, 1, 1));
  auto out = mix(audio, 20);
  EXPECT_FLOAT_EQ(out[2 * 9], as_float(10));
  EXPECT_FLOAT_EQ(out[2 * 9 + 1], as_float(10));  // mono on both sides
  for (int i = 10; i < 20; ++i) EXPECT_EQ(out[2 * i], 0.0f);
  // Silence from a dry ring is not counted as played. The position waits at 10, and the next write
  // is heard from its first frame.
  EXPECT_EQ(stream_played_frames(audio), 10);
  stream_write(audio, counting(5, 1, 11));
  out = mix(audio, 5);
  EXPECT_FLOAT_EQ(out[0], as_float(11));
  EXPECT_FLOAT_EQ(out[8], as_float(15));
}

// A smooth test signal, so reads between frames have a known value.
double wave(std::uint64_t frame) { return std::round(20000 * std::sin(frame * 0.001)); }

std::vector<std::int16_t> wave_frames(std::uint64_t from, int count) {
  std::vector<std::int16_t> v;
  for (std::uint64_t k = from; k < from + static_cast<std::uint64_t>(count); ++k) {
    v.push_back(static_cast<std::int16_t>(wave(k)));
    v.push_back(static_cast<std::int16_t>(-wave(k)));
  }
  return v;
}

TEST(AudioStream, TheRingWrapsAndRefusesWhatDoesNotFit) {
  KitAudio audio;
  stream_open(audio, 8000, 2);  // holds 32000 frames
  EXPECT_EQ(stream_write(audio, wave_frames(0, 30000)), 30000);
  // 100000 * 8000 / 44100 is 18140.6. The count gives whole frames, but the fraction is kept, and
  // the reads below go on from it.
  mix(audio, 100000);
  EXPECT_EQ(stream_played_frames(audio), 100000 * 8000 / kMixRate);  // 18140
  EXPECT_EQ(stream_write(audio, wave_frames(30000, 4000)), 4000);  // across the ring's end
  // 34000 frames written less 18140 played leaves 15860 held, so 16140 of the 40000 fit. The write
  // takes that many and returns the count.
  EXPECT_EQ(stream_write(audio, wave_frames(34000, 40000)), 32000 - (34000 - 18140));
  EXPECT_EQ(stream_free_space(audio), 0);
  // Ends near source frame 34467, short of the 50140 written, so the ring does not run dry while
  // the reads cross its end at 32000.
  const auto out = mix(audio, 90000);
  for (std::int64_t i = 0; i < 90000; ++i) {
    // every mixer frame moves 8000/44100 of a source frame; reads fall between frames
    const std::int64_t position = (100000 + i) * 8000;
    const std::uint64_t k = static_cast<std::uint64_t>(position / kMixRate);
    const double t = static_cast<double>(position % kMixRate) / kMixRate;
    const double expected = wave(k) + (wave(k + 1) - wave(k)) * t;
    ASSERT_NEAR(out[2 * i] * 32768.0, expected, 0.05) << i;
    ASSERT_NEAR(out[2 * i + 1] * 32768.0, -expected, 0.05) << i;
  }
  EXPECT_EQ(stream_played_frames(audio), 190000 * 8000 / kMixRate);
}

TEST(AudioStream, SlowerStreamsAreInterpolated) {
  KitAudio audio;
  stream_open(audio, 22050, 1);
  stream_write(audio, std::vector<std::int16_t>{0, 1000, 2000, 1000, -3000});
  const auto out = mix(audio, 10);
  // Each mixer frame moves half a source frame, so every second value is the mean of its
  // neighbours, such as 500 between 0 and 1000.
  const float expected[] = {0, 500, 1000, 1500, 2000, 1500, 1000, -1000, -3000};
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(out[2 * i] * 32768.0f, expected[i]) << i;
  EXPECT_EQ(out[2 * 9], 0.0f);  // between the last frame and one not yet written
  // The read stops at 4.5, as frame 5 is not there to blend with, so four frames count as played
  // and not five.
  EXPECT_EQ(stream_played_frames(audio), 4);
}

TEST(AudioStream, PauseGainAndClose) {
  KitAudio audio;
  stream_open(audio, kMixRate, 1);
  stream_write(audio, std::vector<std::int16_t>(1000, 16384));
  stream_pause(audio);
  EXPECT_EQ(mix(audio, 50)[0], 0.0f);
  // A pause holds the position as well as the sound, so resuming starts with the first frame.
  EXPECT_EQ(stream_played_frames(audio), 0);
  stream_resume(audio);
  EXPECT_FLOAT_EQ(mix(audio, 50)[0], 0.5f);
  stream_set_gain(audio, 0.25f);
  // With the 50 frames before it this uses 350 of the 1000 written, so the final level is the
  // gain's: 0.5 * 0.25 = 0.125.
  const auto out = mix(audio, 300);
  EXPECT_GT(out[0], 0.125f);  // ramping down, not a jump
  EXPECT_FLOAT_EQ(out[2 * 299], 0.125f);
  stream_close(audio);
  EXPECT_EQ(mix(audio, 5)[0], 0.0f);
  // After closing, writes and queries give 0 rather than an error, and the count of played frames
  // is gone.
  EXPECT_EQ(stream_write(audio, std::vector<std::int16_t>(10, 1)), 0);
  EXPECT_EQ(stream_free_space(audio), 0);
  EXPECT_EQ(stream_played_frames(audio), 0);
}

TEST(AudioStream, AGainSetBeforeTheFirstFrameIsTheGainItStartsAt) {
  KitAudio audio;
  stream_open(audio, kMixRate, 1);
  stream_set_gain(audio, 0.25f);
  stream_write(audio, std::vector<std::int16_t>(100, 16384));
  const auto out = mix(audio, 100);
  EXPECT_FLOAT_EQ(out[0], 0.125f);  // no ramp down from full volume
  EXPECT_FLOAT_EQ(out[2 * 99], 0.125f);
}

TEST(AudioStream, MixesWithSoundsAndRefusesBadFormats) {
  KitAudio audio;
  // Each pair has one bad field: a rate just below 8000 or just above 192000, or a channel count
  // other than 1 or 2.
  for (auto [rate, channels] : {std::pair{7999, 2}, {192001, 1}, {44100, 0}, {44100, 3}})
    EXPECT_EQ(stream_open(audio, rate, channels), -1) << rate << " " << channels;
  EXPECT_EQ(audio.stream, nullptr);
  stream_open(audio, kMixRate, 2);
  // Twenty samples are ten stereo frames at 0.125 on both sides. The sound adds 0.25 on the left
  // and -0.25 on the right.
  stream_write(audio, std::vector<std::int16_t>(20, 4096));
  const int h = load_sound_pcm(audio, constant(10, 8192, -8192));
  play_sound(audio, h, false);
  const auto out = mix(audio, 1);
  EXPECT_FLOAT_EQ(out[0], 0.375f);
  EXPECT_FLOAT_EQ(out[1], -0.125f);
}

}  // namespace
}  // namespace quor::kit
