// The README's table of the state dump against the dump itself: every part
// the dump writes has a row, and every row names a part the dump writes. A
// new dump part passes once its row is added to the table.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/state_dump.h"
#include "kit/files.h"
#include "support/engine_rig.h"
#include "support/paths.h"

namespace quor {
namespace {

// The top-level keys of a dump: its lines at the first indent.
std::set<std::string> dump_parts(const std::string& dump) {
  std::set<std::string> parts;
  static const std::regex top_key(R"re(^  "([^"]+)":)re");
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);)
    if (std::smatch m; std::regex_search(line, m, top_key)) parts.insert(m[1]);
  return parts;
}

// The names in backquotes in the first column of the first table after
// `heading` in `text`.
std::set<std::string> table_keys(const std::string& text, const std::string& heading) {
  std::set<std::string> keys;
  std::size_t at = text.find(heading);
  if (at == std::string::npos) return keys;
  std::istringstream lines(text.substr(at + heading.size()));
  static const std::regex quoted("`([^`]+)`");
  bool in_table = false;
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("|")) {
      if (in_table) break;
      continue;
    }
    in_table = true;
    std::string first = line.substr(1, line.find('|', 1) - 1);
    for (auto it = std::sregex_iterator(first.begin(), first.end(), quoted); it != std::sregex_iterator(); ++it)
      keys.insert((*it)[1]);
  }
  return keys;
}

TEST(StateDumpReadme, TheTableNamesEveryPartOfTheDumpAndNoOther) {
  test::EngineRig rig;
  const std::set<std::string> parts = dump_parts(dump_engine_state(rig.e));
  ASSERT_GT(parts.size(), 5u);  // the reader above found the parts

  const auto readme = kit::read_file_as_string(test::source_dir() / "README.md");
  ASSERT_TRUE(readme);
  const std::set<std::string> rows = table_keys(*readme, "The state dump is a JSON object");
  for (const std::string& part : parts)
    EXPECT_TRUE(rows.contains(part)) << "README.md: the state dump table has no row for \"" << part << "\"";
  for (const std::string& row : rows)
    EXPECT_TRUE(parts.contains(row)) << "README.md: the state dump table names \"" << row << "\", which the dump does not write";
}

}  // namespace
}  // namespace quor
