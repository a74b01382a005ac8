// Start-up of the sound channels and their work in every frame.
#include <algorithm>

#include "core/engine.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"

namespace quor {
namespace {

// On regaining focus the master volume climbs back from 0 one unit per
// millisecond (blocking), so the sound returns as a short fade instead of a
// jump; losing focus silences every channel at once.
void follow_window_focus(Engine& e) {
  Sound& s = e.sound;
  const bool active = kit::window_active(e.kit);
  if (active == s.window_active) return;
  s.window_active = active;
  if (!active) {
    apply_sound_volumes(e);
    return;
  }
  int& master = setting(e.vars, kSettingMasterVolume);
  const int stored = master;
  // A stored value out of range (saved settings are outside data) climbs
  // only as far as the top volume.
  for (int level = 0; level <= std::min(stored, 255); ++level) {
    master = level;
    sleep_one_ms();
    apply_sound_volumes(e);
  }
  master = stored;
}

// The loose-file music fade ends with the music stopped. A count that lands
// exactly on 0 ends it too: left at 0 it would read as "no fade" and bring
// the music back at full volume.
void advance_loose_fade(Engine& e) {
  Sound& s = e.sound;
  if (s.loose_fade_remaining <= 0) return;
  s.loose_fade_remaining -= s.loose_fade_step;
  if (s.loose_fade_remaining <= 0) {
    s.loose_fade_remaining = 0;
    play_music(e, 0);
  }
}

bool voice_playing(Engine& e) { return is_voice_playing(e); }
bool effect_playing(Engine& e) { return is_effect_playing(e); }
void replay_voice(Engine& e) { play_voice(e, std::string(e.sound.last_voice_name)); }
void stop_voice_and_effect(Engine& e) {
  stop_voice(e);
  stop_effect(e);
}

// The channels as services of the modules that cannot call this one: the
// script's wait command, the message text and window, and movies.
void offer_services(Engine& e) {
  e.script_hooks.voice_playing = voice_playing;
  e.script_hooks.effect_playing = effect_playing;
  TextServices& text = e.text_services;
  text.voice_playing = voice_playing;
  text.effect_playing = effect_playing;
  text.play_voice = play_voice;
  text.play_effect = play_effect;
  text.stop_voice = stop_voice;
  text.replay_voice = replay_voice;
  text.apply_sound_volumes = apply_sound_volumes;
  e.graphics_hooks.stop_voice_and_effect = stop_voice_and_effect;
}

}  // namespace

void init_sound(Engine& e, SoundDevice device) {
  Sound& s = e.sound;
  s.voice = s.effect = s.loop_effect = s.music = -1;
  s.loop_effect_name.clear();
  s.loose_fade_remaining = 0;
  bool first_start = true;
  for (int k = 0; k < 5; ++k) first_start = first_start && setting(e.vars, kSettingMasterVolume + k) == 0;
  if (first_start)
    for (int k = 0; k < 5; ++k) setting(e.vars, kSettingMasterVolume + k) = e.config.default_volumes[k];
  system_variable(e.vars, kCurrentMusic) = 0;
  s.window_active = kit::window_active(e.kit);
  // Without a device everything still runs: sounds load and "play" silently.
  if (device == SoundDevice::Open) kit::open_audio(e.kit);
  offer_services(e);
}

void sound_frame(Engine& e) {
  follow_window_focus(e);
  advance_loose_fade(e);
  apply_sound_volumes(e);
  if (e.archives.music_archive)
    feed_wady_stream(e.sound.stream, kit_audio(e), system_variable(e.vars, kMusicPlaysOnce) == 1);
}

}  // namespace quor
