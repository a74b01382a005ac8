// The script's sound commands run by the interpreter, and the channels as
// the message text and window reach them, checked on what the mixer plays.
#include "script/commands.h"
#include "script/compiler.h"
#include "script/interpreter.h"
#include "sound/channels_rig.h"
#include "sound/sound_commands.h"
#include "text/text_state.h"

namespace quor {
namespace {

using test::plays;
using test::SoundRig;

struct CommandRig : SoundRig {
  std::vector<std::uint8_t> script;

  explicit CommandRig(const std::string& name) : SoundRig(name) {
    register_script_commands(e.commands);
    register_sound_commands(e.commands);
    create_script_slots(e);
    e.interpreter.loader = [this](std::string_view, std::vector<std::uint8_t>& bytes, int& base) {
      bytes = script;
      base = -1;
      return true;
    };
    e.state.scene_mode = kSceneStory;
    put("qx_cv", "V1.ogg", "TEST_LOW");
    put("qx_se", "S1.ogg", "TEST_HIGH");
    put("qx_se", "L1.ogg", "TEST_LOOP");
  }

  // Compiles `utf8_source` and runs its first `records` records; returns the
  // step results.
  std::vector<int> run(std::string_view utf8_source, int records) {
    std::vector<int> results;
    CompileResult result = compile_script(kit::sjis(utf8_source), {});
    EXPECT_TRUE(result.errors.empty());
    script = result.bytes;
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
  const Case cases[] = {{0, 1, true, "V1"}, {1, 1, false, "V1"}, {0, 0, true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE("skip " + std::to_string(c.skip) + ", play state " + std::to_string(c.play_state));
    CommandRig rig("commands_cv");
    rig.e.state.skip_mode = c.skip;
    system_variable(rig.e.vars, kPlayStateVariable) = c.play_state;
    rig.run("@CV V1\n", 1);
    EXPECT_EQ(rig.e.sound.last_voice_name, "V1");
    EXPECT_EQ(rig.e.typing.backlog_voice, c.backlog_voice);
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
  EXPECT_EQ(rig.run("@SE S1\n@XFADE whatever\n@SELOOP L1\n", 3), continued);
  EXPECT_TRUE(is_effect_playing(rig.e));
  EXPECT_EQ(rig.e.sound.loop_effect_name, "L1");
  EXPECT_EQ(rig.run("@SEOFF\n@SE S1\n", 2), std::vector<int>(2, kStepContinue));
  EXPECT_EQ(rig.e.sound.loop_effect, -1);
  EXPECT_EQ(rig.e.sound.loop_effect_name, "");
  EXPECT_TRUE(plays(rig.mix(2000), "TEST_HIGH", 0, 255));
}

TEST(SoundCommands, MusicCommandPlaysFadesAndStops) {
  CommandRig rig("commands_music");
  rig.put("qx_ogm", "BGM03.OGG", "TEST_LOOP");
  EXPECT_EQ(rig.run("@MUSIC 3\n", 1), std::vector<int>{kStepContinue});
  EXPECT_EQ(system_variable(rig.e.vars, kCurrentMusic), 3);
  EXPECT_TRUE(plays(rig.mix(1000), "TEST_LOOP", 0, 255, true));
  rig.run("@MUSIC -1000\n", 1);
  EXPECT_EQ(system_variable(rig.e.vars, kCurrentMusic), 0);
  EXPECT_EQ(rig.e.sound.loose_fade_step, 1000);
  for (int k = 0; k < 3; ++k) sound_frame(rig.e);
  EXPECT_EQ(rig.e.sound.music, -1);
  rig.run("@MUSIC 3\n@MUSIC 0\n", 2);
  EXPECT_EQ(rig.e.sound.music, -1);
  EXPECT_EQ(test::peak(rig.mix(1000)), 0.0f);
}

TEST(SoundCommands, ScriptWaitsFollowTheChannels) {
  CommandRig rig("commands_until");
  rig.run("@CV V1\n@UNTIL CV\n", 2);
  EXPECT_EQ(rig.e.state.text_wait, kWaitVoice);
  rig.mix(test::clip_frames("TEST_LOW") + 1);  // the mixer finds the end
  EXPECT_FALSE(is_voice_playing(rig.e));
  rig.e.state.text_wait = kWaitNone;
  rig.run("@UNTIL CV\n", 1);
  EXPECT_EQ(rig.e.state.text_wait, kWaitNone) << "no voice: no wait";
}

TEST(SoundCommands, TheMessageWindowReplaysTheLastScriptVoice) {
  CommandRig rig("commands_replay");
  rig.put("qx_cv", "V2.ogg", "TEST_HIGH");
  const TextServices& text = rig.e.text_services;
  rig.run("@CV V1\n", 1);
  text.play_voice(rig.e, "V2");  // a voice of the message text
  text.play_effect(rig.e, "S1");
  EXPECT_TRUE(text.voice_playing(rig.e));
  EXPECT_TRUE(text.effect_playing(rig.e));
  rig.e.graphics_hooks.stop_voice_and_effect(rig.e);  // a movie starts
  EXPECT_EQ(test::peak(rig.mix(1000)), 0.0f);
  text.replay_voice(rig.e);
  EXPECT_TRUE(plays(rig.mix(2000), "TEST_LOW", 0, 255));
  text.stop_voice(rig.e);  // a click that advances the text
  EXPECT_FALSE(text.voice_playing(rig.e));
  EXPECT_EQ(test::peak(rig.mix(1000)), 0.0f);
}

}  // namespace
}  // namespace quor
