#pragma once
// The engine's four sound channels: music, voice, sound effect and looping
// sound effect. Each holds at most one sound; starting a sound on a channel
// replaces what it held. Operations are in sound/sound.h.
#include <map>
#include <string>

#include "kit/files.h"
#include "sound/wady_stream.h"

namespace quor {

// Kit volumes (0-255) by curve index 0-31: the channel volumes of the
// settings map onto these, so that the quiet end of a slider still has steps.
inline constexpr int kVolumeCurve[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,   9,   10,  12,  14,  16,  18,  20,
                                         23, 26, 30, 35, 40, 45, 50, 60, 70, 80, 90, 100, 120, 150, 200, 255};

// Settings fields (G bank) the channels read.
constexpr int kSettingVoiceFolder1Off = 59;  // 1: voices skip voice folder 1
constexpr int kSettingVoiceOnClick = 63;     // 1: a click that advances the text leaves the voice on
constexpr int kSettingCharacterVoiceOff = 70;  // 70-85: voice off for character 0-15
constexpr int kSettingMasterVolume = 90;
constexpr int kSettingMusicVolume = 91;
constexpr int kSettingVoiceVolume = 92;
constexpr int kSettingEffectVolume = 93;
constexpr int kSettingLoopEffectVolume = 94;
constexpr int kSettingMusicOff = 95;
constexpr int kSettingVoiceOff = 96;
constexpr int kSettingEffectOff = 97;
constexpr int kSettingLoopEffectOff = 98;

// System variables the channels read or keep.
constexpr int kLoopEffectDucking = 53002;  // 0 off; 1-10 lowers the loop by tenths while a voice plays
constexpr int kNamesChangedVariable = 53006;
constexpr int kMusicPlaysOnce = 53017;     // 1: music falls silent at its first wrap (staff roll)
constexpr int kCurrentMusic = 53808;       // the music that should play, 0 none; saved with the game

// A loose-file music fade counts this down to 0 by its step per frame.
constexpr int kLooseFadeLength = 3000;

struct Sound {
  // Kit sound handles, -1 when the channel is empty.
  int voice = -1;
  int effect = -1;
  int loop_effect = -1;
  int music = -1;  // loose-file music only; archive music plays through `stream`

  std::string loop_effect_name;  // Shift_JIS, "" when no loop plays; saved with the game
  std::string last_voice_name;   // the last voice a script started; replayed by the window's button

  bool window_active = true;  // last seen state of the kit's window
  int loose_fade_remaining = 0;  // 0 no fade, else counts down from kLooseFadeLength
  int loose_fade_step = 0;

  WadyStream stream;  // archive-mode music
  // Names in the sound folders by letter-case-free form, each listed on the
  // first lookup that its exact name misses; by folder path.
  std::map<std::string, kit::FolderListing> folder_listings;
};

}  // namespace quor
