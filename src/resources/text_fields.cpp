#include "resources/text_fields.h"

#include <cstdint>
#include <optional>

namespace quor {
namespace {

std::string_view skip_blanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return text.substr(i);
}

bool is_separator(char c) { return c == ',' || c == ':'; }

// Field n, or nullopt when the list has fewer fields. Separators are ASCII,
// so they can never be the second byte of a double-byte character... except
// that ':' (0x3A) and ',' (0x2C) are below the trail-byte range 0x40-0xFC, so
// a byte-wise walk is exact for Shift_JIS.
std::optional<std::string_view> find_field(std::string_view text, int n) {
  if (text.empty() || n < 0) return std::nullopt;
  text = skip_blanks(text);
  std::size_t start = 0;
  for (int passed = 0; passed < n; ++passed) {
    std::size_t i = start;
    while (i < text.size() && !is_separator(text[i])) ++i;
    if (i >= text.size()) return std::nullopt;
    start = i + 1;
  }
  std::size_t end = start;
  while (end < text.size() && !is_separator(text[end])) ++end;
  return text.substr(start, end - start);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string list_field(std::string_view text, int n) {
  auto field = find_field(text, n);
  return field ? std::string(*field) : std::string();
}

std::string list_field_or_end(std::string_view text, int n) {
  auto field = find_field(text, n);
  return field ? std::string(*field) : std::string("_EOL_");
}

int integer_field(std::string_view text, int n) { return parse_integer(list_field(text, n)); }

int parse_integer(std::string_view text) {
  text = skip_blanks(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') negative = true, ++i;
  int base = 10;
  if (i < text.size() && text[i] == '$') base = 16, ++i;
  // Wrapping 32-bit arithmetic, as a 32-bit integer reader would give.
  std::uint32_t value = 0;
  for (; i < text.size(); ++i) {
    int digit = base == 16 ? hex_digit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) break;
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
  }
  if (negative) value = 0u - value;
  return static_cast<int>(value);
}

}  // namespace quor
