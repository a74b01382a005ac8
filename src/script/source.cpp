/*
 * Turns script source bytes into lines, replaces defines in them, strips them and sorts them by
 * their first byte. The functions share no state, but their results build on each other:
 * source_from_utf8 yields the Shift_JIS text the others read, prepare_line expects defines to be
 * substituted already, and line_kind expects what prepare_line returns. Rule sections take a
 * separate path through the two header tests and section_entry, which does its own cleaning.
 */
#include "script/source.h"

#include <algorithm>
#include <bitset>

#include "kit/sjis.h"

namespace quor {

std::vector<std::string> split_source_lines(std::string_view source) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < source.size()) {
    std::size_t end = source.find('\n', start);
    // The next start is fixed before end is moved off npos; at the last line it equals the size,
    // which ends the loop without adding an empty line.
    std::size_t next = end == std::string_view::npos ? source.size() : end + 1;
    if (end == std::string_view::npos) end = source.size();
    std::string_view line = source.substr(start, end - start);
    // A CR goes only when an LF follows it: "a\r\nb\r" gives "a" and "b\r".
    if (!line.empty() && line.back() == '\r' && end < source.size()) line.remove_suffix(1);
    std::string& out = lines.emplace_back(line);
    if (out.find('\0') != std::string::npos) std::erase(out, '\0');
    start = next;
  }
  return lines;
}

std::optional<Define> parse_define(std::string_view line) {
  if (line.empty() || line[0] != '#') return std::nullopt;
  std::size_t separator = line.find_first_of("\t ");
  if (separator == std::string_view::npos) return std::nullopt;
  // Only one separator byte is skipped, so a second tab or blank belongs to the value. A line "#
  // x" gives the name "#", one byte long.
  return Define{std::string(line.substr(0, separator)), std::string(line.substr(separator + 1))};
}

std::vector<Define> read_global_defines(std::string_view def_source) {
  std::vector<Define> defines;
  auto lines = split_source_lines(def_source);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (auto define = parse_define(lines[i])) defines.push_back(std::move(*define));
  }
  return defines;
}

namespace {

// The bytes that follow a '#' in `line` (bit 0 stands for a '#' at the very
// end): every define name begins with '#', so a name can only match where
// its second byte follows one.
std::bitset<256> bytes_after_hash(std::string_view line) {
  std::bitset<256> after;
  for (std::size_t at = line.find('#'); at != std::string_view::npos; at = line.find('#', at + 1)) {
    after.set(at + 1 < line.size() ? static_cast<unsigned char>(line[at + 1]) : 0);
  }
  return after;
}

}  // namespace

// List order decides the result. With #A=#B before #B=7, "x#A" becomes "x#B" and then "x7"; with
// the two swapped it stays "x#B". A name also matches inside a longer one: with #A=1 listed before
// #AB=2, "#AB" becomes "1B".
void substitute_defines(std::string& line, const std::vector<Define>& defines) {
  std::bitset<256> after_hash = bytes_after_hash(line);
  for (const Define& define : defines) {
    if (after_hash.none()) return;
    // A cheap filter before the search: a name whose second byte follows no '#' in the line cannot
    // occur. The name "#" has no second byte to test and goes straight to the search.
    if (define.name.size() > 1 && !after_hash.test(static_cast<unsigned char>(define.name[1]))) continue;
    std::size_t at = line.find(define.name);
    if (at == std::string::npos) continue;
    line.replace(at, define.name.size(), define.value);
    // The value may bring in new '#' bytes or the replacement may remove the last one, so an old
    // set would make later defines be skipped wrongly.
    after_hash = bytes_after_hash(line);
  }
}

std::size_t find_comment(std::string_view text, std::size_t from) {
  // ';' and '/' lie below the range of second bytes (0x40-0xFC), so a plain
  // byte search cannot hit the inside of a double-byte character.
  for (std::size_t i = from; i + 1 < text.size(); ++i) {
    if ((text[i] == ';' && text[i + 1] == ';') || (text[i] == '/' && text[i + 1] == '/')) return i;
  }
  return std::string_view::npos;
}

std::string prepare_line(std::string_view line) {
  // One run of blanks and then one run of tabs is skipped, not a mix: " \t x" keeps the blank
  // after the tab, and line_kind then takes the line for a message.
  std::size_t start = 0;
  while (start < line.size() && line[start] == ' ') ++start;
  while (start < line.size() && line[start] == '\t') ++start;
  line.remove_prefix(start);
  if (line.starts_with("//")) return {};
  // The search starts at 1, so a line that opens with ";;" keeps at least its first ';' and
  // line_kind still sees a comment, where one that opens with "//" has already become empty.
  if (std::size_t cut = find_comment(line, 1); cut != std::string_view::npos) line = line.substr(0, cut);
  if (line.starts_with(kFullWidthCircle)) return "<" + std::string(line.substr(kFullWidthCircle.size()));
  return std::string(line);
}

std::string delete_tabs(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\t') out += c;
  }
  return out;
}

std::size_t find_marker(std::string_view text, char marker, std::size_t from) {
  // The walk begins at 0 even when from is larger, because character borders can only be known
  // from the start of the text. In the bytes 0x95 0x5C 0x5C a search for a backslash gives 2,
  // since the first 0x5C belongs to the character before it.
  for (std::size_t i = 0; i < text.size();) {
    if (i >= from && text[i] == marker) return i;
    i += static_cast<std::size_t>(kit::sjis_char_length(text, i));
  }
  return std::string_view::npos;
}

std::size_t continuation_mark_length(std::string_view text) {
  // Walk to the last character so that a trailing 0x5C that is the second
  // byte of a double-byte character is not taken for a backslash.
  std::size_t last = std::string_view::npos;
  for (std::size_t i = 0; i < text.size();) {
    last = i;
    i += static_cast<std::size_t>(kit::sjis_char_length(text, i));
  }
  if (last == std::string_view::npos) return 0;
  // The tail is the whole last character, so each comparison below matches one complete character
  // and never half of one.
  std::string_view tail = text.substr(last);
  if (tail == "\\") return 1;
  if (tail == kFullWidthYen) return 2;
  return 0;
}

// Looks at one byte only. An option written with the full-width circle is found under '<' because
// prepare_line has replaced the circle.
LineKind line_kind(std::string_view prepared) {
  if (prepared.empty()) return LineKind::empty;
  switch (prepared[0]) {
    case ';':
    case '/': return LineKind::comment;
    case '#': return LineKind::define;
    case ':': return LineKind::label;
    case '@':
    case '*': return LineKind::command;
    case '!': return LineKind::assignment;
    case '<': return LineKind::option;
    case '>': return LineKind::speaker;
    case '=': return LineKind::line_wait;
    case '\\': return LineKind::page_wait;
    case '{': return LineKind::block_open;
    case '}': return LineKind::block_close;
    default: return LineKind::message;
  }
}

bool is_dropped_section_header(std::string_view line) { return line == "#RULE_SPR" || line == "#RULE_BG"; }

bool is_stored_section_header(std::string_view line) {
  return line == "#RULE_MAP_OLD" || line == "#RULE_ETC" || line == "#RULE_VIEWER";
}

std::optional<std::string> section_entry(std::string_view line) {
  if (line.empty() || line[0] == ';') return std::nullopt;
  // Tabs go before the comment search, so marks split by a tab still cut: "ab;\t;c" becomes
  // "AB;;C" and is stored as "AB".
  std::string entry = delete_tabs(kit::sjis_upper(line));
  if (std::size_t cut = find_comment(entry); cut != std::string::npos) entry.resize(cut);
  if (entry.empty()) return std::nullopt;
  return entry;
}

}  // namespace quor

namespace quor {
namespace {

// The code point of the UTF-8 character at the start of `text`, and its
// length; 0 for bytes that do not form one.
std::pair<std::uint32_t, std::size_t> decode_utf8(std::string_view text) {
  // The step through unsigned char keeps bytes from 0x80 up from being sign-extended, which would
  // break the mask tests below.
  auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])); };
  std::uint32_t first = byte(0);
  // The high bits of the first byte give the length; a continuation byte or another impossible
  // lead gives 0. The text must not be empty, as its first byte is read unchecked.
  std::size_t length = first < 0x80 ? 1 : (first & 0xE0) == 0xC0 ? 2 : (first & 0xF0) == 0xE0 ? 3 : (first & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || length > text.size()) return {0, 1};
  if (length == 1) return {first, 1};
  // The mask keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For E2
  // 82 AC the code goes from 0x2 to 0x82 to 0x20AC.
  std::uint32_t code = first & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {0, 1};
    code = (code << 6) | (byte(i) & 0x3F);
  }
  return {code, length};
}

}  // namespace

// Errors are appended to the caller's list, which is not cleared first.
std::optional<std::string> source_from_utf8(std::string_view utf8, std::vector<EncodingError>& errors) {
  if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
  if (auto whole = kit::utf8_to_sjis(utf8)) return whole;
  // Something does not convert: go line by line to name every bad line.
  std::string out;
  out.reserve(utf8.size());
  bool failed = false;
  int line = 0;
  std::size_t start = 0;
  while (start < utf8.size()) {
    std::size_t end = utf8.find('\n', start);
    // The piece keeps its LF, so the converted pieces join up with their line ends intact.
    end = end == std::string_view::npos ? utf8.size() : end + 1;
    std::string_view piece = utf8.substr(start, end - start);
    std::size_t bad = 0;
    if (auto converted = kit::utf8_to_sjis(piece, &bad)) {
      out += *converted;
    } else {
      auto [code_point, length] = decode_utf8(piece.substr(bad));
      // One entry per bad line, for the character at the reported offset; the loop goes on so that
      // later lines are checked too.
      errors.push_back({line, code_point, std::string(piece.substr(bad, length))});
      failed = true;
    }
    ++line;
    start = end;
  }
  if (failed) return std::nullopt;
  return out;
}

}  // namespace quor
