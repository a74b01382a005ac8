/*
 * Turns two rule scripts into upper-cased lists of lines and looks up sets in them. load_set_lists
 * fills both lists in the graphic cache; find_set then gives the index of a header line, and
 * set_entries splits the lines below that index into names and offsets.
 */
#include "graphics/sets.h"

#include "core/engine.h"
#include "kit/sjis.h"
#include "resources/text_fields.h"

namespace quor {

std::vector<std::string> set_list_from_strings(std::span<const std::string> strings) {
  std::vector<std::string> list;
  list.reserve(strings.size());
  for (const std::string& line : strings) list.push_back(kit::sjis_upper(line));
  return list;
}

namespace {

std::vector<std::string> load_rule_strings(Engine& e, std::string_view script) {
  std::vector<std::uint8_t> bytes;
  ScriptEntry entry;
  std::string error;
  // A failed read and a failed parse are reported alike, and both give an empty list.
  if (!load_script_entry(e.archives, script, bytes, e.kit.reporter) ||
      !parse_script_entry(bytes, entry, error)) {
    kit::report_missing(e.kit.reporter, kit::sjis("スクリプト") + std::string(script) + kit::sjis("がない"),
                        volumes_looked_in(e.archives.scripts));
    return {};
  }
  return set_list_from_strings(entry.strings);
}

}  // namespace

void load_set_lists(Engine& e) {
  e.graphic_cache.sprite_sets = load_rule_strings(e, kSpriteSetScript);
  e.graphic_cache.background_sets = load_rule_strings(e, kBackgroundSetScript);
}

int find_set(const std::vector<std::string>& list, std::string_view name) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The lists are upper-cased and the comparison is exact, so the name must come in upper case.
    if (list[i] == name) return static_cast<int>(i);
  }
  return -1;
}

std::vector<SetEntry> set_entries(const std::vector<std::string>& list, int header, int max_entries) {
  std::vector<SetEntry> entries;
  // The -1 of find_set ends here and gives no entries.
  if (header < 0) return entries;
  for (std::size_t i = static_cast<std::size_t>(header) + 1;
       i < list.size() && static_cast<int>(entries.size()) < max_entries; ++i) {
    const std::string& line = list[i];
    if (!line.empty() && line[0] == '#') break;
    SetEntry entry;
    entry.name = list_field(line, 0);
    entry.body_y = integer_field(line, 1);
    // "A,10,20" gives body_y 10 and the part offset 10, 20; "A:10:20" gives body_y 10 too, but the
    // part offset 0, 0.
    if (line.find(',') != std::string::npos) {
      entry.part_x = integer_field(line, 1);
      entry.part_y = integer_field(line, 2);
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

void report_missing_set(Engine& e, std::string_view name, std::string_view set_script) {
  kit::report_missing(e.kit.reporter, "GRA:" + std::string(name) + kit::sjis(" がない"),
                      "the sets of " + std::string(set_script) + " (a line \"" + kit::sjis_to_utf8(name) + "\")");
}

}  // namespace quor
