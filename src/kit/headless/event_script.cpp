// The headless event file: one event a line, "FRAME verb arguments".
#include <charconv>
#include <climits>
#include <optional>

#include "kit/headless/headless.h"

namespace quor::kit {

namespace {

// Drops blanks at both ends, and '\r' at the back only, which lets files with CRLF line ends
// through. The result is a view into the same text.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits off the first blank-separated word.
std::string_view take_word(std::string_view& rest) {
  rest = trim(rest);
  std::size_t end = rest.find_first_of(" \t");
  std::string_view word = rest.substr(0, end);
  // The rest keeps the blank that ended the word; the drop and text verbs count on finding it
  // there. For "5 key 30" the word is "5" and the rest " key 30".
  rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
  return word;
}

std::optional<int> parse_int(std::string_view word, long long low, long long high) {
  // Read as long long so that the limits are compared before the value is narrowed to int.
  long long value = 0;
  if (word.empty()) return std::nullopt;
  const char* first = word.data();
  // from_chars takes a '-' but not a '+', so the plus of a line such as "3 wheel +2" is stepped
  // over by hand.
  if (*first == '+') ++first;
  auto [end, error] = std::from_chars(first, word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || value < low || value > high) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

std::optional<int> parse_button(std::string_view word) {
  if (word == "left") return kMouseLeft;
  if (word == "right") return kMouseRight;
  if (word == "middle") return kMouseMiddle;
  return std::nullopt;
}

// By PadButton and PadAxis.
constexpr const char* kPadButtonNames[kPadButtons] = {
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick",
    "leftshoulder", "rightshoulder", "dpup", "dpdown", "dpleft", "dpright"};
// A name's position in its table becomes the event's value through find_name, so reordering either
// table would make the script send a different button or axis.
constexpr const char* kPadAxisNames[kPadAxes] = {"leftx", "lefty", "rightx", "righty", "lefttrigger",
                                                 "righttrigger"};

// Returns the index of an exact, case-sensitive match. The array length is deduced, so the search
// covers the whole table.
template <std::size_t N>
std::optional<int> find_name(const char* const (&names)[N], std::string_view word) {
  for (std::size_t i = 0; i < N; ++i)
    if (word == names[i]) return static_cast<int>(i);
  return std::nullopt;
}

constexpr long long kCoordinateLimit = 1'000'000;

// Parses "verb arguments" into `event`; an empty result is success, else the problem.
std::string parse_action(std::string_view rest, InputEvent& event) {
  using Kind = InputEvent::Kind;
  // Each take_word shortens `rest`, which the lambdas below share by reference, so arguments must
  // be read in the order they stand on the line.
  std::string_view verb = take_word(rest);
  // Reads the next word as a number. `into` is written only on success, and `what` completes the
  // message, as in "bad wheel steps".
  auto number = [&](const char* what, long long low, long long high, int& into) -> std::string {
    auto value = parse_int(take_word(rest), low, high);
    if (!value) return std::string("bad ") + what;
    into = *value;
    return {};
  };
  // Refuses surplus words, so "4 key 30 31" is an error and not a key press with an ignored tail.
  auto no_more = [&]() -> std::string {
    return trim(rest).empty() ? std::string() : "unexpected text after the event";
  };
  auto position = [&]() -> std::string {
    std::string problem = number("x", -kCoordinateLimit, kCoordinateLimit, event.x);
    // y is read only after a good x, so the message names the first faulty argument.
    if (problem.empty()) problem = number("y", -kCoordinateLimit, kCoordinateLimit, event.y);
    return problem.empty() ? no_more() : problem;
  };
  if (verb == "move" || verb == "click") {
    event.kind = verb == "move" ? Kind::Move : Kind::Click;
    // The script has no button argument for a click, so it is the left one.
    if (event.kind == Kind::Click) event.value = kMouseLeft;
    return position();
  }
  if (verb == "press" || verb == "release") {
    event.kind = verb == "press" ? Kind::Press : Kind::Release;
    auto button = parse_button(take_word(rest));
    if (!button) return "button must be left, right or middle";
    event.value = *button;
    return no_more();
  }
  if (verb == "key" || verb == "keydown" || verb == "keyup") {
    event.kind = verb == "key" ? Kind::Key : verb == "keydown" ? Kind::KeyDown : Kind::KeyUp;
    std::string problem = number("scan code (1-255)", 1, 255, event.value);
    return problem.empty() ? no_more() : problem;
  }
  if (verb == "wheel") {
    event.kind = Kind::Wheel;
    std::string problem = number("wheel steps", -10000, 10000, event.value);
    return problem.empty() ? no_more() : problem;
  }
  if (verb == "pad" || verb == "paddown" || verb == "padup") {
    event.kind = verb == "pad" ? Kind::Pad : verb == "paddown" ? Kind::PadDown : Kind::PadUp;
    auto button = find_name(kPadButtonNames, take_word(rest));
    if (!button) return "unknown controller button";
    event.value = *button;
    return no_more();
  }
  if (verb == "padaxis") {
    event.kind = Kind::PadAxis;
    auto axis = find_name(kPadAxisNames, take_word(rest));
    if (!axis) return "unknown controller axis";
    event.value = *axis;
    const bool trigger = *axis == kPadLeftTrigger || *axis == kPadRightTrigger;
    // A trigger has no negative side, so "lefttrigger -1" is refused while "leftx -1" is fine. The
    // position goes into `amount` because `value` already holds the axis.
    std::string problem = number("axis value", trigger ? 0 : -32768, 32767, event.amount);
    return problem.empty() ? no_more() : problem;
  }
  if (verb == "close") {
    event.kind = Kind::Close;
    return no_more();
  }
  if (verb == "drop" || verb == "text") {
    // The rest of the line, inner blanks kept: one blank separates it from the verb.
    event.kind = verb == "drop" ? Kind::Drop : Kind::Text;
    // Only one blank goes: "5 text" followed by two blanks and "hi" types a blank and then "hi".
    // Blanks at the end of the line are gone already, since take_word trimmed both ends when it
    // read the verb.
    if (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    while (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    // A path loses its remaining leading blanks as well; typed text keeps them.
    if (event.kind == Kind::Drop) rest = trim(rest);
    if (rest.empty()) return verb == "drop" ? "missing path" : "missing text";
    event.text = std::string(rest);
    return {};
  }
  // Reached by a line that holds a frame number and nothing else.
  if (verb.empty()) return "missing event";
  return "unknown event '" + std::string(verb) + "'";
}

}  // namespace

bool parse_events(std::string_view text, std::vector<InputEvent>& out, std::string& error) {
  std::vector<InputEvent> events;
  int line_number = 0;
  std::size_t start = 0;
  // A newline at the end of the text does not start a further line. Blank and comment lines are
  // counted too, so the number in an error matches the one an editor shows.
  while (start < text.size()) {
    ++line_number;
    std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    // Moved on before the `continue` below, which would otherwise loop on the same line for ever.
    start = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view content = trim(line);
    if (content.empty() || content.front() == '#') continue;
    std::string_view rest = line;
    // The upper limit leaves room for queue(), which puts the release of a click or key at frame +
    // 1; INT_MAX itself would overflow there.
    auto frame = parse_int(take_word(rest), 0, INT_MAX - 1);
    InputEvent event;
    std::string problem = frame ? parse_action(rest, event) : "bad frame number";
    if (!problem.empty()) {
      error = "line " + std::to_string(line_number) + ": " + problem;
      return false;
    }
    // The frame is known to be present here, because a missing one has set `problem` above.
    event.frame = *frame;
    events.push_back(std::move(event));
  }
  // Appends, so the events of several scripts can be gathered in one list by repeated calls.
  out.insert(out.end(), std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
  error.clear();
  return true;
}

}  // namespace quor::kit
