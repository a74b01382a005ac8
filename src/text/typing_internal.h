#pragma once
// What the Japanese and the Western typing share inside the text module.
#include <cstdint>
#include <string_view>

namespace quor {

struct Engine;

// Runs one in-text command but ruby (the text between "[" and "]"); true
// when typing stops for this frame.
bool run_text_command(Engine&, std::string_view command);
// The closing bracket of the command that starts at `open`, or npos;
// `utf8` steps over UTF-8 characters instead of Shift_JIS ones.
std::size_t command_end(std::string_view line, std::size_t open, bool utf8 = false);
// Records the characters at the cursor for the laid-out view of the page.
void note_laid_out(Engine&, std::string_view bytes);
// Whether typing may go on after a character, by the speed and the modes.
bool keep_typing(const Engine&, int units);

}  // namespace quor
