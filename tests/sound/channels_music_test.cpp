// The music channel in both modes, checked on what the mixer plays: WADY
// entries of a music archive, and loose Ogg files when there is none.
#include <cmath>

#include "sound/channels_rig.h"

namespace quor {
namespace {

using test::plays;
using test::reported;
using test::SoundRig;
using test::tone_stream;

constexpr std::size_t kFrame = 735;  // mixer frames in one 60 Hz frame

struct Stream {
  std::vector<std::int16_t> samples;  // mono, decoded from start to end
  std::size_t loop_frame = 0;
};

Stream reference(const std::vector<std::uint8_t>& entry) {
  Stream s;
  WadyHeader h;
  EXPECT_EQ(decode_wady_stream(entry, h, s.samples), 0);
  s.loop_frame = wady_loop_frame(h);
  return s;
}

// `mixed` holds frames `from`... of a mono stream (on both sides) at `gain`,
// wrapping to its loop frame. The stream's second pass starts from the loop
// predictors, which the encoder stored as the first pass had them, so the
// first pass's samples serve for every pass.
::testing::AssertionResult streams(const std::vector<float>& mixed, const Stream& s, std::size_t from,
                                   float gain) {
  const std::size_t length = s.samples.size();
  std::size_t position = from;
  for (std::size_t i = 0; i < mixed.size() / 2; ++i, ++position) {
    if (position >= length) position = s.loop_frame + (position - length) % (length - s.loop_frame);
    const float want = s.samples[position] * (gain / 32768.0f);
    for (std::size_t c = 0; c < 2; ++c)
      if (std::abs(mixed[2 * i + c] - want) > 2e-5f)
        return ::testing::AssertionFailure() << "frame " << i << " (stream frame " << position << ") is "
                                             << mixed[2 * i + c] << ", want " << want;
  }
  return ::testing::AssertionSuccess();
}

float full_gain() { return gain_from_level(-2); }  // both volumes 255: 2 hundredths of a dB down

struct ArchiveRig : SoundRig {
  std::map<int, Stream> references;

  ArchiveRig(const std::string& name, const std::map<int, std::vector<std::uint8_t>>& entries) : SoundRig(name) {
    for (const auto& [number, bytes] : entries)
      if (bytes.size() > 4 && std::equal(bytes.begin(), bytes.begin() + 4, "WADY")) references[number] = reference(bytes);
    test::put_music_archive(e, game, entries);
  }

  // One engine frame: the sound's frame work, then a frame's worth of mixing.
  std::vector<float> frame() {
    sound_frame(e);
    return mix(kFrame);
  }
};

int current_music(const SoundRig& rig) { return system_variable(rig.e.vars, kCurrentMusic); }

TEST(SoundMusicArchive, TheSameNumberGoesOnUntilAFadeLetsItStartAgain) {
  ArchiveRig rig("music_same", {{1, tone_stream(440, 1.5, 0)}});
  const Stream& m1 = rig.references[1];
  play_music(rig.e, 1);
  EXPECT_EQ(current_music(rig), 1);
  EXPECT_TRUE(streams(rig.mix(1000), m1, 0, full_gain()));
  play_music(rig.e, 1);
  EXPECT_TRUE(streams(rig.mix(1000), m1, 1000, full_gain())) << "not restarted";

  fade_out_music(rig.e, 10);
  EXPECT_EQ(current_music(rig), 0);
  play_music(rig.e, 1);
  EXPECT_EQ(current_music(rig), 1);
  EXPECT_TRUE(streams(rig.mix(1000), m1, 0, full_gain())) << "started again at once, at full volume";
  EXPECT_TRUE(streams(rig.frame(), m1, 1000, full_gain()));
}

TEST(SoundMusicArchive, ANewNumberDuringAFadePlaysOnAtFullVolume) {
  ArchiveRig rig("music_new_in_fade", {{1, tone_stream(440, 1.5, 0)}, {2, tone_stream(660, 1.2, 20000)}});
  // At lower volumes the fade is deep enough to see: from -27 dB to -54 dB.
  setting(rig.e.vars, kSettingMusicVolume) = 128;
  const float unfaded = gain_from_level(-2700);
  play_music(rig.e, 1);
  rig.frame();
  fade_out_music(rig.e, 10);  // would stop after 100 frames
  for (int k = 0; k < 50; ++k) rig.frame();
  EXPECT_LT(test::peak(rig.frame()), 0.5f * unfaded * 9000 / 32768);
  play_music(rig.e, 2);
  std::size_t position = 0;
  for (int k = 0; k < 150; ++k) {
    sound_frame(rig.e);
    if (k == 0) rig.mix(300), position += 300;  // the gain ramps back up
    const std::vector<float> out = rig.mix(kFrame);
    if (k == 0 || k == 149) {
      EXPECT_TRUE(streams(out, rig.references[2], position, unfaded)) << "frame " << k;
    }
    position += kFrame;
  }
  EXPECT_TRUE(rig.e.sound.stream.active);
  EXPECT_EQ(current_music(rig), 2);
}

TEST(SoundMusicArchive, AFadeLowersTheLevelAndStopsAfterItsSteps) {
  ArchiveRig rig("music_fade", {{1, tone_stream(440, 1.5, 0)}});
  setting(rig.e.vars, kSettingMusicVolume) = 128;  // attenuation 5420 - 255 × 128 / 12 = 2700
  play_music(rig.e, 1);
  std::size_t position = 0;
  rig.frame();
  position += kFrame;
  fade_out_music(rig.e, 100);
  sound_frame(rig.e);  // the level of progress 100: -2700 - 270
  rig.mix(300);
  EXPECT_TRUE(streams(rig.mix(400), rig.references[1], position + 300, gain_from_level(-2970)));
  for (int k = 2; k <= 9; ++k) rig.frame();
  EXPECT_TRUE(rig.e.sound.stream.active) << "after 9 frames";
  rig.frame();
  EXPECT_FALSE(rig.e.sound.stream.active) << "stopped by the 10th frame";
  EXPECT_EQ(test::peak(rig.mix(kFrame)), 0.0f);
}

TEST(SoundMusicArchive, MissingOffAndUnplayableMusicKeepsItsNumber) {
  std::vector<std::uint8_t> broken(4000, 0x40);
  ArchiveRig rig("music_missing", {{1, tone_stream(440, 1.0, 0)},
                                   {3, broken},
                                   {4, tone_stream(440, 0.2, 0, 96000, 2)}});
  setting(rig.e.vars, kSettingMusicOff) = 1;
  play_music(rig.e, 1);
  EXPECT_EQ(current_music(rig), 1);
  EXPECT_EQ(test::peak(rig.frame()), 0.0f);
  // The settings screen switches music on: stop, then the wanted number again.
  setting(rig.e.vars, kSettingMusicOff) = 0;
  play_music(rig.e, 0);
  play_music(rig.e, 1);
  EXPECT_TRUE(streams(rig.mix(1000), rig.references[1], 0, full_gain()));

  play_music(rig.e, 9);
  EXPECT_EQ(current_music(rig), 9);
  EXPECT_EQ(test::peak(rig.frame()), 0.0f);
  EXPECT_TRUE(rig.reports().empty()) << "a missing number is silent";

  for (int number : {3, 4}) {
    play_music(rig.e, number);
    EXPECT_EQ(current_music(rig), number);
    EXPECT_EQ(test::peak(rig.frame()), 0.0f);
    EXPECT_TRUE(reported(rig.reports(), "MUSIC " + music_entry_name(number))) << number;
  }
}

TEST(SoundMusicArchive, MusicThatPlaysOnceFallsSilentAtItsWrap) {
  ArchiveRig rig("music_once", {{5, tone_stream(440, 0.5, 0)}});
  system_variable(rig.e.vars, kMusicPlaysOnce) = 1;
  play_music(rig.e, 5);
  const std::size_t length = rig.references[5].samples.size();
  EXPECT_TRUE(streams(rig.mix(length), rig.references[5], 0, full_gain()));
  EXPECT_EQ(test::peak(rig.mix(5000)), 0.0f);
}

TEST(SoundMusicArchive, PauseHoldsThePlaceAndFocusOrPanicSilence) {
  ArchiveRig rig("music_pause", {{1, tone_stream(440, 1.5, 0)}});
  play_music(rig.e, 1);
  rig.mix(1000);
  pause_music_stream(rig.e);
  EXPECT_EQ(test::peak(rig.mix(1000)), 0.0f);
  resume_music_stream(rig.e);
  EXPECT_TRUE(streams(rig.mix(1000), rig.references[1], 1000, full_gain()));

  for (int way = 0; way < 2; ++way) {
    if (way == 0) rig.kit.input.window_active = false;
    if (way == 1) rig.e.state.overlay = kOverlayPanic;
    rig.frame();
    EXPECT_LT(test::peak(rig.frame()), 1e-4f) << "at the stream's minimum level";
    rig.kit.input.window_active = true;
    rig.e.state.overlay = kOverlayNone;
    rig.frame();
    EXPECT_GT(test::peak(rig.frame()), 0.2f);
  }
}

// ---------------------------------------------------------------------------
// Loose-file mode: no music archive.

TEST(SoundMusicLoose, LoopsBackToTheLoopTablePoint) {
  struct Case {
    int number;
    const char* file;
    int table_ms;
    std::size_t loop_frame;
  };
  const Case cases[] = {
      {1, "BGM01.OGG", 250, 11025},  // 250 ms at the mixer's rate
      {2, "bgm02.ogg", 5000, 0},     // past the end: the whole sound loops
      {40, "BGM40.OGG", 0, 0},       // beyond the table: from its start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    SoundRig rig("music_loose_loop");
    rig.put("qx_ogm", c.file, "TEST_LOOP");
    if (c.number <= 32) rig.e.config.music_loop_ms[static_cast<std::size_t>(c.number - 1)] = c.table_ms;
    setting(rig.e.vars, kSettingMusicVolume) = 128;  // curve index (255 × 128 / 256) / 8 = 15
    play_music(rig.e, c.number);
    EXPECT_EQ(current_music(rig), c.number);
    const std::size_t length = test::clip_frames("TEST_LOOP");
    rig.mix(length - 1000);
    EXPECT_TRUE(plays(rig.mix(3000), "TEST_LOOP", length - 1000, 20, true, c.loop_frame));
  }
}

TEST(SoundMusicLoose, AFadeStepsTheVolumeDownAndStopsTheMusic) {
  struct Case {
    int step;
    int frames_to_stop;
  };
  // A count that lands exactly on 0 stops the music as well.
  const Case cases[] = {{1000, 3}, {7, 429}, {3000, 1}, {5000, 1}, {10, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    SoundRig rig("music_loose_fade");
    rig.put("qx_ogm", "BGM01.OGG", "TEST_LOOP");
    play_music(rig.e, 1);
    fade_out_music(rig.e, c.step);
    EXPECT_EQ(current_music(rig), 0);
    for (int k = 1; k < c.frames_to_stop; ++k) sound_frame(rig.e);
    EXPECT_GE(rig.e.sound.music, 0);
    sound_frame(rig.e);
    EXPECT_EQ(rig.e.sound.music, -1);
    EXPECT_EQ(rig.e.sound.loose_fade_remaining, 0);
    for (int k = 0; k < 10; ++k) sound_frame(rig.e);
    EXPECT_EQ(test::peak(rig.mix(2000)), 0.0f);
  }

  SoundRig rig("music_loose_fade_level");
  rig.put("qx_ogm", "BGM01.OGG", "TEST_LOOP");
  play_music(rig.e, 1);
  fade_out_music(rig.e, 1000);
  sound_frame(rig.e);  // 2000 of 3000 left: volume 170, curve index 21
  rig.mix(300);
  EXPECT_TRUE(plays(rig.mix(1000), "TEST_LOOP", 300, 45, true));
}

TEST(SoundMusicLoose, ANewNumberDuringAFadePlaysOnAtFullVolume) {
  SoundRig rig("music_loose_new_in_fade");
  rig.put("qx_ogm", "BGM01.OGG", "TEST_LOOP");
  rig.put("qx_ogm", "BGM02.OGG", "TEST_HIGH");
  play_music(rig.e, 1);
  fade_out_music(rig.e, 10);
  for (int k = 0; k < 5; ++k) sound_frame(rig.e);
  play_music(rig.e, 2);
  for (int k = 0; k < 400; ++k) sound_frame(rig.e);
  EXPECT_EQ(current_music(rig), 2);
  EXPECT_TRUE(plays(rig.mix(2000), "TEST_HIGH", 0, 255, true));
}

TEST(SoundMusicLoose, MusicOffOrAMissingFileKeepTheNumber) {
  SoundRig rig("music_loose_off");
  rig.put("qx_ogm", "BGM01.OGG", "TEST_LOOP");
  setting(rig.e.vars, kSettingMusicOff) = 1;
  play_music(rig.e, 1);
  EXPECT_EQ(current_music(rig), 1);
  EXPECT_EQ(rig.e.sound.music, -1);
  setting(rig.e.vars, kSettingMusicOff) = 0;
  play_music(rig.e, 7);
  EXPECT_EQ(current_music(rig), 7);
  EXPECT_EQ(test::peak(rig.mix(1000)), 0.0f);
  EXPECT_TRUE(rig.reports().empty());
  play_music(rig.e, 0);
  EXPECT_EQ(current_music(rig), 0);
}

}  // namespace
}  // namespace quor
