// The backlog screen's display lines: the history cut to the text area.
#include <algorithm>

#include "kit/sjis.h"
#include "kit/utf8.h"
#include "player/backlog.h"
#include "text/glyphs.h"
#include "text/typing.h"

namespace quor {
namespace {

constexpr int kTextAreaMargin = 20;  // pixels of the text area's height no line uses

bool starts_prohibited(std::string_view text, std::size_t i) {
  int length = 1;
  return i < text.size() && is_line_start_prohibited(char_code_at(text, i, length));
}

// The character boundaries of text[0, end), each the start of a character.
std::vector<std::size_t> boundaries(std::string_view text, std::size_t end) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < end; i += static_cast<std::size_t>(kit::sjis_char_length(text, i))) starts.push_back(i);
  return starts;
}

// Where a line of at most `limit` bytes ends: `limit`, or one byte less
// when a double-byte character would straddle it.
std::size_t length_cut(std::string_view rest, std::size_t limit) {
  std::size_t i = 0;
  while (i < limit) {
    const auto length = static_cast<std::size_t>(kit::sjis_char_length(rest, i));
    if (i + length > limit) break;
    i += length;
  }
  return i;
}

// The ideographic comma and full stop, which may hang past a line's end.
bool starts_hanging_mark(std::string_view text, std::size_t i) {
  int length = 1;
  const int code = i < text.size() ? char_code_at(text, i, length) : 0;
  return code == 0x8141 || code == 0x8142;
}

// Moves a cut so that the next line does not start with a line-start
// prohibited character: a comma or full stop hangs in the line's spare cell
// (when what follows it may start a line); any other such character takes
// the characters before it down with it to the first one that may start a
// line. A line of nothing but such characters keeps its cut.
std::size_t keep_prohibited_off_start(std::string_view rest, std::size_t cut) {
  if (!starts_prohibited(rest, cut)) return cut;
  const std::size_t after = cut + static_cast<std::size_t>(kit::sjis_char_length(rest, cut));
  if (starts_hanging_mark(rest, cut) && !starts_prohibited(rest, after)) return after;
  const std::vector<std::size_t> starts = boundaries(rest, cut);
  for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
    if (*it == 0) break;
    if (!starts_prohibited(rest, *it)) return *it;
  }
  return cut;
}

// Hands each display line of `text` to `add` (see cut_page_text).
template <typename Add>
void cut_lines(std::string_view text, int chars_per_line, Add add) {
  // A line holds at least one character, whatever the layout says.
  const auto limit = static_cast<std::size_t>(std::max(2, 2 * chars_per_line - 2));
  std::size_t position = 0;
  while (position < text.size()) {
    const std::string_view rest = text.substr(position);
    std::size_t cut = rest.size() > limit ? length_cut(rest, limit) : rest.size();
    const std::size_t newline = rest.substr(0, cut).find('\n');
    if (newline != std::string_view::npos) {
      add(rest.substr(0, newline));
      position += newline + 1;
      continue;
    }
    if (cut < rest.size()) cut = keep_prohibited_off_start(rest, cut);
    add(rest.substr(0, cut));
    position += cut;
    // A full line's own "\n" ends it: it makes no empty line of its own.
    if (cut < rest.size() && rest[cut] == '\n') ++position;
  }
}

// ---------------------------------------------------------------------------
// The Western mode: lines cut by width, as the message window lays them out.

bool is_cjk(std::uint32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
         (cp >= 0x20000 && cp <= 0x3FFFF);
}

// The width of the word starting at `i` (to the next space, after a CJK
// character, or to the end), kerned after `before`.
int word_width(std::string_view text, std::size_t i, std::uint32_t before, const WesternAdvance& advance) {
  int width = 0;
  std::uint32_t previous = before;
  for (bool first = true; i < text.size(); first = false) {
    int length = 1;
    const std::uint32_t cp = kit::utf8_at(text, i, length);
    if (cp == ' ' || (!first && is_cjk(cp))) break;
    if (cp >= 0x20) width += advance(previous, cp);
    previous = cp;
    i += static_cast<std::size_t>(length);
    if (is_cjk(cp)) break;
  }
  return width;
}

std::string_view without_trailing_spaces(std::string_view line) {
  const std::size_t last = line.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : line.substr(0, last + 1);
}

// The display lines of one paragraph (text without "\n"); nothing for an
// empty one.
template <typename Add>
void cut_western_paragraph(std::string_view text, int width, bool by_words, const WesternAdvance& advance, Add add) {
  std::size_t start = 0, end = 0;
  bool holds_text = false;
  int column = 0;
  std::uint32_t previous = 0;  // 0: the pen is at a line's start
  const auto end_line = [&] {
    if (holds_text) add(without_trailing_spaces(text.substr(start, end - start)));
    holds_text = false;
    column = 0;
    previous = 0;
  };
  for (std::size_t i = 0; i < text.size();) {
    int length = 1;
    const std::uint32_t cp = kit::utf8_at(text, i, length);
    const std::size_t next = i + static_cast<std::size_t>(length);
    if (cp == ' ') {
      // Dropped at a line's start, and where it would cross the line's end.
      if (previous != 0 && column + advance(previous, cp) > width) end_line();
      else if (previous != 0) column += advance(previous, cp), previous = cp, end = next;
      i = next;
      continue;
    }
    if (cp >= 0x20) {
      const bool word_starts = previous == ' ' || is_cjk(previous) || is_cjk(cp);
      if (by_words && previous != 0 && word_starts && column + word_width(text, i, previous, advance) > width)
        end_line();
      if (previous != 0 && column + advance(previous, cp) > width) end_line();
      column += advance(previous, cp);
      previous = cp;
    }
    if (!holds_text) start = i, holds_text = true;
    end = next;
    i = next;
  }
  end_line();
}

template <typename Add>
void cut_western_lines(std::string_view text, int width, bool by_words, const WesternAdvance& advance, Add add) {
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    const std::string_view paragraph = text.substr(0, newline);
    bool any = false;
    cut_western_paragraph(paragraph, width, by_words, advance, [&](std::string_view line) {
      any = true;
      add(line);
    });
    if (!any && newline != std::string_view::npos) add(std::string_view());  // an empty line of its own
    if (newline == std::string_view::npos) break;
    text.remove_prefix(newline + 1);
  }
}

void add_header(const BacklogLists& lists, std::size_t k, std::vector<BacklogLine>& out) {
  if (k >= lists.voices.size()) return;
  const std::string_view voices = lists.voices[k];
  const std::size_t comma = voices.find(',');
  const std::string_view speaker = voices.substr(0, comma);
  const std::string_view voice = comma == std::string_view::npos ? std::string_view() : voices.substr(comma + 1);
  if (!speaker.empty() || !voice.empty()) out.push_back({std::string(speaker), std::string(voice), true});
}

void add_page(const BacklogLists& lists, std::size_t k, int chars_per_line, std::vector<BacklogLine>& out) {
  add_header(lists, k, out);
  const auto add = [&](std::string_view line) { out.push_back({std::string(line), {}, false}); };
  const std::string& text = lists.texts[k];
  if (text.find('[') == std::string::npos)
    cut_lines(text, chars_per_line, add);  // the common page: nothing to take out
  else
    cut_lines(without_text_commands(text), chars_per_line, add);
  out.push_back({});
}

}  // namespace

BacklogLayout backlog_layout(const GameConfig& c) {
  const auto& v = c.backlog_layout;
  BacklogLayout l;
  l.bar_x = v[0];
  l.bar_y = v[1];
  l.track_top = v[2];
  l.track_bottom = v[3];
  l.thumb_x = v[4];
  l.up_y = v[5];
  l.down_y = v[6];
  l.buttons_x = v[7];
  l.text_width = v[8];
  l.text_height = v[9];
  l.text_x = v[10];
  l.text_y = v[11];
  l.line_height = v[12];
  l.voice_x = v[13];
  return l;
}

int visible_lines(const BacklogLayout& l) {
  if (l.line_height <= 0) return 0;
  return std::clamp((l.text_height - kTextAreaMargin) / l.line_height, 0, kBacklogMostVisibleLines);
}

std::string without_text_commands(std::string_view text, bool utf8) {
  // A UTF-8 character's bytes are never "[" or "]"; a Shift_JIS second byte may be.
  const auto length_at = [&](std::size_t i) -> std::size_t {
    return utf8 ? 1 : static_cast<std::size_t>(kit::sjis_char_length(text, i));
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = length_at(i);
    if (length == 1 && text[i] == '[') {
      std::size_t close = i + 1;
      while (close < text.size() && text[close] != ']') close += length_at(close);
      if (close < text.size()) {
        i = close + 1;
        continue;
      }
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

void cut_page_text(std::string_view text, int chars_per_line, std::vector<std::string>& out) {
  cut_lines(text, chars_per_line, [&](std::string_view line) { out.emplace_back(line); });
}

void backlog_display_lines(const BacklogLists& lists, int chars_per_line, std::vector<BacklogLine>& out) {
  out.clear();
  for (std::size_t k = 0; k < lists.texts.size(); ++k) add_page(lists, k, chars_per_line, out);
}

void cut_western_page_text(std::string_view utf8, int width, bool by_words, const WesternAdvance& advance,
                           std::vector<std::string>& out) {
  cut_western_lines(utf8, width, by_words, advance, [&](std::string_view line) { out.emplace_back(line); });
}

void western_backlog_display_lines(const BacklogLists& lists, int width, bool by_words, const WesternAdvance& advance,
                                   std::vector<BacklogLine>& out) {
  out.clear();
  const auto add = [&](std::string_view line) { out.push_back({std::string(line), {}, false}); };
  for (std::size_t k = 0; k < lists.texts.size(); ++k) {
    add_header(lists, k, out);
    cut_western_lines(without_text_commands(lists.texts[k], true), width, by_words, advance, add);
    out.push_back({});
  }
}

}  // namespace quor
