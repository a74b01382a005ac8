#pragma once
// Whole files and file names looked up without regard to letter case.
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quor::kit {

constexpr std::uintmax_t kAnyFileSize = std::numeric_limits<std::uintmax_t>::max();

// The whole file; nullopt when it cannot be opened or read (a folder, say) or
// holds more than `max_bytes`, which lets a caller refuse a huge file before
// it is in memory.
std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path,
                                                   std::uintmax_t max_bytes = kAnyFileSize);
// The same bytes in a string (sources, settings, dumps).
std::optional<std::string> read_file_as_string(const std::filesystem::path& path,
                                               std::uintmax_t max_bytes = kAnyFileSize);

// Replaces the file with `bytes`; false when it cannot be created or not every
// byte reached it. Folders on the way are not made.
bool write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
bool write_file(const std::filesystem::path& path, std::string_view bytes);

// Game data comes from file systems that ignore letter case, so its names are
// matched by their kit::sjis_upper form. A listing of one folder's regular
// files by that form, made on the first lookup that the exact name misses and
// kept by whoever looks up often in the same folder.
struct FolderListing {
  bool listed = false;
  std::unordered_map<std::string, std::string> name_by_upper;  // the first of names equal but for case wins
};

// The regular file `name` in `folder` ("" is the working folder): the exact
// name when it exists, else the one whose name differs only in letter case;
// nullopt when there is none or `name` is not a plain file name (empty, or
// with a '/').
std::optional<std::filesystem::path> find_file_any_case(const std::filesystem::path& folder, std::string_view name);
std::optional<std::filesystem::path> find_file_any_case(const std::filesystem::path& folder, std::string_view name,
                                                        FolderListing& listing);

}  // namespace quor::kit
