/*
 * Builds the text of script error reports and hands it to the kit's reporter, placing a run-time
 * error at the story slot's script name and line once a script is loaded.
 */
#include "script/debug.h"

#include "core/engine.h"
#include "kit/sjis.h"

namespace quor {

std::string format_report(int kind, std::string_view name, int line, std::string_view message) {
  std::string_view separator = kind == 2 ? "):(COMPILE) " : kind == 3 ? "):(DEFINE) " : "): ";
  std::string out(name);
  if (kind == 1) out += ".S";
  out += "(" + std::to_string(line);
  out += separator;
  out += message;
  return out;
}

void report_script_error(Engine& e, std::string_view before_utf8, std::string_view middle_sjis,
                         std::string_view after_utf8) {
  // Leaves before kit::sjis runs, so a disabled reporter costs no conversion; the count is raised
  // here because kit::report is not reached.
  if (!e.kit.reporter.enabled) {
    ++e.kit.reporter.count;  // counted all the same
    return;
  }
  const ScriptSlot& story = e.interpreter.slots[kStorySlot];
  std::string message = kit::sjis(before_utf8);
  message += middle_sjis;
  message += kit::sjis(after_utf8);
  // Before the first script is loaded there is no place to name.
  kit::report(e.kit.reporter, story.name.empty() ? message : format_report(1, story.name, story.line, message));
}

void report_missing_script_file(Engine& e, std::string_view before_utf8, std::string_view middle_sjis,
                                std::string_view after_utf8, std::string_view looked_in_utf8) {
  const ScriptSlot& story = e.interpreter.slots[kStorySlot];
  std::string message = kit::sjis(before_utf8);
  message += middle_sjis;
  message += kit::sjis(after_utf8);
  kit::report_missing(e.kit.reporter, story.name.empty() ? message : format_report(1, story.name, story.line, message),
                      looked_in_utf8);
}

// The shift holds a phase for 8 frames and the mask makes four phases, so the sprite is skipped in
// frames 0 to 7 of every 32 and drawn in 8 to 31.
bool sprite_blinked_out(const DebugState& debug, int slot, int frame_counter) {
  return debug.watch[kWatchBlinkEntry] == slot + 3 && ((frame_counter >> 3) & 3) == 0;
}

}  // namespace quor
