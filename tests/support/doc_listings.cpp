/*
 * Reads the page line by line, remembers the latest path line and stores the fenced block that
 * follows under that path.
 */
#include "support/doc_listings.h"

#include <regex>
#include <sstream>

namespace quor::test {

std::map<std::string, std::string> page_listings(const std::string& page, const std::string& prefix) {
  std::map<std::string, std::string> out;
  const std::regex named("^`(" + prefix + "[^`]+)`:?$");
  std::istringstream lines(page);
  std::string line, path;
  while (std::getline(lines, line)) {
    std::smatch m;
    if (std::regex_match(line, m, named)) {
      path = m[1];
      continue;
    }
    if (path.empty() || !line.starts_with("```")) {
      // Blank lines may stand between path and fence; other text drops the path, so later blocks
      // are not credited to it.
      if (!line.empty()) path.clear();
      continue;
    }
    std::string body;
    while (std::getline(lines, line) && !line.starts_with("```")) body += line + "\n";
    out[path] = body;
    path.clear();
  }
  return out;
}

}  // namespace quor::test
