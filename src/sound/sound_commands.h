#pragma once
// The script's sound commands: CV, SE, SELOOP, SEOFF, MUSIC, XFADE and the
// wait for a voice or effect, UNTIL.
namespace quor {

struct Engine;

// Registers the sound commands.
void start_sound(Engine&);

}  // namespace quor
