// Script commands of the sound channels.
#include "sound/sound_commands.h"

#include <string>

#include "core/engine.h"
#include "sound/sound.h"

namespace quor {
namespace {

// Command kinds of the compiled records.
constexpr std::uint8_t kKindVoice = 20, kKindEffect = 21, kKindLoopEffect = 22, kKindLoopEffectOff = 23,
                       kKindCrossFade = 24, kKindMusic = 25;

bool skipping(const Engine& e) { return e.state.skip_mode != 0; }

int voice_command(Engine& e, const CommandRecord& record) {
  const std::string name(record.text(e, 0));
  if (!skipping(e)) play_voice(e, name);
  e.sound.last_voice_name = name;
  // The voice of the page being typed goes to the backlog with the page.
  if (system_variable(e.vars, kPlayStateVariable) != 0) e.typing.backlog_voice = name;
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

}  // namespace

void register_sound_commands(CommandTable& table) {
  table.handlers[kKindVoice] = voice_command;
  table.handlers[kKindEffect] = effect_command;
  table.handlers[kKindLoopEffect] = loop_effect_command;
  table.handlers[kKindLoopEffectOff] = loop_effect_off_command;
  table.handlers[kKindCrossFade] = cross_fade_command;
  table.handlers[kKindMusic] = music_command;
}

}  // namespace quor
