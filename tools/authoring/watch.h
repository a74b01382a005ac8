#pragma once
// What quor-build --watch compares between two looks at the sources: every
// file under the source and asset folders (hidden ones left out) with its
// size and modification time.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quor::authoring {

using SourceSnapshot = std::map<std::filesystem::path, std::pair<std::uintmax_t, std::filesystem::file_time_type>>;

// `skip` (the game folder, when it lies inside a root) is not looked into.
SourceSnapshot snapshot_sources(const std::vector<std::filesystem::path>& roots, const std::filesystem::path& skip);

// The files added, changed or removed from `before` to `after`, in path order.
std::vector<std::filesystem::path> changed_sources(const SourceSnapshot& before, const SourceSnapshot& after);

// The script a change list points at: the stem of its last ".S" file, or
// "" when no script changed.
std::string edited_script(const std::vector<std::filesystem::path>& changed);

}  // namespace quor::authoring
