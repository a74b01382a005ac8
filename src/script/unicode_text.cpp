/*
 * Converts text between UTF-8 and the compiler form, one character at a time, and applies either
 * direction to the string lists of a compiled script. What Shift_JIS cannot carry exactly is
 * written as a number in base 1250, whose two digits are double-byte characters. The encoder keeps
 * ordinary characters out of the lead range of those digits, and the decoder relies on that to
 * tell them apart.
 */
#include "script/unicode_text.h"

#include "kit/sjis.h"
#include "kit/utf8.h"

namespace quor {
namespace {

constexpr unsigned kFirstEscapeLead = 0xF0, kLastEscapeLead = 0xF9;
constexpr unsigned kFirstEscapeTrail = 0x80, kLastEscapeTrail = 0xFC;
constexpr std::uint32_t kTrails = kLastEscapeTrail - kFirstEscapeTrail + 1;  // 125
// Two halves hold 1250 * 1250 = 1562500 values, enough for the code points below 0x110000 and the
// 256 raw bytes placed after them.
constexpr std::uint32_t kHalf = (kLastEscapeLead - kFirstEscapeLead + 1) * kTrails;  // 1250 per character
constexpr std::uint32_t kRawByteBase = 0x110000;  // escapes of bytes that are not UTF-8

// Needs w below kHalf; a larger one would push the lead past 0xF9 and escape_half_at would not
// recognise it.
void append_escape_half(std::string& out, std::uint32_t w) {
  out += static_cast<char>(kFirstEscapeLead + w / kTrails);
  out += static_cast<char>(kFirstEscapeTrail + w % kTrails);
}

// The high half comes first. U+1F600 is 128512 = 102 * 1250 + 1012, which gives the bytes F0 E6 F8
// 8C.
void append_escape(std::string& out, std::uint32_t value) {
  append_escape_half(out, value / kHalf);
  append_escape_half(out, value % kHalf);
}

// The escape half at `form[i]`, or -1.
int escape_half_at(std::string_view form, std::size_t i) {
  if (i + 1 >= form.size()) return -1;
  const auto lead = static_cast<unsigned char>(form[i]), trail = static_cast<unsigned char>(form[i + 1]);
  if (lead < kFirstEscapeLead || lead > kLastEscapeLead || trail < kFirstEscapeTrail || trail > kLastEscapeTrail)
    return -1;
  return static_cast<int>((lead - kFirstEscapeLead) * kTrails + (trail - kFirstEscapeTrail));
}

// The Shift_JIS form of one UTF-8 character when it converts back to the
// same character and cannot be read as an escape; empty otherwise.
std::string exact_sjis_form(std::string_view character) {
  auto sjis = kit::utf8_to_sjis(character);
  if (!sjis || sjis->empty()) return {};
  const auto lead = static_cast<unsigned char>((*sjis)[0]);
  // A real character with such a lead would be decoded as half an escape, so it is refused here
  // and escaped by its code point instead.
  if (sjis->size() == 2 && lead >= kFirstEscapeLead && lead <= kLastEscapeLead) return {};
  // Converting back catches characters that Shift_JIS merges with another one; those are escaped
  // too, or the original would be lost.
  return kit::sjis_to_utf8(*sjis) == character ? *sjis : std::string();
}

}  // namespace

std::string compiler_form(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    int length = 1;
    bool valid = true;
    const std::uint32_t cp = kit::utf8_at(utf8, i, length, &valid);
    if (cp < 0x80 && valid) {
      out += static_cast<char>(cp);
    } else if (!valid) {
      append_escape(out, kRawByteBase + static_cast<unsigned char>(utf8[i]));
    } else if (std::string sjis = exact_sjis_form(utf8.substr(i, static_cast<std::size_t>(length))); !sjis.empty()) {
      out += sjis;
    } else {
      append_escape(out, cp);
    }
    i += static_cast<std::size_t>(length);
  }
  return out;
}

std::string utf8_from_compiler_form(std::string_view form) {
  std::string out;
  out.reserve(form.size() * 3 / 2);
  for (std::size_t i = 0; i < form.size();) {
    // Both halves must be there: a lone one, or one cut off by the end of the text, is read as an
    // ordinary Shift_JIS character.
    const int high = escape_half_at(form, i), low = high < 0 ? -1 : escape_half_at(form, i + 2);
    if (low >= 0) {
      const std::uint32_t value = static_cast<std::uint32_t>(high) * kHalf + static_cast<std::uint32_t>(low);
      if (value < kRawByteBase) kit::append_utf8(out, value);
      else if (value < kRawByteBase + 256) out += static_cast<char>(value - kRawByteBase);
      else out += "\xEF\xBF\xBD";  // no form makes it; only a hand-made file holds one
      i += 4;
      continue;
    }
    const auto length = static_cast<std::size_t>(kit::sjis_char_length(form, i));
    out += kit::sjis_to_utf8(form.substr(i, length));
    i += length;
  }
  return out;
}

// Run it once per script: a second pass would read the UTF-8 bytes as Shift_JIS.
void strings_to_utf8(CompiledScript& script) {
  for (auto* list : {&script.strings, &script.label_names}) {
    for (std::string& s : *list) s = utf8_from_compiler_form(s);
  }
  script.unicode = true;
}

// Changes the strings alone; the unicode flag keeps its value.
void strings_to_compiler_form(CompiledScript& script) {
  for (auto* list : {&script.strings, &script.label_names}) {
    for (std::string& s : *list) s = compiler_form(s);
  }
}

}  // namespace quor
