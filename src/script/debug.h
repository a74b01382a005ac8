#pragma once
// Developer facilities of the script language: the report formats of the
// error reporter, the debug flag and the watch table.
//
// The reporter itself is the kit's (kit/report.h): a player run discards
// every report; with the debug option each report is kept (the list that
// "ERR_LOG.TXT" is written from at the end) and printed in UTF-8.
#include <array>
#include <string>
#include <string_view>

namespace quor {

struct Engine;

constexpr int kWatchEntries = 22;
constexpr int kWatchDisplayEntry = 20;  // the watch display flag lives in entry 20
constexpr int kWatchBlinkEntry = 21;    // the only entry with an effect

struct DebugState {
  int debug_flag = 0;  // set by DBG_MODE; nothing reads it
  std::array<int, kWatchEntries> watch{};  // operand code + 1 per entry
};

// Report kinds and their line formats:
//   1 run-time error   "NAME.S(LINE): MESSAGE"   (the story script, its line)
//   2 compile error    "NAME(LINE):(COMPILE) MESSAGE"
//   3 define error     "NAME(LINE):(DEFINE) MESSAGE"
//   4, 5 (unused)      "NAME(LINE): MESSAGE"
// All parts are Shift_JIS.
std::string format_report(int kind, std::string_view name, int line, std::string_view message);

// Reports a run-time error of the story script (kind 1). The message is
// `before` (UTF-8) + `middle` (Shift_JIS) + `after` (UTF-8), so that callers
// can put names and numbers from the script inside engine texts; nothing is
// converted or formatted when the reporter keeps nothing. Before any story
// script is loaded the message stands alone.
void report_script_error(Engine&, std::string_view before_utf8, std::string_view middle_sjis = {},
                         std::string_view after_utf8 = {});

// The same for a file or entry the script asked for and nobody found: the
// reporter also says where it was looked for (kit::report_missing).
void report_missing_script_file(Engine&, std::string_view before_utf8, std::string_view middle_sjis,
                                std::string_view after_utf8, std::string_view looked_in_utf8);

// True when sprite slot `slot` is skipped in this frame: watch entry 21 holds
// slot + 3 (WATCH 21 with the operand code slot + 2) and (frame counter >> 3) & 3
// is 0.
bool sprite_blinked_out(const DebugState&, int slot, int frame_counter);

}  // namespace quor
