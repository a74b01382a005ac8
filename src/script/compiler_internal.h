#pragma once
// Shared state and helpers of the compiler's files (compiler.cpp: lines,
// blocks, labels and choices; compiler_commands.cpp: the keyword table,
// command records and expressions). Not for use outside the compiler.
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/compiler.h"

namespace quor::compiler_detail {

struct BlockLevel {
  std::uint8_t kind = kBlockPlain;  // for the next block opened at this depth
  int open_field = 0;               // the open record's 16-bit end field
  int after_open = 0;               // offset just after the open record
  int loop_record = 0;              // offset of the last LOOP record at this depth
};

// A reserved 16-bit option-table slot, filled with the offset of the first
// record of `line` when the main pass reaches it.
struct Fixup {
  int line = 0;
  int slot = 0;
};

// Hash of std::string keys that also takes string_views, so that lookups
// need no temporary string.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using TextIndex = std::unordered_map<std::string, int, TextHash, std::equal_to<>>;

struct State {
  const CompileOptions* options = nullptr;
  const std::vector<std::string>* lines = nullptr;  // source lines and the implicit "@end"

  std::vector<std::uint8_t> code;
  std::vector<std::string> strings;
  TextIndex first_index;  // string -> first table index
  std::vector<std::string> label_names;
  TextIndex label_numbers;  // upper-cased name -> number
  std::vector<std::uint16_t> label_offsets;
  std::vector<Define> local_defines;

  int depth = 0;
  std::array<BlockLevel, kMaxBlockDepth + 1> blocks{};
  std::vector<Fixup> fixups;
  bool message_needs_wait = false;
  int wait_kind_offset = -1;  // kind byte of the implicit wait emitted for this line

  int line = 0;          // source line being compiled
  int record_start = 0;  // line field of the open record
  int kind_offset = 0;   // kind byte of the open record

  std::vector<CompileError> errors;
  std::vector<CompileError> warnings;
  bool code_too_large_reported = false;
  bool too_many_strings_reported = false;
};

void report(State& state, std::string message_sjis);
// A message of the source format given as UTF-8, followed by Shift_JIS text.
void report(State& state, std::string_view message_utf8, std::string_view detail_sjis);
// A warning of the current line: a message given as UTF-8, then Shift_JIS text.
void warn(State& state, std::string_view message_utf8, std::string_view detail_sjis);

void put_u8(State& state, int value);
void put_u16(State& state, int value);
void patch_u16(State& state, int at, int value);

// String table entries: `new_string` always appends, `reused_string` takes
// the first equal entry when there is one.
int new_string(State& state, std::string_view text);
int reused_string(State& state, std::string_view text);

// Records: begin writes the line and a placeholder length; end checks the
// length and writes it.
void begin_record(State& state);
void end_record(State& state);
// The kind byte of a regular kind and its arguments, each value written by
// the type the kind's format gives it (script/record_format.h): a byte is
// the value's low 8 bits, the 16-bit types its low 16 bits. Builds with
// QUOR_CHECKS abort when the values do not match the format's count.
// Irregular kinds write their kind byte and arguments by hand.
void put_record(State& state, RecordKind kind, std::initializer_list<int> values = {});
// A whole record of a regular kind: begin, put_record, end.
void simple_record(State& state, RecordKind kind, std::initializer_list<int> values = {});

// Expression bytes of `text`, ending with 0xFF.
void put_expression(State& state, std::string_view text);

// A command line: `text` starts with its '@' or '*' marker. Emits the
// command's record (and for a same-line IF the dependent record).
void compile_command(State& state, std::string_view text);

}  // namespace quor::compiler_detail
