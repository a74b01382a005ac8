// docs/script-language.md against the compiler's keyword table: every
// command has its section, every section names real commands, and every
// section's example compiles, without errors, into that command.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kit/files.h"
#include "kit/sjis.h"
#include "script/compile_fixtures.h"
#include "script/compiler.h"
#include "support/paths.h"

namespace quor {
namespace {

struct CommandSection {
  std::vector<std::string> names;  // "### BG, GRA"
  std::string examples;            // the fenced blocks of the section, joined
};

// The "### " sections under the "## Commands: ..." headings.
std::vector<CommandSection> command_sections(const std::string& page) {
  std::vector<CommandSection> sections;
  std::istringstream lines(page);
  bool in_commands = false, in_block = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("```")) {
      in_block = !in_block;
      continue;
    }
    if (in_block) {
      if (in_commands && !sections.empty()) sections.back().examples += line + "\n";
      continue;
    }
    if (line.starts_with("## ")) {
      in_commands = line.starts_with("## Commands:");
    } else if (in_commands && line.starts_with("### ")) {
      CommandSection section;
      std::istringstream names(line.substr(4));
      for (std::string name; std::getline(names, name, ',');) {
        name.erase(0, name.find_first_not_of(' '));
        section.names.push_back(name);
      }
      sections.push_back(section);
    }
  }
  return sections;
}

// The record kinds each command name compiles to: the keyword table, the
// choice words, and the second records of OBJ_SET and OBJ_ANIM.
std::map<std::string, std::set<int>> command_kinds() {
  std::map<std::string, std::set<int>> kinds;
  for (const Keyword& k : kKeywords) {
    if (k.text == "EOC") continue;
    std::string name(k.text);
    if (name.ends_with(' ')) name.pop_back();
    kinds[name].insert(static_cast<int>(k.kind));
  }
  kinds["SELECT"] = {static_cast<int>(RecordKind::select)};
  kinds["SWITCH"] = {static_cast<int>(RecordKind::switch_)};
  kinds["CLICKMAP"] = {static_cast<int>(RecordKind::clickmap)};
  kinds["OBJ_SET"].insert(static_cast<int>(RecordKind::obj_set_position));
  kinds["OBJ_ANIM"].insert(static_cast<int>(RecordKind::obj_anim_position));
  return kinds;
}

// Whether `examples` has a line that starts with "@NAME" as a whole word.
bool shows(const std::string& examples, const std::string& name) {
  std::istringstream lines(examples);
  for (std::string line; std::getline(lines, line);) {
    line.erase(0, line.find_first_not_of(" \t"));
    const std::string head = "@" + name;
    if (line.starts_with(head) && (line.size() == head.size() || line[head.size()] == ' ')) return true;
    // The one-line IF form carries its command after the condition.
    if (line.find(" " + head + " ") != std::string::npos || line.ends_with(" " + head)) return true;
  }
  return false;
}

TEST(ScriptLanguageDoc, EveryCommandOfTheKeywordTableHasACompilingExample) {
  const auto page = kit::read_file_as_string(test::source_dir() / "docs" / "script-language.md");
  ASSERT_TRUE(page);
  const std::vector<CommandSection> sections = command_sections(*page);
  const std::map<std::string, std::set<int>> kinds = command_kinds();

  std::set<std::string> documented;
  for (const CommandSection& section : sections) {
    SCOPED_TRACE("### " + section.names.front());
    const test::CompiledRecords records = test::compile_records(section.examples);
    for (const auto& error : records.errors)
      ADD_FAILURE() << "line " << error.line << ": " << kit::sjis_to_utf8(error.message);
    for (const std::string& name : section.names) {
      documented.insert(name);
      auto known = kinds.find(name);
      if (known == kinds.end()) {
        ADD_FAILURE() << name << " is no command of the keyword table";
        continue;
      }
      EXPECT_TRUE(shows(section.examples, name)) << "no example line of @" << name;
      bool compiled_into = false;
      for (const auto& record : records.records)
        compiled_into = compiled_into || (!record.empty() && known->second.contains(record[0]));
      EXPECT_TRUE(compiled_into) << "the example compiles into no " << name << " record";
    }
  }
  for (const auto& [name, kind] : kinds)
    EXPECT_TRUE(documented.contains(name)) << "docs/script-language.md has no section for " << name;
}

}  // namespace
}  // namespace quor
