#pragma once
// Little-endian fields of the file formats: archives, pictures, compiled
// scripts, sounds, bitmaps and the game configuration all store their numbers
// low byte first.
//
// Readers and writers take a span and the offset of the field in it. A field
// that does not lie wholly inside the span reads as 0 and is not written, so
// no offset, however wrong, touches a byte outside the span. That is a last
// guard, not the check itself: callers test sizes before reading a header or
// a record, so that a damaged file is refused with its own message. The
// functions are inline and inside a checked loop cost one compare and a load.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quor::kit {

// True when `width` bytes from `at` lie inside `size` bytes (no overflow for
// any `at`).
constexpr bool field_fits(std::size_t size, std::size_t at, std::size_t width) {
  return at <= size && width <= size - at;
}

inline std::uint16_t read_u16(std::span<const std::uint8_t> bytes, std::size_t at) {
  if (!field_fits(bytes.size(), at, 2)) return 0;
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

inline std::int16_t read_i16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::int16_t>(read_u16(bytes, at));
}

inline std::uint32_t read_u32(std::span<const std::uint8_t> bytes, std::size_t at) {
  if (!field_fits(bytes.size(), at, 4)) return 0;
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

inline std::int32_t read_i32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::int32_t>(read_u32(bytes, at));
}

// The low 16 or 32 bits of `value` into the field at `at`.
inline void write_u16(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
  if (!field_fits(bytes.size(), at, 2)) return;
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void write_u32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
  if (!field_fits(bytes.size(), at, 4)) return;
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The low `byte_count` bytes (0-4) of `value` at the end of `out`: 2 and 4
// for the number fields, 3 for a blue-green-red pixel of a bitmap.
inline void append_le(std::vector<std::uint8_t>& out, std::uint32_t value, int byte_count) {
  for (int i = 0; i < byte_count && i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline void append_u16(std::vector<std::uint8_t>& out, std::uint32_t value) { append_le(out, value, 2); }
inline void append_u32(std::vector<std::uint8_t>& out, std::uint32_t value) { append_le(out, value, 4); }

}  // namespace quor::kit
