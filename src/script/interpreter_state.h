#pragma once
// Records of the interpreter: the four script slots, the story script's
// program counter, blocks, the call stack and the choice tables.
// Data only: the operations are in interpreter.h, expression.h and
// commands.h.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quor {

struct Engine;

constexpr int kScriptSlotCount = 4;
constexpr int kStorySlot = 0;  // the only slot that runs
constexpr int kRuleSlot = 1;   // rule scripts read as string tables
constexpr int kSlotCodeBytes = 50000;
constexpr int kLevels = 10;        // call levels and block depths 0-9
constexpr int kMaxCallLevel = kLevels - 1;
constexpr int kMaxBlockLevel = kLevels - 1;
constexpr int kMaxOfferedOptions = 20;
constexpr int kOfferedFlagCount = 21;

struct ScriptSlot {
  std::vector<std::uint8_t> code;  // the code area, at most 50000 bytes
  std::vector<std::string> strings;
  std::vector<std::string> label_keys;  // label names upper-cased, by label number
  std::vector<int> label_offsets;
  std::vector<std::uint8_t> simple_assignments;  // per code offset: the shape of a simple assignment record there
  int resume_offset = 0;  // where the next step starts
  std::string name;       // as loaded, upper case
  int line = 0;           // source line of the record being run
  bool loaded = false;
};

// One entry per call level. At the caller's level: its script and where to
// go on after the call. At the callee's level: the block depth on entry.
struct CallEntry {
  std::string script;
  int return_offset = 0;
  int entry_depth = 0;
};

// Options a choice command offered at one block depth.
struct ChoiceTable {
  std::array<std::string, kMaxOfferedOptions> texts;  // Shift_JIS
  std::array<int, kMaxOfferedOptions> offsets{};      // where each option's body starts
  int count = 0;
};

// Fetches a compiled script by name: the whole compiled file and its first
// read-mark number (negative: no read marks). Unset, the scripts archive
// answers; tests hand scripts compiled in memory.
using ScriptLoader =
    std::function<bool(std::string_view name, std::vector<std::uint8_t>& bytes, int& read_mark_base)>;

struct Interpreter {
  std::array<ScriptSlot, kScriptSlotCount> slots;
  int program_counter = 0;  // inside a step: where the story script goes on
  int command_start = 0;    // the record being run (a message line: the one after it)
  int skip_flag = 0;        // 0 run; 1 skip the next record or block; 2 the last skip removed a block
  int block_depth = 0;
  int call_level = 0;
  std::array<CallEntry, kLevels> calls;
  std::array<int, kLevels> level_table{};  // kept and saved, never set to anything but 0
  std::array<ChoiceTable, kLevels> choices;  // by block depth
  std::array<int, kOfferedFlagCount> offered{};  // per option line of the last choice: 1 offered
  std::array<int, kLevels> choice_end{};  // close record of the choice block open at each depth
  int read_mark_base = -1;
  ScriptLoader loader;
};

}  // namespace quor
