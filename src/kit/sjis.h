#pragma once
// Shift_JIS (code page 932) text helpers. The engine keeps text as Shift_JIS
// bytes; conversion happens only at the edges (glyphs, terminal, UTF-8 files).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quor::kit {

// True for a byte that starts a double-byte character (0x81-0x9F, 0xE0-0xFC).
constexpr bool is_sjis_lead(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Byte length of the character that starts at `text[i]` (1 or 2; 1 when a lead
// byte is the last byte of the text).
inline int sjis_char_length(std::string_view text, std::size_t i) {
  return (i + 1 < text.size() && is_sjis_lead(static_cast<unsigned char>(text[i]))) ? 2 : 1;
}

// ASCII letters upper- or lower-cased; second bytes of double-byte characters
// are left alone (they can look like ASCII letters).
std::string sjis_upper(std::string_view text);
std::string sjis_lower(std::string_view text);

// Shift_JIS to UTF-8. Bytes that do not convert become U+FFFD.
std::string sjis_to_utf8(std::string_view sjis);

// UTF-8 to Shift_JIS. Returns nullopt when a character has no Shift_JIS form
// or the input is not valid UTF-8; `bad_offset` then gets the byte offset of
// the offending character in the input.
std::optional<std::string> utf8_to_sjis(std::string_view utf8, std::size_t* bad_offset = nullptr);

// UTF-8 to Shift_JIS for what can only draw Shift_JIS (the dot font): each
// character without a Shift_JIS form, and each byte that is not UTF-8,
// becomes "?".
std::string utf8_to_sjis_or_mark(std::string_view utf8);

// The Unicode code point of one Shift_JIS character (1 or 2 bytes); 0 when it
// has none.
std::uint32_t sjis_code_to_unicode(std::uint16_t code);

// Shift_JIS from a UTF-8 literal known to convert (engine texts in the code).
std::string sjis(std::string_view utf8_literal);

}  // namespace quor::kit
