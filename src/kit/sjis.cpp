/*
 * Converts text between CP932 and UTF-8 with iconv, one character at a time, behind a process-wide
 * memo. ASCII is copied straight through; any other character becomes a code, which is looked up
 * in the memo and passed to iconv only the first time it is seen. The public conversions hold the
 * memo's lock while they use it, and a miss takes the converter's lock inside that one, so the
 * order is memo first, converter second. Case changes touch neither.
 */
#include "kit/sjis.h"
#include "kit/utf8.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace quor::kit {
namespace {

// The CP932 table of the C library, opened once per direction. iconv
// descriptors are not thread-safe; the engine converts on its main thread,
// but the tools and tests may not, so each conversion locks.
struct Converter {
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  std::mutex lock;
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Converter() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};

// Opened on first use; C++ makes the initialisation of a local static thread-safe.
Converter& to_utf8() {
  static Converter c("UTF-8", "CP932");
  return c;
}
Converter& from_utf8() {
  static Converter c("CP932", "UTF-8");
  return c;
}

// Converts one piece; returns false when iconv refuses it.
bool convert(Converter& c, std::string_view in, std::string& out) {
  // A failed open shows up here as a refused conversion. The descriptor is set only in the
  // constructor, so this test needs no lock.
  if (c.cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::lock_guard guard(c.lock);
  // Puts the descriptor back in its initial state, so a piece refused earlier cannot affect this
  // one.
  iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
  std::array<char, 64> buffer;
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  while (src_left > 0) {
    char* dst = buffer.data();
    std::size_t dst_left = buffer.size();
    std::size_t r = iconv(c.cd, &src, &src_left, &dst, &dst_left);
    out.append(buffer.data(), buffer.size() - dst_left);
    // E2BIG only means the buffer is full: iconv has advanced src, and the next round goes on from
    // there. Other errors end the piece, and `out` may then hold part of a result.
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
  }
  return true;
}

// Judges by the lead byte alone. A stray continuation byte also gives 1, so callers must still
// check the sequence.
int utf8_sequence_length(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 1;
}

// Conversions go through the C library's table one character at a time, and
// every answer is remembered: a game's text uses a few thousand characters,
// so after the first pages each character costs one table lookup.
struct Memo {
  std::mutex lock;
  // Indexed by the Shift_JIS code. An entry is kUnknown until first asked for, then a code point,
  // or 0 when there is none.
  std::vector<std::uint32_t> to_unicode = std::vector<std::uint32_t>(65536, kUnknown);
  std::unordered_map<std::uint32_t, std::uint16_t> to_sjis;  // kNoForm when there is none
  static constexpr std::uint32_t kUnknown = 0xFFFFFFFF;
  static constexpr std::uint16_t kNoForm = 0xFFFF;
};

Memo& memo() {
  static Memo m;
  return m;
}

// Does no checking: all `len` bytes must exist. For example E3 81 82 gives 0x3000 | 0x40 | 0x02 =
// U+3042.
std::uint32_t decode_utf8(std::string_view text, std::size_t i, int len) {
  auto u = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i + k])); };
  switch (len) {
    case 1: return u(0);
    case 2: return ((u(0) & 0x1F) << 6) | (u(1) & 0x3F);
    case 3: return ((u(0) & 0x0F) << 12) | ((u(1) & 0x3F) << 6) | (u(2) & 0x3F);
    default: return ((u(0) & 0x07) << 18) | ((u(1) & 0x3F) << 12) | ((u(2) & 0x3F) << 6) | (u(3) & 0x3F);
  }
}

bool valid_utf8_sequence(std::string_view text, std::size_t i, int len) {
  // Must come first, since the reads below rely on the whole sequence being inside the text.
  if (i + len > text.size()) return false;
  auto lead = static_cast<unsigned char>(text[i]);
  if (len == 1) return lead < 0x80;
  for (int k = 1; k < len; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
  std::uint32_t cp = decode_utf8(text, i, len);
  // Smallest code point that needs each length, which rejects overlong forms: C0 80 decodes to 0,
  // below 0x80.
  static constexpr std::uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  return cp >= smallest[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

// Unicode of one Shift_JIS code (a byte, or lead * 256 + trail); 0 for none.
std::uint32_t lookup_unicode(Memo& m, std::uint16_t code) {
  // The caller must hold the memo's lock. The reference stays good because the vector is never
  // resized.
  std::uint32_t& known = m.to_unicode[code];
  if (known != Memo::kUnknown) return known;
  char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  std::string_view in = code < 0x100 ? std::string_view(bytes + 1, 1) : std::string_view(bytes, 2);
  std::string utf8;
  // Set before converting, so a refusal is remembered too and iconv is not asked again.
  known = 0;
  if (convert(to_utf8(), in, utf8) && !utf8.empty()) {
    int len = utf8_sequence_length(static_cast<unsigned char>(utf8[0]));
    // An answer of more than one code point does not fit an entry and counts as none.
    if (static_cast<int>(utf8.size()) == len) known = decode_utf8(utf8, 0, len);
  }
  return known;
}

// Shift_JIS code of a code point, or kNoForm.
std::uint16_t lookup_sjis(Memo& m, std::uint32_t cp) {
  auto found = m.to_sjis.find(cp);
  if (found != m.to_sjis.end()) return found->second;
  std::string utf8, sjis_bytes;
  append_utf8(utf8, cp);
  std::uint16_t code = Memo::kNoForm;
  if (convert(from_utf8(), utf8, sjis_bytes)) {
    if (sjis_bytes.size() == 1) code = static_cast<unsigned char>(sjis_bytes[0]);
    if (sjis_bytes.size() == 2)
      code = static_cast<std::uint16_t>(static_cast<unsigned char>(sjis_bytes[0]) << 8 |
                                        static_cast<unsigned char>(sjis_bytes[1]));
  }
  // Stores kNoForm as well, so a character without a form costs one iconv call only.
  m.to_sjis.emplace(cp, code);
  return code;
}

}  // namespace

std::string sjis_to_utf8(std::string_view text) {
  std::string out;
  // A double-byte character usually grows from 2 bytes to 3; single-byte katakana grow from 1 to
  // 3, and the string then reallocates.
  out.reserve(text.size() * 3 / 2);
  Memo& m = memo();
  std::lock_guard guard(m.lock);
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    int len = sjis_char_length(text, i);
    // Bytes 82 A0 make code 0x82A0. A pair that does not convert is consumed whole and gives one
    // U+FFFD.
    std::uint16_t code = len == 2 ? static_cast<std::uint16_t>(c << 8 | static_cast<unsigned char>(text[i + 1])) : c;
    std::uint32_t cp = lookup_unicode(m, code);
    if (cp == 0)
      out += "\xEF\xBF\xBD";
    else
      append_utf8(out, cp);
    i += len;
  }
  return out;
}

// Must not hold the memo's lock: utf8_to_sjis takes it for each character, and std::mutex is not
// recursive.
std::string utf8_to_sjis_or_mark(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    int length = 1;
    bool valid = true;
    utf8_at(utf8, i, length, &valid);
    const std::optional<std::string> character =
        valid ? utf8_to_sjis(utf8.substr(i, static_cast<std::size_t>(length))) : std::nullopt;
    out += character ? *character : "?";
    // For a byte that is not UTF-8, utf8_at leaves the length at 1, so the walk resumes at the
    // next byte.
    i += static_cast<std::size_t>(length);
  }
  return out;
}

std::optional<std::string> utf8_to_sjis(std::string_view text, std::size_t* bad_offset) {
  std::string out;
  out.reserve(text.size());
  Memo& m = memo();
  std::lock_guard guard(m.lock);
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    int len = utf8_sequence_length(c);
    // A length of 1 here means a non-ASCII byte that cannot lead a sequence, so it is refused
    // without a lookup.
    std::uint16_t code = len > 1 && valid_utf8_sequence(text, i, len) ? lookup_sjis(m, decode_utf8(text, i, len))
                                                                       : Memo::kNoForm;
    if (code == Memo::kNoForm) {
      if (bad_offset) *bad_offset = i;
      return std::nullopt;
    }
    // Codes below 0x100, such as half-width katakana, are written as one byte.
    if (code >= 0x100) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
    i += len;
  }
  return out;
}

std::uint32_t sjis_code_to_unicode(std::uint16_t code) {
  if (code < 0x80) return code;
  Memo& m = memo();
  std::lock_guard guard(m.lock);
  return lookup_unicode(m, code);
}

namespace {
std::string change_case(std::string_view text, bool to_upper) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size();) {
    int len = sjis_char_length(out, i);
    char& c = out[i];
    // The trail byte of 83 41 equals 'A'; stepping over whole characters keeps it unchanged.
    if (len == 1) {
      if (to_upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (!to_upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    i += len;
  }
  return out;
}
}  // namespace

std::string sjis_upper(std::string_view text) { return change_case(text, true); }
std::string sjis_lower(std::string_view text) { return change_case(text, false); }

// When the text does not convert, the caller gets the UTF-8 bytes back unchanged, with no sign of
// it.
std::string sjis(std::string_view utf8_literal) {
  auto converted = utf8_to_sjis(utf8_literal);
  return converted ? *converted : std::string(utf8_literal);
}

}  // namespace quor::kit
