#pragma once
// Script source text: splitting into lines, defines, the preparation every
// line goes through before it is compiled, and the line kinds chosen by the
// first character. Text is Shift_JIS; every test of a single character walks
// the text character by character, so the second byte of a double-byte
// character is never taken for a marker.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quor {

// Lines of a source file. Line ends are LF or CR LF; a line end at the very
// end of the text adds no empty line, so "a\nb\n" and "a\nb" both have two
// lines and an empty text has none. NUL bytes are dropped: they could not be
// stored in the NUL-terminated string table.
std::vector<std::string> split_source_lines(std::string_view source);

struct Define {
  std::string name;   // includes its leading '#'
  std::string value;
};

// A define line: the name runs from '#' to the first tab or blank (the
// separator), the value is everything after it. nullopt when the line does
// not begin with '#' or has no separator.
std::optional<Define> parse_define(std::string_view line);

// The global defines of the "_DEF" source: its first line is ignored, every
// later line that begins with '#' and has a separator defines a name. Lines
// are taken as they stand (no trimming, no comment cut): a comment after a
// value travels with it and is cut where the value is used.
std::vector<Define> read_global_defines(std::string_view def_source);

// Replaces the first occurrence of each name in `line`, in list order; text a
// define produced is not scanned again for that name, but later defines may
// match it.
void substitute_defines(std::string& line, const std::vector<Define>& defines);

// Offset of the first ";;" or "//" at or after `from`, or npos.
std::size_t find_comment(std::string_view text, std::size_t from = 0);

// Line preparation after define substitution: leading blanks then leading
// tabs removed; a line beginning with "//" becomes empty; ";;" and "//" from
// the second character on cut the rest; a leading "●" becomes "<".
std::string prepare_line(std::string_view line);

// Every tab removed.
std::string delete_tabs(std::string_view text);

// Offset of the first `marker` byte that starts a character (never the
// second byte of a double-byte character), or npos.
std::size_t find_marker(std::string_view text, char marker, std::size_t from = 0);

// Length in bytes of the page-continuation mark that ends `text`: 1 for a
// single-byte backslash, 2 for the full-width yen sign, 0 otherwise.
std::size_t continuation_mark_length(std::string_view text);

enum class LineKind {
  empty,
  comment,     // ';' or '/'
  define,      // '#'
  label,       // ':'
  command,     // '@' or '*'
  assignment,  // '!'
  option,      // '<'
  speaker,     // '>'
  line_wait,   // '='
  page_wait,   // '\'
  block_open,  // '{'
  block_close, // '}'
  message,     // anything else
};

// Kind of a prepared line, from its first byte.
LineKind line_kind(std::string_view prepared);

// The exact lines that start the rule sections of a rule script. The first two
// are dropped; the other three are themselves stored as entries.
bool is_dropped_section_header(std::string_view line);
bool is_stored_section_header(std::string_view line);
// A rule script's first line begins with this.
inline constexpr std::string_view kRuleScriptMark = "#RULE";

// A rule-section entry as stored: upper-cased, tabs deleted, ";;" and "//"
// comments cut. nullopt for an empty line, a line beginning with ';' or one
// that is empty after the cut.
std::optional<std::string> section_entry(std::string_view line);

// The full-width characters the source format knows, as Shift_JIS bytes.
inline constexpr std::string_view kFullWidthCircle = "\x81\x9c";  // "●"
inline constexpr std::string_view kFullWidthYen = "\x81\x8f";     // "￥"

// A character of a UTF-8 source that has no Shift_JIS form, or bytes that
// are not UTF-8 (`code_point` 0 then).
struct EncodingError {
  int line = 0;              // 0-based
  std::uint32_t code_point = 0;
  std::string character;     // the offending UTF-8 bytes
};

// A UTF-8 source converted to Shift_JIS, line by line so that every line with
// a character that cannot be converted is named. A leading byte-order mark is
// dropped. nullopt when any line failed.
std::optional<std::string> source_from_utf8(std::string_view utf8, std::vector<EncodingError>& errors);

}  // namespace quor
