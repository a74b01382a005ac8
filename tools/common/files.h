// Whole-file reads and writes for the command-line tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string_view>

namespace quor::tools {

// Reads the whole file into `out` (a byte vector or a string); false when it
// cannot be opened or read.
template <class Container>
bool read_file(const std::filesystem::path& path, Container& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Replaces the file with `size` bytes at `data`; false when it cannot.
inline bool write_file(const std::filesystem::path& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

inline bool write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  return write_file(path, bytes.data(), bytes.size());
}

inline bool write_file(const std::filesystem::path& path, std::string_view text) {
  return write_file(path, text.data(), text.size());
}

}  // namespace quor::tools
