/*
 * Reads, writes and looks up files through two kinds of call. Plain reads and writes go through
 * C++ streams, while the durable changes use POSIX descriptors, because a stream offers no way to
 * sync. A durable replacement runs in a fixed order: temporary file, data sync, close, rename,
 * folder sync. Lookups try the exact name first and walk a folder only when that misses, comparing
 * names by their sjis_upper form. Failures come back as false or nullopt, with no reason attached.
 */
#include "kit/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "kit/sjis.h"

namespace quor::kit {
namespace fs = std::filesystem;

namespace {

// Reads in pieces rather than trusting the size the folder reports: the file
// may change under us, and a folder opens but cannot be read.
template <class Bytes>
std::optional<Bytes> read_whole(const fs::path& path, std::uintmax_t max_bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Bytes out;
  std::error_code error;
  // The reported size only allows an early refusal and one allocation; when it is unknown, the
  // loop below still enforces the limit.
  const std::uintmax_t expected = fs::file_size(path, error);
  if (!error) {
    if (expected > max_bytes) return std::nullopt;
    out.reserve(static_cast<std::size_t>(expected));
  }
  char piece[1 << 16];
  // The last short piece makes read fail yet still counts: 70000 bytes arrive as 65536, then 4464
  // with a failed read, and the next gcount of 0 ends the loop.
  while (in.read(piece, sizeof piece) || in.gcount() > 0) {
    const auto count = static_cast<std::size_t>(in.gcount());
    // Subtracting cannot wrap, since out never grows past max_bytes, whereas adding to out.size()
    // could overflow near the type's maximum. With a limit of 100000, 34464 remain after the first
    // full piece.
    if (count > max_bytes - out.size()) return std::nullopt;
    out.insert(out.end(), piece, piece + count);
  }
  if (in.bad()) return std::nullopt;
  return out;
}

bool write_whole(const fs::path& path, const char* data, std::size_t size) {
  // Truncation discards the old contents on opening, so a failure later leaves a partial file;
  // replace_file_durably avoids that.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(data, static_cast<std::streamsize>(size));
  out.close();  // a full disk shows when the last piece is flushed
  return !out.fail();
}

void list_folder(const fs::path& folder, FolderListing& listing) {
  // Set before the walk, so a folder that cannot be opened counts as listed and empty and is not
  // tried again with this listing.
  listing.listed = true;
  std::error_code error;
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end; !error && it != end;
       it.increment(error)) {
    // Kept apart from the loop's error, so one entry whose type cannot be read is skipped without
    // ending the walk.
    std::error_code type_error;
    if (!it->is_regular_file(type_error)) continue;
    const std::string name = it->path().filename().string();
    listing.name_by_upper.emplace(sjis_upper(name), name);
  }
}

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    // write may accept only part of the data, so the pointer and the remaining size advance by
    // what was taken.
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// A new empty file beside `path` that no one else can have: its descriptor
// and name, or -1.
int create_temporary(const fs::path& path, std::string& name) {
  // The same folder keeps the later rename within one file system. For "save/a.dat" the pattern is
  // "save/~a.dat.XXXXXX", and mkostemp overwrites the X's in place, leaving the real name in
  // `name`.
  name = (path.parent_path() / (std::string(kTemporaryPrefix) + path.filename().string() + ".XXXXXX")).string();
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  // The file becomes the target: it gets the permissions a new file would
  // have, not the owner-only ones of a temporary file.
  static const mode_t kMask = [] {
    // The mask can be read only by setting it, so it is put back at once. This runs on the first
    // call only; later mask changes go unnoticed.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
  }();
  // With a mask of 022 this gives 0644.
  if (fd >= 0) ::fchmod(fd, 0666 & ~kMask);
  return fd;
}

}  // namespace

// A folder is synced through a descriptor opened for reading.
bool sync_folder(const fs::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

bool replace_file_durably(const fs::path& path, std::span<const std::uint8_t> bytes, FolderSync folder_sync) {
  std::string temporary;
  int fd = create_temporary(path, temporary);
  if (fd < 0) return false;
  // The data must be on disk before the rename, or a power loss could leave the new name on
  // incomplete contents.
  bool written = write_all(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  // close stands first so that the descriptor is released even when writing failed.
  written = ::close(fd) == 0 && written;
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return folder_sync == FolderSync::Later || sync_folder(path.parent_path());
}

bool rename_durably(const fs::path& from, const fs::path& to, FolderSync folder_sync) {
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  if (folder_sync == FolderSync::Later) return true;
  bool synced = sync_folder(to.parent_path());
  // A move between folders changes both, and sync_folder stands first so the second is synced even
  // if the first failed.
  if (from.parent_path() != to.parent_path()) synced = sync_folder(from.parent_path()) && synced;
  return synced;
}

bool remove_durably(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) return false;
  return sync_folder(path.parent_path());
}

bool make_folders(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  // This decides the result, so a folder that already existed counts as success.
  return fs::is_directory(folder, error);
}

bool folder_accepts_files(const fs::path& folder) {
  std::string probe;
  int fd = create_temporary(folder / "probe", probe);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

std::optional<std::vector<std::uint8_t>> read_file(const fs::path& path, std::uintmax_t max_bytes) {
  return read_whole<std::vector<std::uint8_t>>(path, max_bytes);
}

std::optional<std::vector<std::uint8_t>> read_file_head(const fs::path& path, std::size_t count) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The whole count is allocated whatever the file's size; a 3-byte file read with a count of 16
  // is then cut to 3.
  std::vector<std::uint8_t> out(count);
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count));
  if (in.bad()) return std::nullopt;
  out.resize(static_cast<std::size_t>(in.gcount()));
  return out;
}

std::optional<std::string> read_file_as_string(const fs::path& path, std::uintmax_t max_bytes) {
  return read_whole<std::string>(path, max_bytes);
}

bool write_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
  return write_whole(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool write_file(const fs::path& path, std::string_view bytes) { return write_whole(path, bytes.data(), bytes.size()); }

// A listing must be used with one folder only, as it does not record which. A file added after the
// listing was made is found by its exact name, not by another casing.
std::optional<fs::path> find_file_any_case(const fs::path& folder, std::string_view name, FolderListing& listing) {
  // Only a plain name: "/x" or "../x" would leave the folder.
  if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..") return std::nullopt;
  std::error_code error;
  fs::path exact = folder / name;
  if (fs::is_regular_file(exact, error)) return exact;
  if (!listing.listed) list_folder(folder, listing);
  const auto found = listing.name_by_upper.find(sjis_upper(name));
  if (found == listing.name_by_upper.end()) return std::nullopt;
  fs::path path = folder / found->second;
  // The listing may be older than the folder.
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  return path;
}

std::optional<fs::path> find_file_any_case(const fs::path& folder, std::string_view name) {
  FolderListing listing;
  return find_file_any_case(folder, name, listing);
}

namespace {

// The sub-folder of `folder` named `name` but for letter case.
std::optional<fs::path> find_folder_any_case(const fs::path& folder, const std::string& name) {
  std::error_code error;
  if (fs::is_directory(folder / name, error)) return folder / name;
  const std::string wanted = sjis_upper(name);
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_directory(error) && sjis_upper(it->path().filename().string()) == wanted)
      return folder / it->path().filename();
  }
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> find_path_any_case(const fs::path& path) {
  std::error_code error;
  if (fs::is_regular_file(path, error)) return path;
  if (!path.has_filename()) return std::nullopt;
  // Empty for a relative path, so the walk starts in the working folder. "Data/BGM/A.OGG" can thus
  // resolve through "data" and "data/bgm" to "data/bgm/a.ogg".
  fs::path folder = path.root_path();
  for (const fs::path& part : path.parent_path().relative_path()) {
    const std::string name = part.string();
    // Directory iteration does not yield these two names, so they are appended as they stand.
    if (name == "." || name == "..") {
      folder /= part;
      continue;
    }
    const auto found = find_folder_any_case(folder, name);
    if (!found) return std::nullopt;
    folder = *found;
  }
  return find_file_any_case(folder, path.filename().string());
}

}  // namespace quor::kit
