#pragma once
// The script compiler: one source script (Shift_JIS) in, one compiled script
// (compiled.h) and its compile errors out. A pure function: no files, no
// reporter; the caller reads the sources and writes the results.
//
// Decisions beyond the source format:
// - Errors do not stop the compile and the output is still produced, except
//   when the script cannot be addressed by the format's 16-bit fields (more
//   than 32767 source lines, more than 32767 bytes of code or more than 32767
//   strings): then `writable` is false and nothing should be written.
// - A choice block with more than 20 option lines is refused with an error
//   (its table is still written) because the run-time choice tables hold 20.
// - A choice command with no block after it reports the block error.
// - A command line that would make a record longer than 255 bytes reports
//   "コマンドが長すぎる" and is written as a no-op record, so that the record
//   chain stays readable; the same no-op stands for BG, GRA and BGKEEP
//   without a picture name and for a label beyond the 256th.
// - Letter case is changed only for single-byte letters outside double-byte
//   characters.
// - Warnings name lines that compile but cannot do what they look like:
//   a SELECT or CLICKMAP block without option lines (a menu with nothing to
//   choose), and an option line that belongs to no choice block's table
//   (outside every block, or indented with blanks, which the option scan
//   does not see). They change nothing in the output.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/compiled.h"
#include "script/source.h"

namespace quor {

struct CompileOptions {
  std::vector<Define> global_defines;  // from the "_DEF" script (read_global_defines)
  bool no_wait = false;  // no page wait after message lines (the start-up switch)
  // The source is UTF-8 and its strings stay UTF-8: a Unicode script
  // (script/unicode_text.h). Global defines are then in the compiler form,
  // and so are the texts quoted in error messages.
  bool unicode = false;
};

struct CompileError {
  int line = 0;          // 0-based source line
  std::string message;   // Shift_JIS
};

struct CompileResult {
  std::vector<std::uint8_t> bytes;  // the compiled script file
  std::vector<CompileError> errors;
  std::vector<CompileError> warnings;  // the output is as without them
  bool writable = true;             // false: the script does not fit the format
};

CompileResult compile_script(std::string_view source, const CompileOptions& options);

// "SOURCE(LINE):(COMPILE) MESSAGE", the form in which compile errors are shown.
std::string format_compile_error(std::string_view source_path, const CompileError& error);
// "SOURCE(LINE):(WARNING) MESSAGE", the same form for a warning.
std::string format_compile_warning(std::string_view source_path, const CompileError& warning);

// The compiled file of a source: its path with the last character replaced by
// "CMP" ("START.S" -> "START.CMP").
std::string compiled_path_for(std::string_view source_path);

// One entry of the keyword table: a command line whose upper-cased text
// starts with `text` (trailing blank included) is that command.
struct Keyword {
  std::string_view text;
  RecordKind kind;
};
// The 71 entries in table order; the last, "EOC", marks the end and matches
// nothing.
extern const std::array<Keyword, 71> kKeywords;

// Operand code of a command argument: a digit starts a constant (55100 + n),
// a bank letter (V B F E D R S L G) a variable, anything else (a leading
// blank too) gives 65535. Ranges are not checked.
std::uint16_t operand_code(std::string_view text);

}  // namespace quor
