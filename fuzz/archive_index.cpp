// Archive index reader: any bytes as an archive file of every kind. An index
// that is accepted must answer every lookup with the first record of that
// name, and reading its entries from the file must stay inside the file.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit/files.h"
#include "resources/archive.h"

namespace {

const std::string& scratch_path() {
  static const std::string path = "/tmp/quor-fuzz-archive-" + std::to_string(getpid()) + ".qrx";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quor;
  const std::span<const std::uint8_t> bytes(data, size);
  bool any_accepted = false;
  for (ArchiveKind kind : {ArchiveKind::Scripts, ArchiveKind::Pictures, ArchiveKind::PictureNames, ArchiveKind::Music}) {
    ArchiveVolume volume;
    std::string error;
    if (!parse_archive_index(bytes, kind, volume, error)) continue;
    any_accepted = true;
    for (std::size_t i = 0; i < volume.names.size(); ++i) {
      const int found = find_archive_entry(volume, volume.names[i]);
      if (found < 0 || static_cast<std::size_t>(found) > i || volume.names[static_cast<std::size_t>(found)] != volume.names[i])
        __builtin_trap();
    }
  }
  // Entries are read from a file; only worth writing one when an index reads.
  if (!any_accepted || !kit::write_file(scratch_path(), bytes)) return 0;
  ArchiveVolume volume;
  std::string error;
  if (read_archive_index(scratch_path(), ArchiveKind::Music, volume, error)) {
    std::vector<std::uint8_t> entry;
    for (std::size_t i = 0; i < volume.names.size() && i < 64; ++i) {
      if (read_archive_entry(volume, static_cast<int>(i), entry, error) &&
          volume.offsets[i] + std::uint64_t{entry.size()} > size)
        __builtin_trap();
    }
  }
  return 0;
}
