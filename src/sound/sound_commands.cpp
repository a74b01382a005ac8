// Script commands of the sound channels.
#include "sound/sound_commands.h"

#include <string>

#include "core/engine.h"
#include "script/compiled.h"
#include "sound/sound.h"

namespace quor {
namespace {

constexpr std::uint8_t kUntilVoice = 1, kUntilEffect = 2;

bool skipping(const Engine& e) { return e.state.skip_mode != 0; }

int voice_command(Engine& e, const CommandRecord& record) {
  const std::string name(record.text(e, 0));
  if (!skipping(e)) play_voice(e, name);
  e.sound.last_voice_name = name;
  // The voice of the page being typed goes to the backlog with the page.
  if (system_variable(e.vars, kPlayStateVariable) != 0) e.sound.page_voice = name;
  return kStepContinue;
}

int effect_command(Engine& e, const CommandRecord& record) {
  play_effect(e, std::string(record.text(e, 0)));
  return kStepContinue;
}

int loop_effect_command(Engine& e, const CommandRecord& record) {
  play_loop_effect(e, std::string(record.text(e, 0)));
  return kStepContinue;
}

int loop_effect_off_command(Engine& e, const CommandRecord&) {
  stop_loop_effect(e);
  return kStepContinue;
}

// The compiler keeps the name; at run time the command has no effect.
int cross_fade_command(Engine&, const CommandRecord&) { return kStepContinue; }

int music_command(Engine& e, const CommandRecord& record) {
  const int number = record.number(0);
  if (number >= 0)
    play_music(e, number);
  else
    fade_out_music(e, -number);
  return kStepContinue;
}

// UNTIL: the story waits for the voice (1), the effect (2) or both (other
// values), when they play.
int until_command(Engine& e, const CommandRecord& record) {
  EngineState& s = e.state;
  switch (record.number(0)) {
    case kUntilVoice:
      if (is_voice_playing(e)) s.text_wait = kWaitVoice;
      break;
    case kUntilEffect:
      if (is_effect_playing(e)) s.text_wait = kWaitEffect;
      break;
    default:
      if (is_voice_playing(e) || is_effect_playing(e)) s.text_wait = kWaitVoiceAndEffect;
      break;
  }
  return kStepYield;
}

}  // namespace

void start_sound(Engine& e) {
  CommandTable& table = e.commands;
  set_handler(table, RecordKind::cv, voice_command);
  set_handler(table, RecordKind::se, effect_command);
  set_handler(table, RecordKind::se_loop, loop_effect_command);
  set_handler(table, RecordKind::se_off, loop_effect_off_command);
  set_handler(table, RecordKind::xfade, cross_fade_command);
  set_handler(table, RecordKind::music, music_command);
  set_handler(table, RecordKind::until, until_command);
}

}  // namespace quor
