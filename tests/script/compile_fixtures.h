#pragma once
// The script corpus in tests/fixtures/scripts: each NAME.S (UTF-8, turned
// into Shift_JIS as quorc --encoding utf8 does) with NAME.expect, its
// compiled bytes worked out by hand. An expect file holds hex bytes, quoted
// UTF-8 strings (their Shift_JIS bytes and a NUL, for string tables) and
// '#' comments; leading "#! no-wait" or "#! defines FILE" lines give the
// compile options (FILE: a global define source in the same folder).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/compiler.h"

namespace quor::test {

struct ScriptFixture {
  std::string name;
  std::string source;  // Shift_JIS
  CompileOptions options;
  std::vector<std::uint8_t> expected;
};

std::vector<ScriptFixture> load_script_fixtures();

// Bytes of an expect text; `error` set when it cannot be read.
std::vector<std::uint8_t> parse_expected_bytes(std::string_view text, std::string& error);

// Where two byte strings first differ, with the bytes around it, for failure
// messages; empty when they are equal.
std::string describe_difference(const std::vector<std::uint8_t>& expected, const std::vector<std::uint8_t>& actual);

// Shift_JIS of a UTF-8 literal.
std::string sjis_text(std::string_view utf8);

// A compiled source taken apart: each record from its kind byte on (the
// implicit "@end" left out), with its line, and the string table.
struct CompiledRecords {
  std::vector<std::vector<std::uint8_t>> records;
  std::vector<int> lines;
  std::vector<std::string> strings;  // Shift_JIS
  std::vector<CompileError> errors;
};
CompiledRecords compile_records(std::string_view utf8_source, const CompileOptions& options = {});

}  // namespace quor::test
