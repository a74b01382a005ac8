// The music channel: WADY entries of the music archive streamed through the
// kit's stream, or, in a game without the archive, loose Ogg files from the
// second music folder played as a looping kit sound.
#include <algorithm>
#include <cstdio>

#include "core/engine.h"
#include "kit/sjis.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"

namespace quor {
namespace {

// Starts, fades and stops one piece of music by number, with the wanted number kept in a system
// variable. play_music takes one of two paths: with a music archive, the number is looked up as an
// entry and handed to the WADY stream; without one, a loose file is loaded and its kit handle kept
// in Sound. The number is stored before either start routine runs, so it stays set when the start
// gives up. Fades are only set going here and advance elsewhere, frame by frame.
int& current_music(Engine& e) { return system_variable(e.vars, kCurrentMusic); }

bool music_off(const Engine& e) { return setting(e.vars, kSettingMusicOff) == 1; }

bool plays_once(const Engine& e) { return system_variable(e.vars, kMusicPlaysOnce) == 1; }

// Resetting the handle to -1 makes a second call harmless. Clearing the count keeps an old fade
// from stopping the next piece.
void stop_loose_music(Engine& e) {
  Sound& s = e.sound;
  if (s.music >= 0) kit::delete_sound(e.kit, s.music);
  s.music = -1;
  s.loose_fade_remaining = 0;
}

// "BGM%02d.OGG" in the second music folder, letter case aside.
std::string loose_music_path(Engine& e, int number) {
  if (e.archives.second_music_folder.empty()) return "";
  char name[32];
  // Two digits are a minimum, not a limit: 5 gives BGM05.OGG and 123 gives BGM123.OGG.
  std::snprintf(name, sizeof name, "BGM%02d.OGG", number);
  return resolve_in_folder(e.sound, e.archives.second_music_folder, name);
}

// Numbers 1-32 have a loop point in the configuration; any other number
// loops from its start.
int loop_point_ms(const Engine& e, int number) {
  const auto& table = e.config.music_loop_ms;
  if (number < 1 || number > static_cast<int>(table.size())) return 0;
  return table[static_cast<std::size_t>(number - 1)];
}

void start_archive_music(Engine& e, int number) {
  Sound& s = e.sound;
  kit::KitAudio& audio = kit_audio(e);
  // Stopping comes first, so music switched off or a missing entry leaves silence instead of the
  // previous piece.
  stop_wady_stream(s.stream, audio);
  if (music_off(e)) return;
  MusicEntry entry;
  // A number the game has no piece for is silent, and no error: noted only.
  if (!find_music_entry(e.archives, number, entry, e.kit.reporter)) {
    // Only an entry whose name is absent is noted as missing; one that is there but failed the
    // lookup gets no such note.
    if (find_archive_entry(e.archives.music, music_entry_name(number)) < 0)
      kit::note_missing(e.kit.reporter, "MUSIC " + music_entry_name(number) + kit::sjis(" がない"),
                          e.archives.music.present ? e.archives.music.path : "no music archive");
    return;
  }
  if (start_wady_stream(s.stream, audio, entry.path, entry.offset, entry.size, plays_once(e)) != 0) {
    kit::report(e.kit.reporter, "MUSIC " + music_entry_name(number) +
                                    ": not a WADY stream the player can hold; no music");
    return;
  }
  const bool silenced = !s.window_active || e.state.overlay == kOverlayPanic;
  set_wady_stream_volume(s.stream, audio, volume_setting(e, kSettingMasterVolume),
                         volume_setting(e, kSettingMusicVolume), silenced);
}

void start_loose_music(Engine& e, int number) {
  Sound& s = e.sound;
  stop_loose_music(e);
  if (music_off(e)) return;
  const std::string path = loose_music_path(e, number);
  if (path.empty()) {
    char name[32];
    std::snprintf(name, sizeof name, "BGM%02d.OGG", number);
    kit::note_missing(e.kit.reporter, "MUSIC " + std::string(name) + kit::sjis(" がない"),
                        e.archives.second_music_folder + " (qx_bgm.qrx, which takes music before it, is not there)");
    return;
  }
  const int handle = kit::load_sound(e.kit, path);
  if (handle < 0) return;
  s.music = handle;
  kit::set_sound_loop_point_ms(e.kit, handle, loop_point_ms(e, number));
  // Loop point and volume are set before playing starts, so the first samples already have the
  // right level.
  kit::set_sound_volume(e.kit, handle, channel_volume(e, volume_setting(e, kSettingMusicVolume)));
  kit::play_sound(e.kit, handle, true);
}

}  // namespace

void play_music(Engine& e, int number) {
  Sound& s = e.sound;
  // Zero is handled before the comparison below: after fade_out_music the current number is
  // already 0, and the end of a loose fade still calls here with 0 to delete the handle.
  if (number == 0) {
    if (e.archives.music_archive)
      stop_wady_stream(s.stream, kit_audio(e));
    else
      stop_loose_music(e);
    current_music(e) = 0;
    return;
  }
  if (number == current_music(e)) return;
  s.stream.fade_progress = 0;
  s.loose_fade_remaining = 0;
  current_music(e) = number;
  if (e.archives.music_archive)
    start_archive_music(e, number);
  else
    start_loose_music(e, number);
}

void fade_out_music(Engine& e, int step) {
  Sound& s = e.sound;
  current_music(e) = 0;
  step = std::max(step, 1);
  if (e.archives.music_archive) {
    fade_out_wady_stream(s.stream, step);
  } else if (s.music >= 0) {
    // With a step of 30 the count of 3000 reaches 0 after 100 frames. A step of 0 would never end,
    // hence the minimum of 1.
    s.loose_fade_remaining = kLooseFadeLength;
    s.loose_fade_step = step;
  }
}

void pause_music_stream(Engine& e) {
  if (e.archives.music_archive) pause_wady_stream(e.sound.stream, kit_audio(e));
}

void resume_music_stream(Engine& e) {
  if (e.archives.music_archive) resume_wady_stream(e.sound.stream, kit_audio(e));
}

}  // namespace quor
