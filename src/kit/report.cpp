/*
 * Counts, keeps and prints reports through the caller's Reporter; text becomes UTF-8 only for
 * stderr, while kept lines and the log stay in Shift_JIS.
 */
#include "kit/report.h"

#include <cstdio>

#include "kit/files.h"
#include "kit/sjis.h"

namespace quor::kit {

void report(Reporter& reporter, std::string_view formatted_sjis) {
  ++reporter.count;
  if (!reporter.enabled) return;
  reporter.lines.emplace_back(formatted_sjis);
  if (reporter.echo) std::fprintf(stderr, "%s\n", sjis_to_utf8(formatted_sjis).c_str());
}

void report_missing(Reporter& reporter, std::string_view message_sjis, std::string_view looked_in_utf8) {
  ++reporter.count;
  bool print = false;
  if (reporter.enabled) {
    reporter.lines.emplace_back(message_sjis);
    print = reporter.echo;
  } else if (reporter.tell_missing) {
    // emplace reports true only for a message not yet in the set, so a file asked for on every
    // frame prints once.
    print = reporter.told.emplace(message_sjis).second;
  }
  if (print)
    std::fprintf(stderr, "%s (looked for in %.*s)\n", sjis_to_utf8(message_sjis).c_str(),
                 static_cast<int>(looked_in_utf8.size()), looked_in_utf8.data());
}

void note_missing(Reporter& reporter, std::string_view message_sjis, std::string_view looked_in_utf8) {
  // Here `told` filters even when reports are enabled, whereas report_missing then prints each
  // repeat. Sharing the set also means that a message one has entered is not printed again by the
  // other's filter.
  const bool print = (reporter.enabled && reporter.echo) || reporter.tell_missing;
  if (print && reporter.told.emplace(message_sjis).second)
    std::fprintf(stderr, "%s (looked for in %.*s)\n", sjis_to_utf8(message_sjis).c_str(),
                 static_cast<int>(looked_in_utf8.size()), looked_in_utf8.data());
}

bool write_report_log(const Reporter& reporter, const std::string& path) {
  std::string log;
  for (const auto& line : reporter.lines) {
    log += line;
    log += "\r\n";
  }
  return write_file(path, log);
}

}  // namespace quor::kit
