#pragma once
// Picture entries: the engine's own compressed picture format.
//
// An entry is a 16-byte header followed by an LZ stream. After the LZ stage
// an optional run-length stage and an optional per-lane delta stage turn the
// data into w x h pixels of four bytes each (blue, green, red, alpha; rows
// top-down), which is exactly the byte layout of a kit memory image.
//
// Header (little-endian):
//   0  2  unused: written as zero, never read
//   2  1  flags: kPictureTwoStages, kPictureDelta
//   3  1  bytes per pixel; only 4 is accepted
//   4  4  compressed size c: bytes of LZ stream after the header
//   8  4  intermediate size m: LZ output length when kPictureTwoStages is set
//   12 2  width
//   14 2  height
//
// Entries come from game archives and are untrusted: decoding checks every
// size, offset and copy, and a malformed entry yields no image and a message.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kit/image.h"

namespace quor {

constexpr std::size_t kPictureHeaderSize = 16;
constexpr std::uint8_t kPictureTwoStages = 0x40;  // the LZ output is run-length coded
constexpr std::uint8_t kPictureDelta = 0x80;      // each byte lane is delta coded

struct PictureHeader {
  std::uint8_t flags = 0;
  std::uint8_t bytes_per_pixel = 4;
  std::uint32_t compressed_size = 0;
  std::uint32_t intermediate_size = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
};

// Reads the 16 header bytes; false when the entry is shorter than that.
bool read_picture_header(std::span<const std::uint8_t> entry, PictureHeader& out);
std::vector<std::uint8_t> write_picture_header(const PictureHeader& header);

// Decodes one entry into `out` (32-bit with alpha). The stream may be followed
// by unrelated bytes; only the c bytes after the header are read. On failure
// `out` is left empty and `error` says what was wrong.
bool decode_picture(std::span<const std::uint8_t> entry, kit::Image& out, std::string& error);

// Encodes a memory image (an indexed image is expanded through its palette).
// Every combination of the run-length and delta stages is tried and the
// smallest entry is kept.
std::vector<std::uint8_t> encode_picture(const kit::Image& image);

// Encodes with exactly the stages in `flags` (kPictureTwoStages | kPictureDelta).
std::vector<std::uint8_t> encode_picture_with(const kit::Image& image, std::uint8_t flags);

}  // namespace quor
