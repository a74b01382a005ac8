#include "kit/sjis.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <mutex>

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
  if (c.cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::lock_guard guard(c.lock);
  iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
  std::array<char, 64> buffer;
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  while (src_left > 0) {
    char* dst = buffer.data();
    std::size_t dst_left = buffer.size();
    std::size_t r = iconv(c.cd, &src, &src_left, &dst, &dst_left);
    out.append(buffer.data(), buffer.size() - dst_left);
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
  }
  return true;
}

int utf8_sequence_length(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

std::string sjis_to_utf8(std::string_view text) {
  std::string out;
  // Fast path: the whole text converts in one call.
  if (convert(to_utf8(), text, out)) return out;
  out.clear();
  out.reserve(text.size() * 3 / 2);
  std::size_t i = 0;
  while (i < text.size()) {
    // Plain ASCII runs need no table.
    std::size_t start = i;
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    out.append(text.substr(start, i - start));
    if (i >= text.size()) break;
    int len = sjis_char_length(text, i);
    if (!convert(to_utf8(), text.substr(i, len), out)) out += "\xEF\xBF\xBD";
    i += len;
  }
  return out;
}

std::optional<std::string> utf8_to_sjis(std::string_view text, std::size_t* bad_offset) {
  std::string out;
  if (convert(from_utf8(), text, out)) return out;
  out.clear();
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = i;
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    out.append(text.substr(start, i - start));
    if (i >= text.size()) break;
    int len = utf8_sequence_length(static_cast<unsigned char>(text[i]));
    if (i + len > text.size() || !convert(from_utf8(), text.substr(i, len), out)) {
      if (bad_offset) *bad_offset = i;
      return std::nullopt;
    }
    i += len;
  }
  return out;
}

std::uint32_t sjis_code_to_unicode(std::uint16_t code) {
  char bytes[2];
  std::string_view in;
  if (code < 0x100) {
    bytes[0] = static_cast<char>(code);
    in = std::string_view(bytes, 1);
  } else {
    bytes[0] = static_cast<char>(code >> 8);
    bytes[1] = static_cast<char>(code & 0xFF);
    in = std::string_view(bytes, 2);
  }
  std::string utf8;
  if (!convert(to_utf8(), in, utf8) || utf8.empty()) return 0;
  auto u = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(utf8[k])); };
  switch (utf8_sequence_length(static_cast<unsigned char>(utf8[0]))) {
    case 1: return u(0);
    case 2: return utf8.size() >= 2 ? ((u(0) & 0x1F) << 6) | (u(1) & 0x3F) : 0;
    case 3: return utf8.size() >= 3 ? ((u(0) & 0x0F) << 12) | ((u(1) & 0x3F) << 6) | (u(2) & 0x3F) : 0;
    default:
      return utf8.size() >= 4
                 ? ((u(0) & 0x07) << 18) | ((u(1) & 0x3F) << 12) | ((u(2) & 0x3F) << 6) | (u(3) & 0x3F)
                 : 0;
  }
}

namespace {
std::string change_case(std::string_view text, bool to_upper) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size();) {
    int len = sjis_char_length(out, i);
    char& c = out[i];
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

std::string sjis(std::string_view utf8_literal) {
  auto converted = utf8_to_sjis(utf8_literal);
  return converted ? *converted : std::string(utf8_literal);
}

}  // namespace quor::kit
