#include "kit/report.h"

#include <cstdio>

#include "kit/files.h"
#include "kit/sjis.h"

namespace quor::kit {

void report(Reporter& reporter, std::string_view formatted_sjis) {
  if (!reporter.enabled) return;
  reporter.lines.emplace_back(formatted_sjis);
  if (reporter.echo) std::fprintf(stderr, "%s\n", sjis_to_utf8(formatted_sjis).c_str());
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
