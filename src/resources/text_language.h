#pragma once
// The game's language settings, "quor.toml" beside "_CONFIG.QRX": which text
// mode the engine draws in and, for translated games, the font and the line
// breaking. The 2048-byte configuration file keeps its layout; a game without
// "quor.toml" is a Japanese game, exactly as before.
//
//   [text]
//   mode = "western"            # "japanese" (the default) or "western"
//   font = "DejaVu Sans"        # a fontconfig family name; empty: the configured face
//   line_breaking = "words"     # western: "words" (at spaces) or "characters"
//   hanging_indent = false      # western: wrapped lines start one indent in
//
// The file is outside data: a value of the wrong type or out of its list is
// reported and the default kept; unknown keys are reported and ignored.
#include <string>
#include <string_view>
#include <vector>

namespace quor {

inline constexpr const char* kTextLanguageFileName = "quor.toml";  // found in any letter case

enum class TextMode { japanese, western };
enum class LineBreaking { words, characters };

struct TextLanguage {
  TextMode mode = TextMode::japanese;
  std::string font;  // UTF-8 fontconfig family; empty: the face the configuration and settings choose
  LineBreaking line_breaking = LineBreaking::words;
  bool hanging_indent = false;
};

// In the Western mode the engine's text is UTF-8; otherwise Shift_JIS.
inline bool text_is_utf8(const TextLanguage& language) { return language.mode == TextMode::western; }

// Reads the settings from TOML text. Every problem is appended to `problems`
// (UTF-8, one sentence each) and leaves that setting at its default.
TextLanguage parse_text_language(std::string_view toml_text, std::vector<std::string>& problems);

// Reads "quor.toml" from `path`: the defaults when there is no such file,
// else parse_text_language of its text.
TextLanguage load_text_language(const std::string& path, std::vector<std::string>& problems);

std::string_view text_mode_name(TextMode mode);
std::string_view line_breaking_name(LineBreaking breaking);

}  // namespace quor
