#pragma once
// The error reporter. Every part of the engine and the tools reports bad data
// and script errors here. A player run keeps nothing; with `enabled` set (the
// debug option) each report is kept, printed to stderr in UTF-8 and can be
// written to a log file at the end.
#include <string>
#include <string_view>
#include <vector>

namespace quor::kit {

enum class ReportKind { Runtime = 1, Compile = 2, Define = 3 };

struct Reporter {
  bool enabled = false;  // debug option: keep and print reports
  bool echo = true;      // print to stderr when enabled
  std::vector<std::string> lines;  // Shift_JIS, formatted
};

// Keeps one formatted line (Shift_JIS) when enabled.
void report(Reporter&, std::string_view formatted_sjis);
// Writes every kept line to `path` (Shift_JIS, CRLF line ends); true on success.
bool write_report_log(const Reporter&, const std::string& path);

}  // namespace quor::kit
