// The headless display's sizes and mode list as a command line gives them.
// Only plain decimal digits are read: no sign, blank or trailing text, so a
// typo is refused rather than read as a neighbouring value.
#include <charconv>
#include <optional>

#include "kit/headless/headless.h"

namespace quor::kit {

namespace {

// The one upper bound for width and height alike: parse_side tests against it and both error
// messages print it, so the texts follow when the number changes.
constexpr int kMaxDisplaySide = 16384;

std::optional<int> parse_side(std::string_view digits) {
  // Emptiness is tested first because front() needs a character. The digit test is needed because
  // from_chars would itself accept a leading '-'.
  if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
  int value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // "640a" converts to 640 but stops at the 'a', so the end position must be compared too. A
  // number too large for int comes back as an error code.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (value < 1 || value > kMaxDisplaySide) return std::nullopt;
  return value;
}

// Splits "AxBxC" into its parts at 'x' (or 'X').
std::vector<std::string_view> split_at_x(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Runs one step past the last character so that the end of the text closes the last part.
  // "640x480" gives "640" and "480", "640x" gives "640" and an empty part, and an empty text gives
  // one empty part; parse_side refuses the empty ones.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == 'x' || text[i] == 'X') {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool read_size(std::string_view width_text, std::string_view height_text, int& width, int& height) {
  auto w = parse_side(width_text);
  auto h = parse_side(height_text);
  // Both sides are checked before either is written, so a bad height leaves the caller's width as
  // it was.
  if (!w || !h) return false;
  width = *w;
  height = *h;
  return true;
}

}  // namespace

bool parse_display_size(std::string_view text, int& width, int& height, std::string& error) {
  std::vector<std::string_view> parts = split_at_x(text);
  // The count is tested first: without an 'x' there is no parts[1] to read.
  if (parts.size() != 2 || !read_size(parts[0], parts[1], width, height)) {
    error = "expected WxH with sides of 1 to " + std::to_string(kMaxDisplaySide) + ", got '" +
            std::string(text) + "'";
    return false;
  }
  return true;
}

bool parse_display_modes(std::string_view text, std::vector<DisplayMode>& out, std::string& error) {
  std::vector<DisplayMode> modes;
  std::size_t start = 0;
  // With <=, a list ending in a comma yields one more, empty item, which is refused. An empty text
  // fails the same way, so success means at least one mode.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    std::string_view item =
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    std::vector<std::string_view> parts = split_at_x(item);
    DisplayMode mode;
    // The depth is compared as text, so "032" is refused although its value would fit.
    if (parts.size() != 3 || !read_size(parts[0], parts[1], mode.width, mode.height) ||
        (parts[2] != "16" && parts[2] != "32")) {
      error = "expected WxHxBPP (sides of 1 to " + std::to_string(kMaxDisplaySide) + ", BPP 16 or 32), got '" +
              std::string(item) + "'";
      return false;
    }
    mode.bits = parts[2] == "16" ? 16 : 32;
    modes.push_back(mode);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  out = std::move(modes);
  return true;
}

}  // namespace quor::kit
