/*
 * Loads the script corpus and helps tests compare compiled output with it. load_script_fixtures
 * reads each .expect file and the .S source of the same stem, converts the source to Shift_JIS and
 * hands the whole expect text to parse_expected_bytes. That parser reports bad text through an
 * error string, which the loader turns into an exception; unreadable files and text with no
 * Shift_JIS form throw directly. describe_difference words a mismatch between two byte strings.
 * compile_records compiles a source, reads the bytes back and lists the records, so tests can
 * check them one by one.
 */
#include "script/compile_fixtures.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "kit/files.h"
#include "kit/sjis.h"
#include "script/source.h"
#include "support/paths.h"

namespace quor::test {
namespace {

std::string read_text(const std::filesystem::path& path) {
  auto text = kit::read_file_as_string(path);
  if (!text) throw std::runtime_error("cannot read " + path.string());
  return std::move(*text);
}

// The collected encoding errors are dropped; the exception carries just `what`, so callers pass
// something that identifies the text.
std::string to_sjis(std::string_view utf8, const std::string& what) {
  std::vector<EncodingError> errors;
  auto sjis = source_from_utf8(utf8, errors);
  if (!sjis) throw std::runtime_error(what + ": text with no Shift_JIS form");
  return *sjis;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The range is clamped to the vector, so `to` may lie past the end, and a `from` at or past the
// end gives an empty string.
std::string hex_bytes(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to) {
  std::string out;
  char buffer[4];
  for (std::size_t i = from; i < std::min(to, bytes.size()); ++i) {
    std::snprintf(buffer, sizeof buffer, "%02x ", bytes[i]);
    out += buffer;
  }
  return out;
}

}  // namespace

std::string sjis_text(std::string_view utf8) { return kit::sjis(utf8); }

// `error` is not cleared on success, so pass an empty string in. An empty result alone does not
// mean failure, since a text of comments also gives no bytes. Example: 02 "ab" gives 02 61 62 00.
std::vector<std::uint8_t> parse_expected_bytes(std::string_view text, std::string& error) {
  std::vector<std::uint8_t> bytes;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '"') {
      // The search runs straight to the closing quote, so a '#' inside a string is text. There is
      // no escape form, hence a string cannot hold a double quote.
      std::size_t end = text.find('"', i + 1);
      if (end == std::string_view::npos) {
        error = "unterminated string";
        return {};
      }
      std::string sjis = to_sjis(text.substr(i + 1, end - i - 1), "expect string");
      bytes.insert(bytes.end(), sjis.begin(), sjis.end());
      bytes.push_back(0);
      i = end + 1;
    } else if (hex_digit(c) >= 0) {
      // The two digits of a byte must be adjacent: "0102" is two bytes, while "1 2" fails at
      // offset 0.
      if (i + 1 >= text.size() || hex_digit(text[i + 1]) < 0) {
        error = "odd hex digit at offset " + std::to_string(i);
        return {};
      }
      bytes.push_back(static_cast<std::uint8_t>(hex_digit(c) * 16 + hex_digit(text[i + 1])));
      i += 2;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '|') {
      ++i;
    } else {
      error = std::string("unexpected character '") + c + "' at offset " + std::to_string(i);
      return {};
    }
  }
  return bytes;
}

std::vector<ScriptFixture> load_script_fixtures() {
  namespace fs = std::filesystem;
  fs::path folder = source_dir() / "tests" / "fixtures" / "scripts";
  std::vector<ScriptFixture> fixtures;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".expect") continue;
    ScriptFixture fixture;
    fixture.name = entry.path().stem().string();
    std::string expect = read_text(entry.path());
    fixture.source = to_sjis(read_text(folder / (fixture.name + ".S")), fixture.name);
    // Options count only at the top of the file; the first line that does not begin with "#!" ends
    // the loop.
    for (std::size_t at = 0; expect.compare(at, 2, "#!") == 0;) {
      std::size_t end = expect.find('\n', at);
      std::string option = expect.substr(at + 2, end - at - 2);
      option.erase(0, option.find_first_not_of(' '));
      if (option == "no-wait") {
        fixture.options.no_wait = true;
      } else if (option.starts_with("defines ")) {
        // "defines " is 8 characters long, so substr(8) is the file name. The file is converted to
        // Shift_JIS like the source, so that names and values match it byte for byte.
        fixture.options.global_defines =
            read_global_defines(to_sjis(read_text(folder / option.substr(8)), option));
      } else {
        throw std::runtime_error(fixture.name + ": unknown option " + option);
      }
      at = end + 1;
    }
    std::string error;
    // The option lines are still in the text, but they start with '#', so the parser skips them as
    // comments.
    fixture.expected = parse_expected_bytes(expect, error);
    if (!error.empty()) throw std::runtime_error(fixture.name + ".expect: " + error);
    fixtures.push_back(std::move(fixture));
  }
  // Directory iteration has no specified order; sorting by name makes test runs repeatable.
  std::sort(fixtures.begin(), fixtures.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return fixtures;
}

std::string describe_difference(const std::vector<std::uint8_t>& expected, const std::vector<std::uint8_t>& actual) {
  if (expected == actual) return {};
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  // The excerpt runs from 8 bytes before the difference to 15 after it: a difference at byte 20
  // shows bytes 12 to 35. When one side is a prefix of the other, `at` is the shorter size. The
  // code offset subtracts the 16-byte header, so byte 20 is code offset 4 and a difference in the
  // header gives a negative number.
  std::size_t from = at >= 8 ? at - 8 : 0;
  return "sizes " + std::to_string(expected.size()) + " and " + std::to_string(actual.size()) +
         "; first difference at byte " + std::to_string(at) + " (code offset " +
         std::to_string(static_cast<long>(at) - 16) + ")\n  expected: " + hex_bytes(expected, from, at + 16) +
         "\n  actual:   " + hex_bytes(actual, from, at + 16);
}

CompiledRecords compile_records(std::string_view utf8_source, const CompileOptions& options) {
  // Compile errors do not throw; they are returned in `errors` beside the records that were still
  // written.
  CompileResult result = compile_script(to_sjis(utf8_source, "source"), options);
  CompiledScript script;
  if (read_compiled_script(result.bytes, script) != 0) throw std::runtime_error("unreadable compiled script");
  CompiledRecords out;
  out.strings = script.strings;
  out.errors = result.errors;
  int offset = 0;
  while (auto record = record_at(script.code, offset)) {
    offset = record->next_offset();
    // Source lines count from 0, so a record on line source_line_count belongs to no source line.
    // Requiring exactly one byte after it as well keeps other end records in the list.
    bool implicit_end = record->line == script.source_line_count && record->kind == RecordKind::end;
    if (implicit_end && offset + 1 == static_cast<int>(script.code.size())) break;
    // The length byte is dropped and the line goes into `lines` at the same index, so the two
    // vectors must grow together.
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(record->kind)};
    bytes.insert(bytes.end(), record->arguments.begin(), record->arguments.end());
    out.records.push_back(std::move(bytes));
    out.lines.push_back(record->line);
  }
  return out;
}

}  // namespace quor::test
