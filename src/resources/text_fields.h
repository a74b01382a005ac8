#pragma once
// Fields of comma- or colon-separated rule lines and configuration texts, and
// the integer reader they use (decimal, or hexadecimal after '$').
#include <string>
#include <string_view>

namespace quor {

// Field n (0-based) of a list separated by ',' or ':'. Leading blanks and tabs
// of the whole text are skipped; fields are not trimmed. Empty when the text
// has fewer than n + 1 fields.
std::string list_field(std::string_view text, int n);
// The same, but "_EOL_" when the text has fewer than n + 1 fields.
std::string list_field_or_end(std::string_view text, int n);
// Field n read by parse_integer; 0 when missing.
int integer_field(std::string_view text, int n);
// "-12" -> -12, "$ff" -> 255, "-$ff" -> -255, "12ab" -> 12, "ab12" -> 0, "$" -> 0.
int parse_integer(std::string_view text);

}  // namespace quor
