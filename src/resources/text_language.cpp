/*
 * Turns the TOML language settings into a TextLanguage that is usable whatever the input holds.
 * load_text_language reads the file and passes its text to parse_text_language, which parses it,
 * reports unknown names and lets one reader per key fill in the result. Each reader changes its
 * field only after the value has passed its checks, so a problem in one setting leaves the others
 * unaffected. Problems are appended to the caller's list and not thrown.
 */
#include "resources/text_language.h"

#include <algorithm>
#include <filesystem>
#include <toml++/toml.h>

#include "kit/files.h"

namespace quor {
namespace {

constexpr std::size_t kMaxFontName = 256;  // fontconfig names are short; a longer one is a mistake

// A string value of `key` in `table`, or nullptr (reported) when it is not a string.
const std::string* string_value(const toml::table& table, std::string_view key, std::vector<std::string>& problems) {
  // A missing key is no problem and gives nullptr silently. The returned pointer refers into
  // `table`, so it must not outlive it.
  const toml::node* node = table.get(key);
  if (node == nullptr) return nullptr;
  if (const auto* value = node->as_string()) return &value->get();
  problems.push_back("text." + std::string(key) + " is not a string; the default is kept");
  return nullptr;
}

// Values are compared exactly, so "Western" is reported and not taken as "western".
void read_mode(const toml::table& text, TextLanguage& out, std::vector<std::string>& problems) {
  const std::string* mode = string_value(text, "mode", problems);
  if (mode == nullptr) return;
  if (*mode == "japanese") out.mode = TextMode::japanese;
  else if (*mode == "western") out.mode = TextMode::western;
  else problems.push_back("text.mode \"" + *mode + "\" is neither \"japanese\" nor \"western\"; japanese is kept");
}

void read_font(const toml::table& text, TextLanguage& out, std::vector<std::string>& problems) {
  const std::string* font = string_value(text, "font", problems);
  if (font == nullptr) return;
  // The cast matters for UTF-8: where char is signed, a byte such as 0xC3 is -61 and would count
  // as a control character, while unsigned it is 195 and passes.
  const bool printable = std::none_of(font->begin(), font->end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
  // The limit counts bytes, not characters: 256 bytes pass and 257 are refused.
  if (font->size() > kMaxFontName || !printable) {
    problems.push_back("text.font is longer than 256 bytes or holds control characters; the configured face is kept");
    return;
  }
  out.font = *font;
}

void read_line_breaking(const toml::table& text, TextLanguage& out, std::vector<std::string>& problems) {
  const std::string* breaking = string_value(text, "line_breaking", problems);
  if (breaking == nullptr) return;
  if (*breaking == "words") out.line_breaking = LineBreaking::words;
  else if (*breaking == "characters") out.line_breaking = LineBreaking::characters;
  else problems.push_back("text.line_breaking \"" + *breaking + "\" is neither \"words\" nor \"characters\"; words is kept");
}

// Only a TOML boolean is taken; the string "true" or the number 1 is reported.
void read_hanging_indent(const toml::table& text, TextLanguage& out, std::vector<std::string>& problems) {
  const toml::node* node = text.get("hanging_indent");
  if (node == nullptr) return;
  if (const auto* flag = node->as_boolean()) out.hanging_indent = flag->get();
  else problems.push_back("text.hanging_indent is not true or false; false is kept");
}

}  // namespace

TextLanguage parse_text_language(std::string_view toml_text, std::vector<std::string>& problems) {
  TextLanguage out;
  toml::table root;
  try {
    // A syntax error anywhere throws before `root` is assigned, so no setting from a partly valid
    // text is used.
    root = toml::parse(toml_text);
  } catch (const toml::parse_error& error) {
    problems.push_back("not TOML (" + std::string(error.description()) + "); the Japanese text mode is kept");
    return out;
  }
  // This also catches a setting written above the [text] header, such as a top-level "mode".
  for (const auto& [key, node] : root) {
    if (key.str() != "text") problems.push_back("unknown section or key \"" + std::string(key.str()) + "\" is ignored");
  }
  const toml::node* section = root.get("text");
  if (section == nullptr) return out;
  const toml::table* text = section->as_table();
  if (text == nullptr) {
    problems.push_back("text is not a table; the defaults are kept");
    return out;
  }
  // A new setting must be added to this list as well as given a reader, or it will be reported as
  // ignored while being applied.
  for (const auto& [key, node] : *text) {
    const std::string_view name = key.str();
    if (name != "mode" && name != "font" && name != "line_breaking" && name != "hanging_indent")
      problems.push_back("unknown key text." + std::string(name) + " is ignored");
  }
  read_mode(*text, out, problems);
  read_font(*text, out, problems);
  read_line_breaking(*text, out, problems);
  read_hanging_indent(*text, out, problems);
  return out;
}

TextLanguage load_text_language(const std::string& path, std::vector<std::string>& problems) {
  constexpr std::uintmax_t kMaxFileSize = 65536;  // a few lines; anything larger is not this file
  std::error_code ec;
  // A path that is absent or not a regular file gives the defaults without a report. The
  // error_code overload keeps a failed file query from throwing.
  if (!std::filesystem::is_regular_file(path, ec)) return {};
  auto text = kit::read_file_as_string(path, kMaxFileSize);
  if (!text) {
    problems.push_back("cannot be read or is larger than 64 KB; the Japanese text mode is kept");
    return {};
  }
  return parse_text_language(*text, problems);
}

// These names are the spellings read_mode and read_line_breaking accept, so a name written out can
// be read back.
std::string_view text_mode_name(TextMode mode) { return mode == TextMode::western ? "western" : "japanese"; }

std::string_view line_breaking_name(LineBreaking breaking) {
  return breaking == LineBreaking::characters ? "characters" : "words";
}

}  // namespace quor
