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

// The first `count` bytes of the file, or all of a shorter one; nullopt when
// it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> read_file_head(const std::filesystem::path& path, std::size_t count);

// Replaces the file with `bytes`; false when it cannot be created or not every
// byte reached it. Folders on the way are not made.
bool write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
bool write_file(const std::filesystem::path& path, std::string_view bytes);

// Writes that survive a crash or a power loss at any moment: the file is
// either as it was or complete. The bytes go to a temporary file in the same
// folder (named "~" + the file name + a unique suffix), which is flushed and
// synced, then renamed over `path`, and the folder is synced so that the
// rename itself is kept. False when any step failed; the temporary file is
// then removed and `path` is untouched.
//
// Several changes of one folder may leave the folder's sync to the last of
// them (FolderSync::Later): until then a power loss may undo the renames not
// yet synced, each file then being as it was before its own rename, never
// half written.
enum class FolderSync { Now, Later };
bool replace_file_durably(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                          FolderSync = FolderSync::Now);
// A rename and a removal that are kept once they returned true (the folder
// is synced). Renaming onto an existing file replaces it in one step.
bool rename_durably(const std::filesystem::path& from, const std::filesystem::path& to,
                    FolderSync = FolderSync::Now);
bool remove_durably(const std::filesystem::path& path);
// Keeps the folder's changes so far (renames, new and removed names).
bool sync_folder(const std::filesystem::path& folder);
// The prefix of the temporary files above: a crash may leave one behind.
constexpr std::string_view kTemporaryPrefix = "~";
// Makes the folder and its parents; true when it exists as a folder.
bool make_folders(const std::filesystem::path& folder);
// True when a file can be created in the folder (tried, then removed): a
// folder of a read-only mount or of another user is not.
bool folder_accepts_files(const std::filesystem::path& folder);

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

// A path of the game's (every part of it may differ in letter case from the
// file system's names): the exact path when the file exists, else the one
// found by matching each folder and the file's name without regard to case;
// nullopt when there is none.
std::optional<std::filesystem::path> find_path_any_case(const std::filesystem::path& path);

}  // namespace quor::kit
