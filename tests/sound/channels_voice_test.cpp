// Voices, effects and the looping effect, checked on what the mixer plays.
#include <array>

#include "kit/files.h"
#include "sound/channels_rig.h"

namespace quor {
namespace {

using test::plays;
using test::reported;
using test::SoundRig;

// plays() fails a clip that does not loop when it ends inside the mixed block, so the looks taken
// at one voice or effect must together stay shorter than its fixture.
constexpr std::size_t kChunk = 2000;  // frames mixed per look

// Each case gets a fresh rig and puts different tones into the competing folders, so the samples
// mixed from frame 0 show which file the search picked.
TEST(SoundVoice, FolderOrderAndTheXVariant) {
  struct Case {
    const char* what;
    int names_changed;
    std::vector<std::array<const char*, 3>> files;  // folder, file, fixture
    const char* heard;
  };
  const Case cases[] = {
      {"folder 2 wins over folder 0", 0,
       {{"qx_cv", "V1.ogg", "TEST_LOW"}, {"qx_cv3", "V1.ogg", "TEST_HIGH"}}, "TEST_HIGH"},
      {"folder 1 wins over folder 0", 0,
       {{"qx_cv", "V1.ogg", "TEST_LOW"}, {"qx_cv2", "V1.ogg", "TEST_HIGH"}}, "TEST_HIGH"},
      {"with changed names the X variant in folder 0 wins over folder 2", 1,
       {{"qx_cv", "V1X.ogg", "TEST_HIGH"}, {"qx_cv3", "V1.ogg", "TEST_LOW"}}, "TEST_HIGH"},
      {"without changed names the X variant is not used", 0,
       {{"qx_cv", "V1X.ogg", "TEST_HIGH"}, {"qx_cv", "V1.ogg", "TEST_LOW"}}, "TEST_LOW"},
      {"changed names without an X variant play the plain voice", 1,
       {{"qx_cv", "V1.ogg", "TEST_LOW"}}, "TEST_LOW"},
      {"a file that does not decode is passed over", 0,
       {{"qx_cv", "V1.ogg", "TEST_LOW"}, {"qx_cv3", "V1.ogg", ""}}, "TEST_LOW"},
      {"letter case of the file name does not matter", 0, {{"qx_cv", "v1.OGG", "TEST_HIGH"}}, "TEST_HIGH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoundRig rig("sound_voice_order");
    for (const auto& [folder, file, fixture] : c.files) {
      // The undecodable case writes plain text instead of copying a fixture. The file is then
      // found in folder 2 but yields no sound, and the search has to move on to folder 0.
      if (*fixture)
        rig.put(folder, file, fixture);
      else
        ASSERT_TRUE(kit::write_file(rig.game / folder / file, "not an Ogg file"));
    }
    system_variable(rig.e.vars, kNamesChangedVariable) = c.names_changed;
    play_voice(rig.e, "V1");
    EXPECT_TRUE(is_voice_playing(rig.e));
    EXPECT_TRUE(plays(rig.mix(kChunk), c.heard, 0, 255));
    // No report is expected even where a broken file was passed over: falling back to another
    // folder is silent as long as some folder supplies the voice.
    EXPECT_TRUE(rig.reports().empty());
  }
}

TEST(SoundVoice, SettingFiftyNineSkipsVoiceFolderOneButNotEffects) {
  SoundRig rig("sound_voice_folder1");
  // The rig gives folder v the suffix v + 1 and leaves folder 0 without one, so qx_cv2 and qx_se2
  // are the voice and effect folders with index 1.
  rig.put("qx_cv2", "V1.ogg", "TEST_LOW");
  rig.put("qx_se2", "S1.ogg", "TEST_HIGH");
  setting(rig.e.vars, kSettingSecondVoiceFolderOff) = 1;

  play_voice(rig.e, "V1");
  EXPECT_FALSE(is_voice_playing(rig.e));
  EXPECT_TRUE(reported(rig.reports(), "CV: V1 がない"));
  play_effect(rig.e, "S1");
  EXPECT_TRUE(is_effect_playing(rig.e));
  EXPECT_TRUE(plays(rig.mix(kChunk), "TEST_HIGH", 0, 255));

  setting(rig.e.vars, kSettingSecondVoiceFolderOff) = 0;
  // The mixer adds the channels together while plays() compares the sum with a single fixture, so
  // the effect has to end before the voice can be checked.
  stop_effect(rig.e);
  play_voice(rig.e, "V1");
  EXPECT_TRUE(plays(rig.mix(kChunk), "TEST_LOW", 0, 255));
}

// Character 0 has the fragment "HA" and a settings button; character 1 has
// "MI" but no button, so it is not in use.
void set_up_characters(SoundRig& rig) {
  rig.e.config.voices[0].name_fragment = "HA";
  rig.e.config.settings_regions[32] = {10, 10, 40, 40};
  rig.e.config.voices[1].name_fragment = "MI";
  // Both characters are switched off here, so the missing button is the one thing that keeps names
  // with "MI" audible.
  setting(rig.e.vars, kSettingCharacterVoiceOff + 0) = 1;
  setting(rig.e.vars, kSettingCharacterVoiceOff + 1) = 1;
}

TEST(SoundVoice, SuppressedNamesLeaveThePlayingVoiceAndEmptyNamesStopIt) {
  SoundRig rig("sound_voice_suppressed");
  set_up_characters(rig);
  rig.put("qx_cv", "V_MI01.ogg", "TEST_LOW");
  rig.put("qx_cv", "V_HA01.ogg", "TEST_HIGH");
  rig.put("qx_se", "SE_HA.ogg", "TEST_HIGH");

  EXPECT_TRUE(is_voice_suppressed(rig.e, "V_HA01"));
  EXPECT_FALSE(is_voice_suppressed(rig.e, "V_MI01")) << "an entry without a button is not in use";

  play_voice(rig.e, "V_MI01");
  EXPECT_TRUE(plays(rig.mix(kChunk), "TEST_LOW", 0, 255));
  play_voice(rig.e, "V_HA01");
  // The expected position is kChunk, not 0: a suppressed name returns without stopping or
  // restarting the voice that is already playing.
  EXPECT_TRUE(plays(rig.mix(kChunk), "TEST_LOW", kChunk, 255)) << "the earlier voice goes on";
  play_effect(rig.e, "SE_HA");
  EXPECT_FALSE(is_effect_playing(rig.e)) << "the filter applies to effects too";

  // The empty name below would normally stop the voice. That it does not shows the voices-off
  // setting being honoured before the stop.
  setting(rig.e.vars, kSettingVoiceOff) = 1;
  play_voice(rig.e, "");
  EXPECT_TRUE(is_voice_playing(rig.e)) << "with voices off nothing changes";
  setting(rig.e.vars, kSettingVoiceOff) = 0;
  play_voice(rig.e, "");
  EXPECT_FALSE(is_voice_playing(rig.e));
  EXPECT_EQ(rig.e.sound.voice, -1);
  EXPECT_EQ(test::peak(rig.mix(kChunk)), 0.0f);
  // A suppressed name and an empty name are normal requests, unlike a missing file, so neither
  // leaves a report.
  EXPECT_TRUE(rig.reports().empty());
}

TEST(SoundVoice, NamesThatLeaveTheirFolderAreRefused) {
  SoundRig rig("sound_voice_escape");
  // The file exists one level above the voice and effect folders, where "../secret" would lead.
  // The silence below therefore comes from refusing the name, not from a missing file.
  rig.put(".", "secret.ogg", "TEST_LOW");  // beside the voice folders
  rig.put("qx_cv/sub", "x.ogg", "TEST_LOW");
  // This file lies inside its folder, yet it is refused as well: two dots in a row are enough,
  // even where they do not form a parent step.
  rig.put("qx_cv", "a..b.ogg", "TEST_LOW");
  for (const char* name : {"../secret", "sub/x", "a..b", "/etc/passwd"}) {
    SCOPED_TRACE(name);
    play_voice(rig.e, name);
    play_effect(rig.e, name);
    play_loop_effect(rig.e, name);
    // One look covers the three calls above, because a sound started on any of the channels would
    // raise the peak above zero.
    EXPECT_EQ(test::peak(rig.mix(kChunk)), 0.0f);
    const auto reports = rig.reports();
    EXPECT_TRUE(reported(reports, std::string("CV: ") + name));
    EXPECT_TRUE(reported(reports, std::string("SE: ") + name));
  }
}

TEST(SoundLoopEffect, LoopsReplacesAndStops) {
  SoundRig rig("sound_loop");
  rig.put("qx_se", "RAIN.ogg", "TEST_LOOP");
  rig.put("qx_se", "WIND.ogg", "TEST_HIGH");
  const std::size_t length = test::clip_frames("TEST_LOOP");

  play_loop_effect(rig.e, "RAIN");
  EXPECT_EQ(rig.e.sound.loop_effect_name, "RAIN");
  // Stops 500 frames before the end, so the next 2000 frames hold the last 500 of the clip and
  // then the first 1500 again.
  rig.mix(length - 500);
  EXPECT_TRUE(plays(rig.mix(kChunk), "TEST_LOOP", length - 500, 255, true)) << "wraps to its start";

  play_loop_effect(rig.e, "WIND");
  EXPECT_EQ(rig.e.sound.loop_effect_name, "WIND");
  const std::size_t wind = test::clip_frames("TEST_HIGH");
  // The extra 100 frames run past the end of the clip to show that the new loop wraps too. A
  // leftover of the old loop would be added to the samples and fail the comparison.
  EXPECT_TRUE(plays(rig.mix(wind + 100), "TEST_HIGH", 0, 255, true)) << "only the new loop sounds";

  // A loop that cannot be found still ends the old one: the channel and the
  // saved name are empty, not left pointing at a freed sound.
  play_loop_effect(rig.e, "NONE");
  EXPECT_EQ(rig.e.sound.loop_effect, -1);
  EXPECT_EQ(rig.e.sound.loop_effect_name, "");
  EXPECT_EQ(test::peak(rig.mix(kChunk)), 0.0f);
  EXPECT_TRUE(reported(rig.reports(), "SE: NONE がない"));

  // A loaded game restarts the loop it saved, by the channel's own name.
  rig.e.sound.loop_effect_name = "RAIN";
  play_loop_effect(rig.e, rig.e.sound.loop_effect_name);
  EXPECT_TRUE(plays(rig.mix(kChunk), "TEST_LOOP", 0, 255, true));
  // This time the loop is still playing, and ending a loop clears loop_effect_name, the same
  // string that is passed in. The name has to outlive that clearing, or the call would look for an
  // empty name.
  play_loop_effect(rig.e, rig.e.sound.loop_effect_name);
  EXPECT_EQ(rig.e.sound.loop_effect_name, "RAIN");
  EXPECT_TRUE(plays(rig.mix(kChunk), "TEST_LOOP", 0, 255, true)) << "replaced by itself: from the start";
  stop_loop_effect(rig.e);
  EXPECT_EQ(rig.e.sound.loop_effect, -1);
  EXPECT_EQ(rig.e.sound.loop_effect_name, "");
  EXPECT_EQ(test::peak(rig.mix(kChunk)), 0.0f);

  // The setting is tested on a channel that is already empty, so -1 shows that the new loop was
  // refused, not that a running one was stopped.
  setting(rig.e.vars, kSettingLoopEffectOff) = 1;
  play_loop_effect(rig.e, "RAIN");
  EXPECT_EQ(rig.e.sound.loop_effect, -1) << "loop effects switched off";
}

TEST(SoundLoopEffect, DuckingLowersTheLoopWhileAVoicePlays) {
  SoundRig rig("sound_ducking");
  rig.put("qx_se", "RAIN.ogg", "TEST_LOOP");
  rig.put("qx_cv", "V1.ogg", "TEST_QUIET");  // silent, so only the loop is heard
  // A value of 3 leaves 255 * 7 / 10 = 178 of the loop volume, and 10 leaves nothing.
  system_variable(rig.e.vars, kLoopEffectDucking) = 3;
  std::size_t position = 0;  // of the loop
  // Runs one sound frame so the engine passes on the new volume, discards the ramp, then compares
  // a chunk at the steady volume. The position has to count the discarded frames too, or the
  // comparison would be out of step. It may grow past the clip length because plays() wraps it.
  auto look = [&](int volume) {
    sound_frame(rig.e);
    rig.mix(300);  // the mixer ramps a volume change over up to 256 frames
    position += 300;
    auto result = plays(rig.mix(kChunk), "TEST_LOOP", position, volume, true);
    position += kChunk;
    return result;
  };

  play_loop_effect(rig.e, "RAIN");
  EXPECT_TRUE(look(255));
  play_voice(rig.e, "V1");
  // 7/10 of the loop volume: curve index (255 × 178 / 256) / 8 = 22.
  EXPECT_TRUE(look(50));
  // Part of the voice was already mixed by look(), so mixing its full length again is sure to run
  // past its end. The loop goes on meanwhile, which is why the position moves by the same amount.
  rig.mix(test::clip_frames("TEST_QUIET"));  // the voice ends
  position += test::clip_frames("TEST_QUIET");
  EXPECT_FALSE(is_voice_playing(rig.e));
  EXPECT_TRUE(look(255)) << "full volume on the first frame after the voice";

  system_variable(rig.e.vars, kLoopEffectDucking) = 10;
  // Ducking applies only while a voice plays, so this one voice has to last through both of the
  // looks that follow.
  play_voice(rig.e, "V1");
  EXPECT_TRUE(look(0));
  system_variable(rig.e.vars, kLoopEffectDucking) = 99;  // out of range: as 10
  EXPECT_TRUE(look(0));
}

TEST(SoundVolume, ChannelVolumeFollowsTheCurve) {
  struct Case {
    int master, channel, kit_volume;
  };
  // Master and channel are first limited to 0..255, then the curve index is master * channel / 256
  // / 8. For 200 x 100 that is 20000 / 256 = 78, and 78 / 8 = 9, which gives volume 9. Without the
  // limit, 300 x 999 would give index 146 in a curve of 32 steps.
  const Case cases[] = {
      {255, 255, 255}, {128, 128, 8}, {255, 0, 0},   {0, 255, 0},     {200, 100, 9},
      {255, 128, 20},  {64, 255, 7},  {300, 999, 255}, {-5, 255, 0},  {255, -40, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.master) + " x " + std::to_string(c.channel));
    SoundRig rig("sound_curve");
    rig.put("qx_cv", "V1.ogg", "TEST_LOW");
    setting(rig.e.vars, kSettingMasterVolume) = c.master;
    setting(rig.e.vars, kSettingVoiceVolume) = c.channel;
    EXPECT_EQ(channel_volume(rig.e, c.channel), c.kit_volume);
    play_voice(rig.e, "V1");
    // Compared from frame 0 without skipping a ramp: a new sound starts at its final volume at
    // once.
    EXPECT_TRUE(plays(rig.mix(kChunk), "TEST_LOW", 0, c.kit_volume));
  }
}

// Every channel volume at full master volume, against the 32-step curve
// written out here: the index is volume * 255 / 256 / 8.
TEST(SoundVolume, EveryStepOfTheCurve) {
  const int curve[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12,  14,  16,  18,  20,
                         23, 26, 30, 35, 40, 45, 50, 60, 70, 80, 90, 100, 120, 150, 200, 255};
  SoundRig rig("sound_curve_steps");
  setting(rig.e.vars, kSettingMasterVolume) = 255;
  // Integer division sets the edges of the steps: volume 8 gives 2040 / 256 = 7 and index 0, still
  // silent, while 9 gives 2295 / 256 = 8 and index 1. Volume 255 reaches 254 / 8 = 31, the last
  // entry.
  for (int volume = 0; volume <= 255; ++volume) {
    EXPECT_EQ(channel_volume(rig.e, volume), curve[volume * 255 / 256 / 8]) << "volume " << volume;
  }
}

TEST(SoundVolume, AnInactiveWindowOrThePanicPictureSilenceEveryChannel) {
  SoundRig rig("sound_focus");
  // Voice and effect do not loop, so they use the one-second fixture: the looks below mix 2000 + 2
  // * 4600 = 11200 frames, and these channels should still sound at the end.
  rig.put("qx_cv", "V1.ogg", "TEST_LOOP");
  rig.put("qx_se", "S1.ogg", "TEST_LOOP");
  rig.put("qx_se", "L1.ogg", "TEST_LOOP");
  rig.put("qx_ogm", "BGM01.OGG", "TEST_LOOP");
  setting(rig.e.vars, kSettingMasterVolume) = 200;
  play_voice(rig.e, "V1");
  play_effect(rig.e, "S1");
  play_loop_effect(rig.e, "L1");
  play_music(rig.e, 1);
  const float playing = test::peak(rig.mix(kChunk));
  EXPECT_GT(playing, 0.1f);

  // Each way is undone before the next one starts, so the panic picture is tested with the window
  // active again.
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way == 0 ? "window inactive" : "panic picture");
    if (way == 0) rig.kit.input.window_active = false;
    if (way == 1) rig.e.state.overlay = kOverlayPanic;
    sound_frame(rig.e);
    // Lets the mixer's volume ramp run out, since the tail of the ramp would still give a peak
    // above zero.
    rig.mix(300);
    EXPECT_EQ(test::peak(rig.mix(kChunk)), 0.0f);
    rig.kit.input.window_active = true;
    rig.e.state.overlay = kOverlayNone;
    sound_frame(rig.e);  // regaining focus climbs back to the stored master volume
    EXPECT_EQ(setting(rig.e.vars, kSettingMasterVolume), 200);
    rig.mix(300);
    // The tolerance is wide because this chunk covers a later part of the chord than the first
    // one, and its peak need not be the same.
    EXPECT_NEAR(test::peak(rig.mix(kChunk)), playing, 0.5f * playing);
  }

  // Multiplied by a channel volume of 255 this value does not fit a 32-bit int, so it has to be
  // limited before the curve index is computed.
  setting(rig.e.vars, kSettingMasterVolume) = 1 << 30;  // a damaged saved setting
  rig.kit.input.window_active = false;
  sound_frame(rig.e);
  rig.kit.input.window_active = true;
  sound_frame(rig.e);  // climbs to 255 at most, then keeps the stored value
  EXPECT_EQ(setting(rig.e.vars, kSettingMasterVolume), 1 << 30);
}

TEST(SoundVolume, InitSoundTakesTheGameDefaultsOnAFirstStartOnly) {
  SoundRig rig("sound_init");
  rig.e.config.default_volumes = {200, 150, 100, 50, 25};
  // Undoes the 255 that the rig stored. Five volumes of 0 are what init_sound takes for a first
  // start.
  for (int k = 90; k <= 94; ++k) setting(rig.e.vars, k) = 0;
  system_variable(rig.e.vars, kCurrentMusic) = 12;
  init_sound(rig.e, SoundDevice::None);
  EXPECT_EQ(setting(rig.e.vars, 90), 200);
  EXPECT_EQ(setting(rig.e.vars, 94), 25);
  EXPECT_EQ(system_variable(rig.e.vars, kCurrentMusic), 0);

  // Two volumes are 0 now but the other three are not, so init_sound must treat the settings as
  // stored by the player and leave the defaults alone.
  setting(rig.e.vars, 92) = 0;
  setting(rig.e.vars, 90) = 0;
  init_sound(rig.e, SoundDevice::None);
  EXPECT_EQ(setting(rig.e.vars, 90), 0) << "a stored volume of 0 stays when another is not 0";
  EXPECT_EQ(setting(rig.e.vars, 91), 150);
}

}  // namespace
}  // namespace quor
