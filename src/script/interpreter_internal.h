#pragma once
// Pieces the interpreter and its command handlers share.
#include <string_view>

#include "script/commands.h"
#include "script/interpreter_state.h"

namespace quor {

struct Engine;

// The record at `offset` of `slot`, or false when it does not lie whole
// inside the code (or its length is 0).
bool fetch_record(const ScriptSlot& slot, int offset, CommandRecord& out);

// Code offset of a label (any letter case), or -1.
int find_slot_label(const ScriptSlot& slot, std::string_view name);

// Reports a fault the script cannot go on from and stops it (scene mode 0).
// Returns kStepYield, for handlers to return.
int stop_script(Engine&, std::string_view message_utf8);
int report_bad_record(Engine&, int offset);

// Raises the block depth; false (the script stopped) when no depth is left.
bool enter_block(Engine&);

void register_flow_commands(CommandTable&);
void register_choice_commands(CommandTable&);
void register_pacing_commands(CommandTable&);
void register_game_state_commands(CommandTable&);
void register_development_commands(CommandTable&);

}  // namespace quor
