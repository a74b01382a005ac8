// Decoding of picture entries. Every stage works on whole buffers: the LZ
// stage writes either the run-length stream or, for a one-stage picture, the
// final pixels straight into the image; the delta stage runs in place.
#include <algorithm>
#include <bit>
#include <cstring>

#include "kit/bytes.h"
#include "resources/picture.h"
#include "resources/picture_stages.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quor {

static_assert(std::endian::native == std::endian::little,
              "memory images are read as blue, green, red, alpha bytes");

namespace {

bool fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

// Copies a match of `length` bytes from `distance` back. The caller has made
// sure that the source starts inside the output and that `length` fits.
inline void copy_match(std::uint8_t* out, const std::uint8_t* end, std::size_t distance,
                       std::size_t length) {
  const std::uint8_t* source = out - distance;
  if (distance >= length && length > 16) {
    std::memcpy(out, source, length);
    return;
  }
  if (distance >= 8 && static_cast<std::size_t>(end - out) >= length + 8) {
    // Eight bytes at a time; each chunk reads only bytes already written, and
    // the few bytes written past the match are overwritten by what follows.
    std::uint8_t* stop = out + length;
    do {
      std::memcpy(out, source, 8);
      out += 8;
      source += 8;
    } while (out < stop);
    return;
  }
  if (distance == 1) {
    std::memset(out, *source, length);
    return;
  }
  // Short distance: the copied span repeats with period `distance`, so each
  // copy may take everything written since `source` (doubling every time).
  while (length > 0) {
    std::size_t chunk = std::min<std::size_t>(static_cast<std::size_t>(out - source), length);
    std::memcpy(out, source, chunk);
    out += chunk;
    length -= chunk;
  }
}

}  // namespace

namespace {

// Room that one group of eight items can need at most: the flag byte and
// eight tokens with 40-byte literal runs; eight 4096-byte matches plus the
// slack of the wide copies.
constexpr std::size_t kGroupInput = 1 + 8 * 41;
constexpr std::size_t kGroupOutput = 8 * (4096 + 16);

// Copies a match when the output has kGroupOutput bytes of room, so copies
// may write a little past the match (later items overwrite it).
inline void copy_match_roomy(std::uint8_t* out, std::size_t distance, std::size_t length) {
  const std::uint8_t* source = out - distance;
  if (length <= 4 && distance >= 4) {
    std::memcpy(out, source, 4);
  } else if (distance >= 8) {
    if (distance >= length && length > 32) {
      std::memcpy(out, source, length);
      return;
    }
    std::uint8_t* stop = out + length;
    do {
      std::memcpy(out, source, 8);
      out += 8;
      source += 8;
    } while (out < stop);
  } else if (distance == 1) {
    std::memset(out, *source, length);
  } else if (length <= 8) {
    for (std::size_t i = 0; i < length; ++i) out[i] = source[i];
  } else {
    while (length > 0) {
      std::size_t chunk = std::min<std::size_t>(static_cast<std::size_t>(out - source), length);
      std::memcpy(out, source, chunk);
      out += chunk;
      length -= chunk;
    }
  }
}

// Lengths of long matches by their third byte.
struct LongLengths {
  std::uint16_t of[256];
  constexpr LongLengths() : of() {
    for (int z = 0; z < 256; ++z) of[z] = static_cast<std::uint16_t>(z + 3);
    of[0xFD] = 256;
    of[0xFE] = 1024;
    of[0xFF] = 4096;
  }
};
constexpr LongLengths kLongLengths;

// One group of eight items where neither the stream nor the output can run
// out; only match distances are checked. Returns false on a bad distance.
// The three match forms are told apart by arithmetic rather than branches:
// in pictures they alternate with no pattern a branch predictor could learn.
inline bool decode_group(const std::uint8_t*& in, std::uint8_t*& out, const std::uint8_t* begin) {
  unsigned flags = *in++;
  if (flags == 0) {
    std::memcpy(out, in, 8);
    out += 8;
    in += 8;
    return true;
  }
  for (int item = 0; item < 8; ++item, flags <<= 1) {
    if (!(flags & 0x80)) {
      *out++ = *in++;
      continue;
    }
    const std::size_t x = in[0], y = in[1], z = in[2];
    if ((x & 0x83) == 0x03) {  // literal run
      const std::size_t length = (x >> 2) + 9;
      std::memcpy(out, in + 1, 40);
      out += length;
      in += length + 1;
      continue;
    }
    const bool is_short = x < 0x80;
    const bool is_long = x >= 0xC0;
    const std::size_t short_length = (x & 3) + 2, short_distance = (x >> 2) + 1;
    const std::size_t medium_length = (y & 0x0F) + 3, medium_distance = (x & 0x3F) * 16 + (y >> 4) + 1;
    const std::size_t long_length = kLongLengths.of[z], long_distance = (x & 0x3F) * 256 + y + 1;
    // all-ones masks select one of the three forms
    const std::size_t short_mask = 0 - static_cast<std::size_t>(is_short);
    const std::size_t long_mask = 0 - static_cast<std::size_t>(is_long);
    const std::size_t medium_mask = ~(short_mask | long_mask);
    const std::size_t length = (short_length & short_mask) | (long_length & long_mask) | (medium_length & medium_mask);
    const std::size_t distance =
        (short_distance & short_mask) | (long_distance & long_mask) | (medium_distance & medium_mask);
    in += 1 + (x >= 0x80) + is_long;
    if (distance > static_cast<std::size_t>(out - begin)) return false;
    const std::uint8_t* source = out - distance;
    if (distance >= 4 && length <= 16) {
      // four-byte steps: each reads only bytes written before it
      std::memcpy(out, source, 4);
      std::memcpy(out + 4, source + 4, 4);
      std::memcpy(out + 8, source + 8, 4);
      std::memcpy(out + 12, source + 12, 4);
    } else {
      copy_match_roomy(out, distance, length);
    }
    out += length;
  }
  return true;
}

}  // namespace

bool lz_decode(std::span<const std::uint8_t> stream, std::span<std::uint8_t> output, std::string& error) {
  const std::uint8_t* in = stream.data();
  const std::uint8_t* const in_end = in + stream.size();
  std::uint8_t* const begin = output.data();
  std::uint8_t* out = begin;
  std::uint8_t* const end = begin + output.size();
  unsigned flags = 0;
  int bits = 0;
  while (out < end) {
    if (bits == 0 && static_cast<std::size_t>(in_end - in) >= kGroupInput &&
        static_cast<std::size_t>(end - out) >= kGroupOutput) {
      if (!decode_group(in, out, begin)) return fail(error, "LZ match reaches before the start of the output");
      continue;
    }
    // Near the end of the stream or the output: one item at a time, every
    // read and copy checked.
    if (bits == 0) {
      if (in == in_end) return fail(error, "LZ stream ends early");
      flags = *in++;
      bits = 8;
    }
    --bits;
    const bool token = (flags & 0x80) != 0;
    flags <<= 1;
    if (in == in_end) return fail(error, "LZ stream ends early");
    if (!token) {
      *out++ = *in++;
      continue;
    }
    const unsigned x = *in++;
    std::size_t length;
    std::size_t distance;
    if (x < 0x80) {
      if ((x & 3) == 3) {
        length = (x >> 2) + 9;
        if (static_cast<std::size_t>(in_end - in) < length) return fail(error, "LZ literal run passes the end of the stream");
        const std::size_t n = std::min(length, static_cast<std::size_t>(end - out));
        std::memcpy(out, in, n);
        out += n;
        in += length;
        continue;
      }
      length = (x & 3) + 2;
      distance = (x >> 2) + 1;
    } else if (x < 0xC0) {
      if (in == in_end) return fail(error, "LZ stream ends inside a match");
      const unsigned y = *in++;
      length = (y & 0x0F) + 3;
      distance = (x & 0x3F) * 16 + (y >> 4) + 1;
    } else {
      if (in_end - in < 2) return fail(error, "LZ stream ends inside a match");
      const unsigned y = in[0];
      const unsigned z = in[1];
      in += 2;
      distance = (x & 0x3F) * 256 + y + 1;
      length = z == 0xFF ? 4096 : z == 0xFE ? 1024 : z == 0xFD ? 256 : z + 3;
    }
    if (distance > static_cast<std::size_t>(out - begin))
      return fail(error, "LZ match at distance " + std::to_string(distance) + " reaches before the start of the output (" +
                             std::to_string(out - begin) + " bytes written)");
    length = std::min(length, static_cast<std::size_t>(end - out));
    copy_match(out, end, distance, length);
    out += length;
  }
  return true;
}

bool rle_decode(std::span<const std::uint8_t> stream, std::span<std::uint8_t> output, std::string& error) {
  const std::uint8_t* in = stream.data();
  const std::uint8_t* const in_end = in + stream.size();
  std::uint8_t* out = output.data();
  std::uint8_t* const end = out + output.size();
  while (out < end) {
    if (in == in_end) return fail(error, "run-length stream ends early");
    const unsigned f = *in++;
    if (f < 0x80) {
      const std::size_t length = f + 1;
      if (static_cast<std::size_t>(in_end - in) < length) return fail(error, "run-length literal passes the end of the stream");
      const std::size_t n = std::min(length, static_cast<std::size_t>(end - out));
      std::memcpy(out, in, n);
      out += n;
      in += length;
      continue;
    }
    if (in == in_end) return fail(error, "run-length stream ends inside a repeat");
    std::size_t count = ((f & 0x1F) << 8) + *in++ + 1;
    const std::size_t group = ((f >> 5) & 3) + 1;
    if (static_cast<std::size_t>(in_end - in) < group) return fail(error, "run-length pattern passes the end of the stream");
    const std::size_t room = static_cast<std::size_t>(end - out);
    if (count * group > room) count = room / group;
    const std::size_t total = count * group;
    if (total > 0) {
      std::memcpy(out, in, group);
      std::size_t done = group;
      while (done < total) {  // the written part is already periodic: double it
        std::size_t chunk = std::min(done, total - done);
        std::memcpy(out + done, out, chunk);
        done += chunk;
      }
    }
    out += total;
    in += group;
  }
  return true;
}

void delta_decode(std::span<std::uint8_t> bytes) {
  std::uint8_t* p = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  // Four pixels per step: a prefix sum over the 32-bit lanes of the vector,
  // then the running sum of the previous step added to every lane.
  __m128i running = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
    x = _mm_add_epi8(x, _mm_slli_si128(x, 8));
    x = _mm_add_epi8(x, running);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), x);
    running = _mm_shuffle_epi32(x, 0xFF);
  }
  std::uint8_t sums[4];
  std::memcpy(sums, &running, 4);
#else
  std::uint8_t sums[4] = {0, 0, 0, 0};
#endif
  for (; i < n; ++i) {
    sums[i & 3] = static_cast<std::uint8_t>(sums[i & 3] + p[i]);
    p[i] = sums[i & 3];
  }
}

void delta_encode(std::span<std::uint8_t> bytes) {
  for (std::size_t i = bytes.size(); i-- > 4;) bytes[i] = static_cast<std::uint8_t>(bytes[i] - bytes[i - 4]);
}

bool read_picture_header(std::span<const std::uint8_t> entry, PictureHeader& out) {
  if (entry.size() < kPictureHeaderSize) return false;
  out.flags = entry[2];
  out.bytes_per_pixel = entry[3];
  out.compressed_size = kit::read_u32(entry, 4);
  out.intermediate_size = kit::read_u32(entry, 8);
  out.width = kit::read_u16(entry, 12);
  out.height = kit::read_u16(entry, 14);
  return true;
}

std::vector<std::uint8_t> write_picture_header(const PictureHeader& header) {
  std::vector<std::uint8_t> bytes(kPictureHeaderSize, 0);
  bytes[2] = header.flags;
  bytes[3] = header.bytes_per_pixel;
  kit::write_u32(bytes, 4, header.compressed_size);
  kit::write_u32(bytes, 8, header.intermediate_size);
  kit::write_u16(bytes, 12, header.width);
  kit::write_u16(bytes, 14, header.height);
  return bytes;
}

namespace {

// Upper bounds of what a stream of a given size can produce, so that a header
// that asks for more is refused before anything is allocated. The densest LZ
// item is a 3-byte token for 4096 bytes; the densest run-length control is 6
// bytes for 8192 repeats of 4 bytes.
std::uint64_t max_lz_output(std::uint64_t stream_size) { return (stream_size / 3 + 1) * 4096; }
std::uint64_t max_rle_output(std::uint64_t stream_size) { return (stream_size / 6 + 1) * 8192 * 4; }

bool check_header(const PictureHeader& h, std::size_t entry_size, std::string& error) {
  if (h.bytes_per_pixel != 4)
    return fail(error, "picture has " + std::to_string(h.bytes_per_pixel) + " bytes per pixel, not 4");
  if (h.width == 0 || h.height == 0)
    return fail(error, "picture is " + std::to_string(h.width) + " x " + std::to_string(h.height) + " pixels");
  // Any side the header can state is fine; memory is bounded by the pixel
  // count and, below, by what the stream can produce.
  if (!kit::valid_image_size(h.width, h.height))
    return fail(error, "picture of " + std::to_string(h.width) + " x " + std::to_string(h.height) +
                           " pixels is larger than a memory image may be");
  if (h.compressed_size > entry_size - kPictureHeaderSize)
    return fail(error, "compressed size " + std::to_string(h.compressed_size) + " passes the end of the " +
                           std::to_string(entry_size) + "-byte entry");
  const std::uint64_t pixel_bytes = std::uint64_t{h.width} * h.height * 4;
  const bool two_stages = (h.flags & kPictureTwoStages) != 0;
  const std::uint64_t lz_size = two_stages ? h.intermediate_size : pixel_bytes;
  if (lz_size > max_lz_output(h.compressed_size))
    return fail(error, "LZ output of " + std::to_string(lz_size) + " bytes cannot come from a " +
                           std::to_string(h.compressed_size) + "-byte stream");
  if (two_stages && pixel_bytes > max_rle_output(h.intermediate_size))
    return fail(error, "run-length output of " + std::to_string(pixel_bytes) + " bytes cannot come from " +
                           std::to_string(h.intermediate_size) + " bytes");
  return true;
}

}  // namespace

bool decode_picture(std::span<const std::uint8_t> entry, kit::Image& out, std::string& error) {
  out = kit::Image{};
  PictureHeader header;
  if (!read_picture_header(entry, header))
    return fail(error, "picture entry of " + std::to_string(entry.size()) + " bytes is shorter than its header");
  if (!check_header(header, entry.size(), error)) return false;

  const auto stream = entry.subspan(kPictureHeaderSize, header.compressed_size);
  kit::Image image;
  image.width = header.width;
  image.height = header.height;
  image.has_alpha = true;
  image.pixels.resize(std::size_t{header.width} * header.height);
  const std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(image.pixels.data()),
                                      image.pixels.size() * 4);
  if (header.flags & kPictureTwoStages) {
    std::vector<std::uint8_t> runs(header.intermediate_size);
    if (!lz_decode(stream, runs, error) || !rle_decode(runs, bytes, error)) return false;
  } else if (!lz_decode(stream, bytes, error)) {
    return false;
  }
  if (header.flags & kPictureDelta) delta_decode(bytes);
  out = std::move(image);
  return true;
}

}  // namespace quor
