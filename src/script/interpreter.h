#pragma once
// The interpreter: script slots, the step that runs one record of the story
// script, the step loop of a story frame, script changes and calls, and the
// interpreter state that saved games keep.
//
// Decisions where the behaviour was left open:
// - A CALL at call level 9 would need a tenth call-stack entry: it is
//   refused with "CALLのネストが深すぎる" and the script goes on after it.
// - JMP, CHAIN or CALL to a label the target script does not have reports
//   "ラベル:" + label, as GO does, and starts the script at offset 0.
// - A record the story script cannot run (an offset outside the code, a
//   record length of 0 or past the code) reports "不正なレコード" with the
//   offset and stops the script (scene mode 0), as a nesting error does;
//   so does a block or choice opened at depth 9 ("ブロックネストエラー。
//   停止します。"), which has no place in the block tables.
// - After an error that stops the script, the step yields, so that nothing
//   else runs in that frame.
#include <array>
#include <string>
#include <string_view>

#include "script/interpreter_state.h"

namespace quor {

struct Engine;

// The four slots with their 50000-byte code buffers, all empty.
void create_script_slots(Engine&);

// Loads a compiled script by name into a slot; its resume offset becomes 0.
// For the story slot the read-mark base is taken too. 0 ok; -1 when the
// script is missing or malformed ("スクリプト" + name + "がない"), the slot
// keeping what it held.
int load_script(Engine&, std::string_view name, int slot);

// Whether a compiled script of that name can be loaded, and the size of its
// code area; nothing is loaded. A saved game is checked with it before
// anything of the running game changes.
bool script_available(Engine&, std::string_view name, int& code_size);

// Starts "NAME" or "NAME:LABEL" in the story slot. With `push` the caller's
// name, resume offset and the block depth go on the call stack first; without
// it the call level and the block depth become 0. A missing script reports
// "スクリプト(NAME)がない", undoes the push and returns -1. On success the
// text wait state becomes 0.
int change_script(Engine&, std::string_view target, bool push);

// Block depth and call level, mirrored into system variables 53801 and 53800
// (the end of a scene replay puts the story's depth back).
void set_block_depth(Engine&, int depth);
void set_call_level(Engine&, int level);

// Runs at most one record of the story script; kStepYield or kStepContinue.
int interpreter_step(Engine&);

// The step loop of a story frame: steps until one yields, the step-again
// flag has been honoured, the story cannot run any more (a wait, a blocking
// effect, a dialog, another scene) or the clock is more than 10 ms past the
// frame start.
void run_story_steps(Engine&);

// Saved games: copies the call level, block depth, command start, scene mode,
// text wait state and the per-level tables into system variables 53800-53849.
void store_interpreter_state(Engine&);
// After a load has restored the banks: loads `story_script` into the story
// slot and takes the interpreter state back from the system variables; the
// script goes on with the record that ran when the game was saved. Values
// outside their range are reported and clamped. 0 ok, -1 when the script
// cannot be loaded.
int restore_interpreter_state(Engine&, std::string_view story_script,
                              const std::array<std::string, kLevels>& call_scripts);

}  // namespace quor
