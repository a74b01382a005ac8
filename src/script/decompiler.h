#pragma once
// The decompiler: a compiled script back to a source that the compiler turns
// into the same bytes.
//
// Several sources give the same bytes (a message ending in a backslash
// followed by a "\" line, or a message followed by an empty line); the
// decompiler writes one of them. Where no source can give the bytes, the
// line says why in a trailing comment beginning "quordc:" (cut by the
// compiler, so it changes nothing), and the note is listed in the result:
// - text that contains a define name (compiling substitutes it again);
// - a message whose text ends in a continuation mark, or is empty, and is
//   followed by its page wait where the next line has a statement of its own;
// - values no source line produces: operand codes outside every bank,
//   literals not in their smallest form, the bitwise operators, unknown kinds
//   and arguments, string indexes outside the table, records out of line
//   order or sharing a line;
// - scripts whose code or strings do not follow this compiler's order.
// Scripts compiled with the no-wait switch are recognised by their disabled
// page waits (`no_wait`); they come back when compiled with that switch.
// Every result is checked by compiling it again (`round_trips`).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "script/source.h"

namespace quor {

struct DecompileOptions {
  std::vector<Define> global_defines;  // the defines the script was compiled with, if known
};

struct DecompileNote {
  int line = -1;     // 0-based source line; -1 for the script as a whole
  std::string text;  // ASCII
};

struct DecompileResult {
  std::string source;  // Shift_JIS, LF line ends; UTF-8 for a Unicode script
  std::vector<DecompileNote> notes;
  bool no_wait = false;      // compile with the no-wait switch to get the bytes back
  bool unicode = false;      // a Unicode script: compile as one (UTF-8) to get the bytes back
  bool round_trips = false;  // compiling `source` gives the input bytes again
};

// 0, or -1 when the bytes are not a readable compiled script.
int decompile_script(std::span<const std::uint8_t> compiled, const DecompileOptions& options,
                     DecompileResult& out);

}  // namespace quor
