#pragma once
// Unicode scripts: sources in UTF-8 whose strings stay UTF-8 in the compiled
// file, which says so in its header (compiled.h).
//
// The compiler and the decompiler read Shift_JIS: its lead bytes decide where
// a character ends, and the syntax marks ("●", "￥") are Shift_JIS. A UTF-8
// source is therefore compiled in a *compiler form*: every character that
// has a Shift_JIS form which converts back to the same character becomes
// that form, and every other character (and every byte that is not UTF-8)
// becomes an escape of two double-byte characters of the user-defined area
// (leads 0xF0-0xF9, trails 0x80-0xFC, never an ASCII byte). The compiled
// file's strings and label names are then turned back into UTF-8. Both
// directions are exact inverses, so a source, its compiled file and the
// source the decompiler writes back all hold the same bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/compiled.h"

namespace quor {

// UTF-8 (valid or not) to the compiler form.
std::string compiler_form(std::string_view utf8);
// The compiler form back to UTF-8; Shift_JIS text without escapes converts
// as Shift_JIS does.
std::string utf8_from_compiler_form(std::string_view form);

// A compiled script's strings and label names between the two forms.
void strings_to_utf8(CompiledScript& script);
void strings_to_compiler_form(CompiledScript& script);

}  // namespace quor
