// The voice, effect and looping-effect channels and the volumes of all four.
#include <algorithm>

#include "core/engine.h"
#include "kit/sjis.h"
#include "script/debug.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"

namespace quor {
namespace {

constexpr int kCharacterCount = 16;
constexpr int kFirstCharacterRegion = 32;  // settings-screen regions of the voice switches
constexpr int kLoopFadeSteps = 32;

// Sets the volume to 0, gives the mixer a moment to ramp down, and frees the
// sound; the channel is empty afterwards.
void release(Engine& e, int& handle) {
  if (handle < 0) return;
  kit::set_sound_volume(e.kit, handle, 0);
  sleep_one_ms();
  kit::delete_sound(e.kit, handle);
  handle = -1;
}

// Fades a looping effect out in 33 blocking steps from its un-ducked level
// and frees it; the channel is empty afterwards.
void fade_out_loop(Engine& e) {
  Sound& s = e.sound;
  s.loop_effect_name.clear();
  if (s.loop_effect < 0) return;
  const int full = channel_volume(e, volume_setting(e, kSettingLoopEffectVolume));
  for (int n = kLoopFadeSteps; n >= 0; --n) {
    kit::set_sound_volume(e.kit, s.loop_effect, n * full / kLoopFadeSteps);
    sleep_one_ms();
  }
  kit::delete_sound(e.kit, s.loop_effect);
  s.loop_effect = -1;
}

bool character_entry_in_use(const GameConfig& config, int k) {
  const Rect16& r = config.settings_regions[kFirstCharacterRegion + k];
  return !config.voices[k].name_fragment.empty() && r.x1 > 0 && r.y1 > 0 && r.x2 > 0 && r.y2 > 0;
}

// Where a voice or effect was looked for: NAME.ogg in the folders, the
// latest first, as the search goes.
std::string folders_looked_in(const std::array<std::string, 3>& folders, std::string_view name) {
  std::string where;
  for (int folder = 2; folder >= 0; --folder)
    if (!folders[folder].empty()) where += (where.empty() ? "" : ", ") + folders[folder];
  return kit::sjis_to_utf8(name) + ".ogg in " + (where.empty() ? std::string("no folder") : where);
}

struct OnceChannel {
  int Sound::*handle;
  int off_setting;
  int volume_setting;
  const char* report_prefix;  // "CV: " or "SE: "
  bool voice;                 // voices try the "X" variant and may skip folder 1
};

constexpr OnceChannel kVoiceChannel{&Sound::voice, kSettingVoiceOff, kSettingVoiceVolume, "CV: ", true};
constexpr OnceChannel kEffectChannel{&Sound::effect, kSettingEffectOff, kSettingEffectVolume, "SE: ", false};

// Plays a name once on the voice or effect channel.
void play_once(Engine& e, const OnceChannel& channel, std::string_view name) {
  if (is_voice_suppressed(e, name) || setting(e.vars, channel.off_setting) == 1) return;
  int& handle = e.sound.*channel.handle;
  release(e, handle);
  if (name.empty()) return;
  if (!sound_name_usable(name)) {
    report_script_error(e, channel.report_prefix, name, " は使えない名前");
    return;
  }
  const auto& folders = channel.voice ? e.archives.voice_folders : e.archives.effect_folders;
  const bool skip_folder1 = channel.voice && setting(e.vars, kSettingSecondVoiceFolderOff) == 1;
  int found = -1;
  if (channel.voice && system_variable(e.vars, kNamesChangedVariable) == 1)
    found = find_sound(e, folders, std::string(name) + "X", skip_folder1);
  if (found < 0) found = find_sound(e, folders, name, skip_folder1);
  if (found < 0) {
    report_missing_script_file(e, channel.report_prefix, name, " がない", folders_looked_in(folders, name));
    return;
  }
  handle = found;
  kit::set_sound_volume(e.kit, handle, channel_volume(e, volume_setting(e, channel.volume_setting)));
  kit::play_sound(e.kit, handle, false);
}

bool playing(Engine& e, int handle) { return handle >= 0 && kit::sound_playing(e.kit, handle) == 1; }

void set_volume(Engine& e, int handle, int channel_level) {
  if (handle >= 0) kit::set_sound_volume(e.kit, handle, channel_volume(e, channel_level));
}

}  // namespace

int channel_volume(const Engine& e, int volume) {
  if (!e.sound.window_active || e.state.overlay == kOverlayPanic) return 0;
  const int master = volume_setting(e, kSettingMasterVolume);
  const int index = std::min(master * std::clamp(volume, 0, 255) / 256 / 8, 31);
  return kVolumeCurve[index];
}

bool is_voice_suppressed(const Engine& e, std::string_view name) {
  for (int k = 0; k < kCharacterCount; ++k) {
    if (setting(e.vars, kSettingCharacterVoiceOff + k) != 1 || !character_entry_in_use(e.config, k)) continue;
    if (name.find(e.config.voices[k].name_fragment) != std::string_view::npos) return true;
  }
  return false;
}

void play_voice(Engine& e, std::string_view name) { play_once(e, kVoiceChannel, name); }
void play_effect(Engine& e, std::string_view name) { play_once(e, kEffectChannel, name); }
void stop_voice(Engine& e) { release(e, e.sound.voice); }
void stop_effect(Engine& e) { release(e, e.sound.effect); }
bool is_voice_playing(Engine& e) { return playing(e, e.sound.voice); }
bool is_effect_playing(Engine& e) { return playing(e, e.sound.effect); }

void play_loop_effect(Engine& e, std::string_view wanted) {
  // A copy: the name may be the channel's own (a loaded game restarts its
  // saved loop), which the fade-out empties.
  const std::string name(wanted);
  if (is_voice_suppressed(e, name) || setting(e.vars, kSettingLoopEffectOff) == 1) return;
  fade_out_loop(e);
  // An empty name stops the loop, as it stops the voice and effect channels.
  if (name.empty()) return;
  if (!sound_name_usable(name)) {
    report_script_error(e, "SE: ", name, " は使えない名前");
    return;
  }
  const int handle = find_sound(e, e.archives.effect_folders, name, false);
  if (handle < 0) {
    report_missing_script_file(e, "SE: ", name, " がない", folders_looked_in(e.archives.effect_folders, name));
    return;
  }
  Sound& s = e.sound;
  s.loop_effect = handle;
  s.loop_effect_name = name;
  kit::set_sound_volume(e.kit, handle, channel_volume(e, volume_setting(e, kSettingLoopEffectVolume)));
  kit::play_sound(e.kit, handle, true);
}

void stop_loop_effect(Engine& e) { fade_out_loop(e); }

void apply_sound_volumes(Engine& e) {
  Sound& s = e.sound;
  const int music = volume_setting(e, kSettingMusicVolume);
  if (e.archives.music_archive) {
    const bool silenced = !s.window_active || e.state.overlay == kOverlayPanic;
    set_wady_stream_volume(s.stream, kit_audio(e), volume_setting(e, kSettingMasterVolume), music, silenced);
  } else if (s.loose_fade_remaining > 0) {
    set_volume(e, s.music, music * s.loose_fade_remaining / kLooseFadeLength);
  } else {
    set_volume(e, s.music, music);
  }
  set_volume(e, s.voice, volume_setting(e, kSettingVoiceVolume));
  set_volume(e, s.effect, volume_setting(e, kSettingEffectVolume));
  const int loop = volume_setting(e, kSettingLoopEffectVolume);
  const int ducking = system_variable(e.vars, kLoopEffectDucking);
  if (ducking > 0 && is_voice_playing(e))
    set_volume(e, s.loop_effect, (10 - std::min(ducking, 10)) * loop / 10);
  else
    set_volume(e, s.loop_effect, loop);
}

}  // namespace quor
