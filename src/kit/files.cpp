#include "kit/files.h"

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
  const std::uintmax_t expected = fs::file_size(path, error);
  if (!error) {
    if (expected > max_bytes) return std::nullopt;
    out.reserve(static_cast<std::size_t>(expected));
  }
  char piece[1 << 16];
  while (in.read(piece, sizeof piece) || in.gcount() > 0) {
    const auto count = static_cast<std::size_t>(in.gcount());
    if (count > max_bytes - out.size()) return std::nullopt;
    out.insert(out.end(), piece, piece + count);
  }
  if (in.bad()) return std::nullopt;
  return out;
}

bool write_whole(const fs::path& path, const char* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(data, static_cast<std::streamsize>(size));
  out.close();  // a full disk shows when the last piece is flushed
  return !out.fail();
}

void list_folder(const fs::path& folder, FolderListing& listing) {
  listing.listed = true;
  std::error_code error;
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end; !error && it != end;
       it.increment(error)) {
    std::error_code type_error;
    if (!it->is_regular_file(type_error)) continue;
    const std::string name = it->path().filename().string();
    listing.name_by_upper.emplace(sjis_upper(name), name);
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> read_file(const fs::path& path, std::uintmax_t max_bytes) {
  return read_whole<std::vector<std::uint8_t>>(path, max_bytes);
}

std::optional<std::string> read_file_as_string(const fs::path& path, std::uintmax_t max_bytes) {
  return read_whole<std::string>(path, max_bytes);
}

bool write_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
  return write_whole(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool write_file(const fs::path& path, std::string_view bytes) { return write_whole(path, bytes.data(), bytes.size()); }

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

}  // namespace quor::kit
