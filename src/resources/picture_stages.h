#pragma once
// The three coding stages of picture entries, usable on their own (the picture
// codec, tests and benchmarks build on them).
//
// LZ stream: a flag byte precedes every group of eight items, its bits used
// from the most significant down; bit 0 = one literal byte, bit 1 = a token:
//   0xxxxx11              literal run of (x >> 2) + 9 bytes (9-40)
//   0ddddd ll (ll != 3)   short match, length ll + 2 (2-4), distance d + 1 (1-32)
//   10dddddd dddd llll    medium match, length l + 3 (3-18), distance d + 1 (1-1024)
//   11dddddd dddddddd z   long match, distance d + 1 (1-16384), length z + 3
//                         (3-255), or 256 / 1024 / 4096 for z = 0xFD / 0xFE / 0xFF
// A match copies byte by byte from `distance` back, so it may overlap itself.
//
// Run-length stream: control f < 0x80 copies f + 1 literal bytes; f >= 0x80
// with a byte u repeats a pattern of ((f >> 5) & 3) + 1 bytes
// ((f & 0x1F) << 8) + u + 1 times, cut to what fits in the output.
//
// Delta: each of the four byte lanes holds the difference to the same lane of
// the previous pixel.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quor {

// Fills all of `out` from `stream`. The last item may reach past the end of
// `out`; the excess is dropped. False (with `error`) when the stream ends
// early or a match reaches before the start of the output.
bool lz_decode(std::span<const std::uint8_t> stream, std::span<std::uint8_t> out, std::string& error);

// Fills all of `out` from `stream`; false when the stream ends early.
bool rle_decode(std::span<const std::uint8_t> stream, std::span<std::uint8_t> out, std::string& error);

void delta_decode(std::span<std::uint8_t> bytes);
void delta_encode(std::span<std::uint8_t> bytes);

// How many items of each form an LZ encoding used.
struct LzTokenCounts {
  std::size_t literals = 0;
  std::size_t literal_runs = 0;
  std::size_t short_matches = 0;
  std::size_t medium_matches = 0;
  std::size_t long_matches = 0;  // lengths 3-255
  std::size_t long_256 = 0;
  std::size_t long_1024 = 0;
  std::size_t long_4096 = 0;
};

// Optimal-parse LZ encoder: minimises the stream size over every token form,
// given the matches its hash-chain finder sees.
std::vector<std::uint8_t> lz_encode(std::span<const std::uint8_t> data, LzTokenCounts* counts = nullptr);

std::vector<std::uint8_t> rle_encode(std::span<const std::uint8_t> data);

}  // namespace quor
