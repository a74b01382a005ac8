#pragma once
// The script's sound commands: CV, SE, SELOOP, SEOFF, MUSIC and XFADE.
namespace quor {

struct CommandTable;

void register_sound_commands(CommandTable&);

}  // namespace quor
