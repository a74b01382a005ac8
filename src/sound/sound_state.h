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
  std::string page_voice;        // the voice of the page being typed; the page end takes it to the backlog

  bool window_active = true;  // last seen state of the kit's window
  int loose_fade_remaining = 0;  // 0 no fade, else counts down from kLooseFadeLength
  int loose_fade_step = 0;

  WadyStream stream;  // archive-mode music
  // Names in the sound folders by letter-case-free form, each listed on the
  // first lookup that its exact name misses; by folder path.
  std::map<std::string, kit::FolderListing> folder_listings;
};

}  // namespace quor
