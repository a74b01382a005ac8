/*
 * Builds a whole archive in memory from plain entries. A first pass upper-cases and checks the
 * names and test-parses each script, so the record size and total length are known before the
 * buffer is laid out. A second pass fills each index record in place and appends that entry's data
 * to the same buffer. The buffer is a usable archive only when the result is true.
 */
#include "resources/archive_pack.h"

#include <limits>
#include <unordered_set>

#include "kit/bytes.h"
#include "kit/sjis.h"

namespace quor {

namespace {

bool fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

}  // namespace

bool pack_archive(ArchiveKind kind, std::span<const PackEntry> entries, const ScrambleKey& key,
                  std::vector<std::uint8_t>& out, std::string& error) {
  out.clear();
  const bool scripts = kind == ArchiveKind::Scripts;
  if (entries.size() > 0xFFFF) return fail(error, "an archive holds at most 65535 entries");
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  std::size_t longest = 0;
  for (const PackEntry& entry : entries) {
    std::string name = kit::sjis_upper(entry.name);
    if (name.empty()) return fail(error, "an entry has an empty name");
    if (name.find('\0') != std::string::npos) return fail(error, "entry name contains a NUL byte");
    // Checked after upper-casing, so "a01" and "A01" clash; a lookup would reach only the first of
    // them.
    if (!seen.insert(name).second) return fail(error, "entry name " + name + " appears twice");
    if (scripts) {
      ScriptEntry parts;
      if (!parse_script_entry(entry.data, parts, error)) return fail(error, "script " + name + ": " + error);
    }
    longest = std::max(longest, name.size());
    names.push_back(std::move(name));
  }
  // Room for the longest name, its NUL and the 4-byte numbers. An 8-byte name in a script archive
  // gives 21: name at 0, NUL at 8, base at 9, size at 13, offset at 17.
  const std::size_t record_size = longest + (scripts ? 13 : 9);
  if (record_size > 0xFFFF) return fail(error, "entry names are too long for the index");

  const std::size_t data_start = 16 + record_size * entries.size();
  std::uint64_t total = data_start;
  for (const PackEntry& entry : entries) total += entry.data.size();
  // Keeps the 32-bit casts of size and offset below from losing bits.
  if (total > std::numeric_limits<std::uint32_t>::max()) return fail(error, "the archive would pass 4 GiB");

  out.assign(data_start, 0);
  out[0] = 'Q';
  out[1] = 'X';
  out[2] = scripts ? 'E' : kind == ArchiveKind::Music ? 'M' : 'P';
  out[3] = scripts ? '0' : '1';
  kit::write_u16(out, 4, static_cast<std::uint32_t>(record_size));
  kit::write_u16(out, 6, static_cast<std::uint32_t>(entries.size()));
  std::int64_t read_mark_base = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const PackEntry& entry = entries[i];
    const std::size_t record_at = 16 + i * record_size;
    const std::size_t record_end = record_at + record_size;
    std::copy(names[i].begin(), names[i].end(), out.begin() + static_cast<std::ptrdiff_t>(record_at));
    if (scripts) {
      if (read_mark_base > std::numeric_limits<std::int32_t>::max())
        return fail(error, "read-mark bases pass the largest 32-bit number");
      // Stored before this entry's own lines are added: counts of 10, 20 and 5 give bases 0, 10
      // and 30.
      kit::write_u32(out, record_end - 12, static_cast<std::uint32_t>(read_mark_base));
      read_mark_base += kit::read_u16(entry.data, 12);
    }
    kit::write_u32(out, record_end - 8, static_cast<std::uint32_t>(entry.data.size()));
    // The buffer's end is this entry's offset, so it must be written before the data is appended.
    kit::write_u32(out, record_end - 4, static_cast<std::uint32_t>(out.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), entry.data.begin(), entry.data.end());
    // The subspan makes key positions count from the entry's start, not the file's.
    if (scripts) scramble_script_entry(std::span(out).subspan(start, entry.data.size()), key);
  }
  return true;
}

}  // namespace quor
