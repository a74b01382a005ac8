#pragma once
// The error reporter. Every part of the engine and the tools reports bad data
// and script errors here. A player run keeps nothing; with `enabled` set (the
// debug option) each report is kept, printed to stderr in UTF-8 and can be
// written to a log file at the end. Every report is counted either way, so
// that a batch run can say how many it would have shown.
//
// A file or entry the game asks for and nobody finds is the most common fault
// of a new game, and the least visible one: the picture stays black, the
// sound silent. `report_missing` says where it was looked for as well, and a
// reporter that keeps nothing still prints it once per message when
// `tell_missing` is set (quor-headless sets it; a player's run stays silent).
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quor::kit {

enum class ReportKind { Runtime = 1, Compile = 2, Define = 3 };

struct Reporter {
  bool enabled = false;       // debug option: keep and print reports
  bool echo = true;           // print to stderr when enabled
  bool tell_missing = false;  // print missing files on stderr even when not enabled
  int count = 0;              // every report of the run, kept or not
  std::vector<std::string> lines;  // Shift_JIS, formatted
  std::set<std::string> told;      // missing-file messages printed while not enabled
};

// Keeps one formatted line (Shift_JIS) when enabled.
void report(Reporter&, std::string_view formatted_sjis);
// Reports a missing file or entry: `message_sjis` is kept like any report;
// what is printed adds " (looked for in LOOKED_IN)" (UTF-8). Printed when
// enabled, or once per message when `tell_missing` is set.
void report_missing(Reporter&, std::string_view message_sjis, std::string_view looked_in_utf8);
// A missing file that is not an error of the game (music numbers are silent
// when the game has no piece for them): printed, once per message, as
// report_missing prints, but neither kept nor counted.
void note_missing(Reporter&, std::string_view message_sjis, std::string_view looked_in_utf8);
// Writes every kept line to `path` (Shift_JIS, CRLF line ends); true on success.
bool write_report_log(const Reporter&, const std::string& path);

}  // namespace quor::kit
