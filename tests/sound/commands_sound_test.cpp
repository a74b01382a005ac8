// The script's sound commands run by the interpreter, and the channels as
// the message text and window reach them, checked on what the mixer plays.
#include "core/quick_actions.h"
#include "sound/channels_rig.h"
#include "text/window.h"

namespace quor {
namespace {

using test::plays;
using test::SoundRig;

// Adds a script runner to the sound rig, with a different fixture behind each name, so the mixed
// samples tell whether the voice, the effect or the loop is heard.
struct CommandRig : SoundRig {
  explicit CommandRig(const std::string& name) : SoundRig(name) {
    put("qx_cv", "V1.ogg", "TEST_LOW");
    put("qx_se", "S1.ogg", "TEST_HIGH");
    put("qx_se", "L1.ogg", "TEST_LOOP");
  }

  // Compiles `utf8_source` and runs its first `records` records; returns the
  // step results.
  std::vector<int> run(std::string_view utf8_source, int records) {
    std::vector<int> results;
    // Each call reuses the script name MAIN and starts again at its first record, while sounds,
    // settings and state carry over. A later run can therefore act on what an earlier one started.
    add_script("MAIN", utf8_source);
    EXPECT_EQ(change_script(e, "MAIN", false), 0);
    for (int k = 0; k < records; ++k) results.push_back(interpreter_step(e));
    return results;
  }
};

TEST(SoundCommands, VoiceCommandPlaysAndNotesTheName) {
  struct Case {
    int skip, play_state;
    bool heard;
    const char* backlog_voice;
  };
  // Skip mode mutes the voice but still notes it for the page. Play state 0 does the opposite: the
  // voice is heard and page_voice stays empty. The last voice name is noted in each case.
  const Case cases[] = {{0, 1, true, "V1"}, {1, 1, false, "V1"}, {0, 0, true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE("skip " + std::to_string(c.skip) + ", play state " + std::to_string(c.play_state));
    CommandRig rig("commands_cv");
    rig.e.state.skip_mode = c.skip;
    system_variable(rig.e.vars, kPlayStateVariable) = c.play_state;
    rig.run("@CV V1\n", 1);
    EXPECT_EQ(rig.e.sound.last_voice_name, "V1");
    EXPECT_EQ(rig.e.sound.page_voice, c.backlog_voice);
    if (c.heard)
      EXPECT_TRUE(plays(rig.mix(2000), "TEST_LOW", 0, 255));
    else
      EXPECT_EQ(test::peak(rig.mix(2000)), 0.0f);
  }
}

TEST(SoundCommands, EffectLoopAndCrossFadeCommands) {
  CommandRig rig("commands_se");
  rig.e.state.skip_mode = 1;  // effects play in skip mode too
  const std::vector<int> continued(3, kStepContinue);
  // The cross-fade command takes its argument without complaint and lets the script go on, leaving
  // the effect before it and the loop after it untouched.
  EXPECT_EQ(rig.run("@SE S1\n@XFADE whatever\n@SELOOP L1\n", 3), continued);
  EXPECT_TRUE(is_effect_playing(rig.e));
  EXPECT_EQ(rig.e.sound.loop_effect_name, "L1");
  EXPECT_EQ(rig.run("@SEOFF\n@SE S1\n", 2), std::vector<int>(2, kStepContinue));
  EXPECT_EQ(rig.e.sound.loop_effect, -1);
  EXPECT_EQ(rig.e.sound.loop_effect_name, "");
  // An exact match from frame 0 shows two things: the effect was started anew, and the loop no
  // longer adds to the mix.
  EXPECT_TRUE(plays(rig.mix(2000), "TEST_HIGH", 0, 255));
}

TEST(SoundCommands, MusicCommandPlaysFadesAndStops) {
  CommandRig rig("commands_music");
  rig.put("qx_ogm", "BGM03.OGG", "TEST_LOOP");
  EXPECT_EQ(rig.run("@MUSIC 3\n", 1), std::vector<int>{kStepContinue});
  EXPECT_EQ(system_variable(rig.e.vars, kCurrentMusic), 3);
  EXPECT_TRUE(plays(rig.mix(1000), "TEST_LOOP", 0, 255, true));
  // A negative number fades out, and its size becomes the fade step. The current music number
  // drops to 0 at once, although the channel is still sounding.
  rig.run("@MUSIC -1000\n", 1);
  EXPECT_EQ(system_variable(rig.e.vars, kCurrentMusic), 0);
  EXPECT_EQ(rig.e.sound.loose_fade_step, 1000);
  // At a step of 1000, three sound frames are enough to finish the fade and empty the music
  // channel.
  for (int k = 0; k < 3; ++k) sound_frame(rig.e);
  EXPECT_EQ(rig.e.sound.music, -1);
  // Unlike the fade, number 0 empties the channel within the command itself, so no sound frame is
  // run before the check.
  rig.run("@MUSIC 3\n@MUSIC 0\n", 2);
  EXPECT_EQ(rig.e.sound.music, -1);
  EXPECT_EQ(test::peak(rig.mix(1000)), 0.0f);
}

TEST(SoundCommands, ScriptWaitsFollowTheChannels) {
  CommandRig rig("commands_until");
  rig.run("@CV V1\n@UNTIL CV\n", 2);
  EXPECT_EQ(rig.e.state.text_wait, kWaitVoice);
  // The extra frame matters: the voice counts as playing until the mixer asks for a sample beyond
  // its last one.
  rig.mix(test::clip_frames("TEST_LOW") + 1);  // the mixer finds the end
  EXPECT_FALSE(is_voice_playing(rig.e));
  // Cleared by hand, so that the value checked below can only come from the second command.
  rig.e.state.text_wait = kWaitNone;
  rig.run("@UNTIL CV\n", 1);
  EXPECT_EQ(rig.e.state.text_wait, kWaitNone) << "no voice: no wait";
}

// With a name the command looks at that channel alone. Without one it waits for voice and effect
// together as soon as either is playing.
TEST(SoundCommands, UntilWaitsOnlyForWhatPlays) {
  struct Case {
    const char* source;
    bool voice, effect;
    int wait;
  } cases[] = {
      {"@UNTIL CV\n", false, true, kWaitNone},  // no voice: on in the next frame
      {"@UNTIL CV\n", true, false, kWaitVoice},
      {"@UNTIL SE\n", true, false, kWaitNone},
      {"@UNTIL SE\n", false, true, kWaitEffect},
      {"@UNTIL\n", false, false, kWaitNone},
      {"@UNTIL\n", false, true, kWaitVoiceAndEffect},
      {"@UNTIL\n", true, false, kWaitVoiceAndEffect},
  };
  for (const auto& c : cases) {
    CommandRig rig("commands_until_table");
    if (c.voice) play_voice(rig.e, "V1");
    if (c.effect) play_effect(rig.e, "S1");
    // The command yields even when there is nothing to wait for, so the step result cannot tell
    // the cases apart; text_wait does.
    EXPECT_EQ(rig.run(c.source, 1), std::vector<int>{kStepYield}) << c.source;
    EXPECT_EQ(rig.e.state.text_wait, c.wait) << c.source << " voice " << c.voice << " effect " << c.effect;
  }
}

TEST(SoundCommands, TheReplayButtonPlaysTheLastScriptVoice) {
  CommandRig rig("commands_replay");
  rig.put("qx_cv", "V2.ogg", "TEST_HIGH");
  rig.run("@CV V1\n", 1);
  // Starting a voice directly does not change the last script voice, so the button must bring back
  // V1, from its start and in place of V2.
  play_voice(rig.e, "V2");  // a voice of the message text
  EXPECT_TRUE(plays(rig.mix(2000), "TEST_HIGH", 0, 255));
  run_quick_action(rig.e, kActionReplayVoice);
  EXPECT_TRUE(plays(rig.mix(2000), "TEST_LOW", 0, 255));
}

}  // namespace
}  // namespace quor
