// The local date and time a headless run starts at, as a command line gives
// it. Only the one form is read, digits in fixed places, and the moment must
// exist in the calendar, so a typo is refused rather than rolled over into a
// neighbouring day.
#include <charconv>

#include "kit/headless/headless.h"

namespace quor::kit {
namespace {

bool read_digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
  for (std::size_t i = at; i < at + count; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  std::from_chars(text.data() + at, text.data() + at + count, out);
  return true;
}

}  // namespace

bool parse_local_time(std::string_view text, LocalTime& out, std::string& error) {
  error = "expected YYYY-MM-DDTHH:MM:SS, got '" + std::string(text) + "'";
  // 0123456789012345678
  // YYYY-MM-DDTHH:MM:SS
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':')
    return false;
  LocalTime t;
  if (!read_digits(text, 0, 4, t.year) || !read_digits(text, 5, 2, t.month) || !read_digits(text, 8, 2, t.day) ||
      !read_digits(text, 11, 2, t.hour) || !read_digits(text, 14, 2, t.minute) ||
      !read_digits(text, 17, 2, t.second))
    return false;
  if (t.year < 1970 || t.hour > 23 || t.minute > 59 || t.second > 59) return false;
  // The calendar gives the same moment back only for a day that exists.
  const LocalTime same = add_seconds(t, 0);
  if (same.year != t.year || same.month != t.month || same.day != t.day) return false;
  out = t;
  error.clear();
  return true;
}

}  // namespace quor::kit
