#pragma once
// Building archive files (the archive tool and test fixtures use this).
//
// Names are upper-cased. Script archives get kind letter 'E' and version
// '0', records of the longest name + 13 bytes, each entry scrambled from byte
// 16 and a read-mark base that is the sum of the source line counts (header
// field at 12) of the entries before it. The other kinds get version '1',
// kind letter 'P' (pictures and picture names) or 'M' (music), and records of
// the longest name + 9 bytes. Entry data follows the index in entry order.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "resources/archive.h"

namespace quor {

struct PackEntry {
  std::string name;  // Shift_JIS
  std::vector<std::uint8_t> data;  // scripts: the plain compiled script
};

// False with `error` for an empty or repeated name, a script entry that does
// not load into a script slot, or an archive past the format's limits.
bool pack_archive(ArchiveKind kind, std::span<const PackEntry> entries, const ScrambleKey& key,
                  std::vector<std::uint8_t>& out, std::string& error);

}  // namespace quor
