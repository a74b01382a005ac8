#pragma once
// UTF-8 stepping for the text of Unicode games. Bytes that are not UTF-8
// (a stray continuation byte, a sequence cut short, an overlong form, a
// surrogate or a value past U+10FFFF) are one character each, U+FFFD, so a
// walk over outside text always moves forward and never reads past its end.
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/sjis.h"

namespace quor::kit {

inline constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

// The code point of the character at `text[i]` (i < text.size()) and its
// byte length; `valid` tells a decoded character from a replaced byte.
inline std::uint32_t utf8_at(std::string_view text, std::size_t i, int& length, bool* valid = nullptr) {
  const auto lead = static_cast<unsigned char>(text[i]);
  length = 1;
  if (valid) *valid = true;
  if (lead < 0x80) return lead;
  int count = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  if (lead > 0xF4) count = 0;
  std::uint32_t cp = count == 2 ? lead & 0x1Fu : count == 3 ? lead & 0x0Fu : lead & 0x07u;
  bool ok = count != 0 && i + static_cast<std::size_t>(count) <= text.size();
  for (int k = 1; ok && k < count; ++k) {
    const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
    ok = (next & 0xC0) == 0x80;
    cp = cp << 6 | (next & 0x3Fu);
  }
  const std::uint32_t smallest = count == 4 ? 0x10000 : count == 3 ? 0x800 : 0x80;
  ok = ok && cp >= smallest && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
  if (!ok) {
    if (valid) *valid = false;
    return kReplacementCharacter;
  }
  length = count;
  return cp;
}

// Appends the UTF-8 form of `cp` (below 0x110000).
inline void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The longest prefix of `text` of at most `limit` bytes that ends on a
// character boundary (a name field cut to its size never ends in half a character).
inline std::string_view utf8_prefix(std::string_view text, std::size_t limit) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < text.size();) {
    int length = 1;
    utf8_at(text, i, length);
    if (i + static_cast<std::size_t>(length) > limit) break;
    i += static_cast<std::size_t>(length);
    end = i;
  }
  return text.substr(0, end);
}

// Byte length (at least 1) of the character at `text[i]`, in the text's own
// encoding: a Unicode game's text is UTF-8, every other text Shift_JIS.
inline int char_length(std::string_view text, std::size_t i, bool utf8) {
  if (!utf8) return sjis_char_length(text, i);
  int length = 1;
  utf8_at(text, i, length);
  return length;
}

// ASCII letters upper-cased: the case rule of names in UTF-8 text (no byte
// of a character past ASCII is an ASCII byte, unlike a Shift_JIS second byte).
inline std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace quor::kit
