#pragma once
// Sound channels: voices and effects are Ogg Vorbis files loose in numbered
// folders, played through the kit's sound handles; music streams WADY entries
// of the music archive, or, in a game without that archive, plays loose Ogg
// files from the second music folder.
//
// Everything runs on the main thread. Names are Shift_JIS, without folder and
// extension; a name that would leave its folder ("/" or "..") is refused and
// reported, and nothing plays.
#include <string>
#include <string_view>

#include "sound/sound_state.h"

namespace quor {

struct Engine;

// With `Open`, start-up opens the kit's audio device (SDL's dummy driver when
// there is no output; silence when not even that works). `None` leaves the
// device closed, so a test can run the mixer itself.
enum class SoundDevice { Open, None };

// Once at start-up, after the settings were read and before the archives are
// opened: empties the channels, takes the game's default volumes on a first
// start (all five volume settings 0), clears the current music, opens the
// device, and offers the channels to the script's waits, the message text
// and window (play, stop, replay the last voice, the volumes) and movies.
void init_sound(Engine&, SoundDevice = SoundDevice::Open);

// The kit volume (0-255) for a channel volume of 0-255: 0 while the window is
// inactive or the panic picture shows, else the volume curve at
// (master × volume / 256) / 8.
int channel_volume(const Engine&, int volume);

// True when a character whose voice is switched off has a name fragment that
// occurs in `name` (bytes); applies to voices and effects.
bool is_voice_suppressed(const Engine&, std::string_view name);

// Voice and effect channels. An empty name only stops the channel; a name the
// character filter silences, or a channel switched off, changes nothing. A
// name no folder holds is reported ("CV: name がない", "SE: name がない").
void play_voice(Engine&, std::string_view name);
void stop_voice(Engine&);
bool is_voice_playing(Engine&);
void play_effect(Engine&, std::string_view name);
void stop_effect(Engine&);
bool is_effect_playing(Engine&);

// The looping effect: a loop that plays is faded out over about 33 ms
// (blocking) before the new one starts or the channel empties.
void play_loop_effect(Engine&, std::string_view name);
void stop_loop_effect(Engine&);

// Music by number: 0 stops it, the number already wanted goes on untouched,
// another number starts from its beginning. The number is remembered even
// when the music is switched off or missing.
void play_music(Engine&, int number);
// Fades the music out by `step` per frame and stops it; the current music
// number becomes 0 at once, so the same number can start again.
void fade_out_music(Engine&, int step);
void pause_music_stream(Engine&);
void resume_music_stream(Engine&);

// Pushes the current volumes (settings, fades, ducking, window state) to
// every channel.
void apply_sound_volumes(Engine&);

// Once per frame: follows the window's focus, runs the loose-file music fade,
// applies the volumes and keeps the music stream fed.
void sound_frame(Engine&);

}  // namespace quor
