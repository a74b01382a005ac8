/*
 * Builds archive files in memory and on disk for the tests. Scripts and pictures made here become
 * entries that packed() passes to the engine's own packer, while raw_archive() lays out header and
 * records by hand, for indexes the packer would not produce. The resulting bytes go to
 * write_file(), which puts them in a game folder. Packing and writing throw on failure, so a bad
 * fixture is not mistaken for a failed check.
 */
#pragma once
// Builders for archive fixtures: compiled scripts, pictures, raw index
// records, and files in temporary game folders.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/bytes.h"
#include "kit/files.h"
#include "kit/image.h"
#include "resources/archive.h"
#include "resources/archive_pack.h"
#include "resources/picture.h"

namespace quor::test {

using Bytes = std::vector<std::uint8_t>;

// A compiled script: header, code, label offsets, strings, label names.
inline Bytes compiled_script(const Bytes& code, const std::vector<std::uint16_t>& labels = {},
                             const std::vector<std::string>& strings = {},
                             const std::vector<std::string>& label_names = {}, std::uint16_t source_lines = 1) {
  Bytes body = code;
  for (std::uint16_t offset : labels) kit::append_u16(body, offset);
  // The comma keeps the NUL inside the loop body, so an empty string still adds one zero byte.
  for (const auto& s : strings) body.insert(body.end(), s.begin(), s.end()), body.push_back(0);
  for (const auto& s : label_names) body.insert(body.end(), s.begin(), s.end()), body.push_back(0);
  Bytes script;
  // The first field counts what follows the 16-byte header, not the header itself. Code {1, 2}
  // with one label and the string "a" gives 2 + 2 + 2 = 6.
  kit::append_u32(script, static_cast<std::uint32_t>(body.size()));
  kit::append_u32(script, static_cast<std::uint32_t>(code.size()));
  kit::append_u16(script, static_cast<std::uint32_t>(strings.size()));
  kit::append_u16(script, static_cast<std::uint32_t>(labels.size()));
  kit::append_u16(script, source_lines);
  kit::append_u16(script, 0);
  script.insert(script.end(), body.begin(), body.end());
  return script;
}

inline kit::Image solid_image(int width, int height, std::uint32_t argb) {
  kit::Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<std::size_t>(width) * height, argb);
  return image;
}

inline Bytes picture_entry(std::uint32_t argb, int width = 4, int height = 3) {
  return encode_picture(solid_image(width, height, argb));
}

// A fixture file, its folder made first; one that cannot be written ends the
// test with the reason.
inline void write_file(const std::filesystem::path& path, const Bytes& bytes) {
  std::filesystem::create_directories(path.parent_path());
  if (!kit::write_file(path, bytes)) throw std::runtime_error("cannot write " + path.string());
}

inline Bytes packed(ArchiveKind kind, const std::vector<PackEntry>& entries,
                    const ScrambleKey& key = default_scramble_key()) {
  Bytes out;
  std::string error;
  if (!pack_archive(kind, entries, key, out, error)) throw std::runtime_error("pack: " + error);
  return out;
}

// One index record for hand-made archives.
struct RawRecord {
  std::string name;
  std::uint32_t size;
  std::uint32_t offset;
  std::int32_t read_mark_base = 0;
};

// Header letters, record size and records as given; `data` follows the index.
inline Bytes raw_archive(const char letters[4], std::size_t record_size, const std::vector<RawRecord>& records,
                         bool scripts, const Bytes& data = {}) {
  // The four letters are copied without a check, so a test can pass a wrong signature or version.
  Bytes b = {static_cast<std::uint8_t>(letters[0]), static_cast<std::uint8_t>(letters[1]),
             static_cast<std::uint8_t>(letters[2]), static_cast<std::uint8_t>(letters[3])};
  kit::append_u16(b, static_cast<std::uint32_t>(record_size));
  kit::append_u16(b, static_cast<std::uint32_t>(records.size()));
  b.resize(16, 0xCC);  // reserved bytes are undefined
  for (const RawRecord& r : records) {
    // The name sits at the front of the record and the integers are aligned to its end, so
    // record_size must cover the name and 12 bytes of integers for scripts, 8 otherwise. With 12
    // bytes and no read-mark base, 4 are left for the name, and a name that fills them has no NUL.
    Bytes record(record_size, 0);
    std::copy(r.name.begin(), r.name.end(), record.begin());
    Bytes ints;
    if (scripts) kit::append_u32(ints, static_cast<std::uint32_t>(r.read_mark_base));
    kit::append_u32(ints, r.size);
    kit::append_u32(ints, r.offset);
    std::copy(ints.begin(), ints.end(), record.end() - static_cast<std::ptrdiff_t>(ints.size()));
    b.insert(b.end(), record.begin(), record.end());
  }
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// Reports are switched on but not echoed, so tests can count and search reporter.lines.
inline kit::Reporter quiet_reporter() {
  kit::Reporter reporter;
  reporter.enabled = true;
  reporter.echo = false;
  return reporter;
}

}  // namespace quor::test
