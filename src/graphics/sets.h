#pragma once
// The sprite and background set lists. A set is a header line "#" + name
// followed by entry lines up to the next line starting with "#" or the end
// of the list. Entry lines are "NAME[,X[,Y]]" (fields separated by "," or
// ":"); the first entry is the base picture, the others its parts.
//
// A part stands at X, Y only when its line holds a comma: a line whose
// fields are separated by ":" alone stands at 0, 0. Every reader of part
// lines (backgrounds, sprites, faces, the gallery) takes the offset from
// here, so they all place a part alike.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quor {

struct Engine;

// Upper-cased copy of a rule script's string table.
std::vector<std::string> set_list_from_strings(std::span<const std::string> strings);
// Reads both set lists from the rule scripts "_sprset" and "_bgset" of the
// scripts archive. A script that cannot be loaded is reported and leaves its
// list empty.
void load_set_lists(Engine&);

// Index of the first line equal to `name`, or -1.
int find_set(const std::vector<std::string>& list, std::string_view name);

struct SetEntry {
  std::string name;
  int body_y = 0;              // field 1: a sprite body line's vertical offset
  int part_x = 0, part_y = 0;  // a part line's offset: fields 1 and 2 after a comma, else 0
};
// Up to `max_entries` entry lines after the header at `header`.
std::vector<SetEntry> set_entries(const std::vector<std::string>& list, int header, int max_entries);

// Where the sets are written: sprites and faces in "_sprset", backgrounds
// in "_bgset".
inline constexpr std::string_view kSpriteSetScript = "_sprset";
inline constexpr std::string_view kBackgroundSetScript = "_bgset";

// Reports "GRA:" + name + " がない" for a set that the list of `set_script`
// does not hold.
void report_missing_set(Engine&, std::string_view name, std::string_view set_script);

}  // namespace quor
