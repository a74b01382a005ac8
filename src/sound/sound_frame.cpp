// Start-up of the sound channels and their work in every frame.
#include <algorithm>
#include <cstdio>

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
  if (device != SoundDevice::Open) return;
  const bool opened = kit::open_audio(e.kit) == 0;
  // No sound card and no sound server: the dummy driver keeps the sound
  // running unheard. Only a developer is told.
  if (e.options.debug && (!opened || kit_audio(e).driver == "dummy"))
    std::fprintf(stderr, "quor: no sound output was found (no sound card or sound server); the game plays silently\n");
}

void sound_frame(Engine& e) {
  follow_window_focus(e);
  advance_loose_fade(e);
  apply_sound_volumes(e);
  if (e.archives.music_archive)
    feed_wady_stream(e.sound.stream, kit_audio(e), system_variable(e.vars, kMusicPlaysOnce) == 1);
}

}  // namespace quor
