/*
 * Detects edits in the source folders by comparing two snapshots of file sizes and write times,
 * without reading contents. A caller takes one snapshot, takes another later, passes both to
 * changed_sources, and can give the result to edited_script. Nothing is kept between calls.
 */
#include "authoring/watch.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace quor::authoring {

SourceSnapshot snapshot_sources(const std::vector<fs::path>& roots, const fs::path& skip) {
  SourceSnapshot snapshot;
  std::error_code ec;
  // Both sides are made canonical so that different spellings of one folder match; the weak form
  // also accepts a folder that does not exist yet.
  const fs::path skipped = skip.empty() ? fs::path() : fs::weakly_canonical(skip, ec);
  for (const fs::path& root : roots) {
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
    for (; it != end; it.increment(ec)) {
      if (ec) break;
      const fs::path& path = it->path();
      const std::string name = path.filename().string();
      const bool hidden = !name.empty() && name[0] == '.';
      if (it->is_directory(ec) && (hidden || (!skipped.empty() && fs::weakly_canonical(path, ec) == skipped))) {
        // Has to be called before the iterator advances, or the walk would enter the folder.
        it.disable_recursion_pending();
        continue;
      }
      if (hidden || !it->is_regular_file(ec)) continue;
      snapshot[path] = {it->file_size(ec), it->last_write_time(ec)};
    }
  }
  return snapshot;
}

std::vector<fs::path> changed_sources(const SourceSnapshot& before, const SourceSnapshot& after) {
  std::vector<fs::path> changed;
  for (const auto& [path, stamp] : after) {
    const auto it = before.find(path);
    // Any difference counts, including an older write time, as when a backup is restored.
    if (it == before.end() || it->second != stamp) changed.push_back(path);
  }
  // Deleted files count as changes, so a rename shows up under both its old and new path.
  for (const auto& [path, stamp] : before)
    if (!after.contains(path)) changed.push_back(path);
  std::sort(changed.begin(), changed.end());
  return changed;
}

std::string edited_script(const std::vector<fs::path>& changed) {
  std::string script;
  for (const fs::path& path : changed) {
    const std::string extension = path.extension().string();
    // The last script in the list wins: "a.S" and "b.S" give "b". Without a script the result is
    // empty.
    if (extension == ".S" || extension == ".s") script = path.stem().string();
  }
  return script;
}

}  // namespace quor::authoring
