// RIFF WAVE reading and writing.
#include "sound/wady_wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit/bytes.h"

namespace quor {
namespace {

void put_tag(std::vector<std::uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// What read_format takes from the format chunk. `found` is set only after every check has passed,
// and read_wav refuses a data chunk until then.
struct Format {
  bool found = false;
  bool is_float = false;
  int channels = 0;
  std::uint32_t rate = 0;
  int bits = 0;
};

constexpr std::uint32_t kTagPcm = 1, kTagFloat = 3, kTagExtensible = 0xfffe;

bool read_format(std::span<const std::uint8_t> chunk, Format& f, std::string& error) {
  if (chunk.size() < 16) {
    error = "format chunk too short";
    return false;
  }
  std::uint32_t tag = kit::read_u16(chunk, 0);
  // Bytes 8 to 13, the byte rate and block size, are passed over: read_wav works out the frame
  // width from the bits and channels instead.
  f.channels = kit::read_u16(chunk, 2);
  f.rate = kit::read_u32(chunk, 4);
  f.bits = kit::read_u16(chunk, 14);
  if (tag == kTagExtensible) {
    // The sub-format starts at byte 24, so 26 bytes are the least that hold the two read below.
    if (chunk.size() < 26) {
      error = "extensible format chunk too short";
      return false;
    }
    tag = kit::read_u16(chunk, 24);  // the first two bytes of the sub-format name the kind
  }
  f.is_float = tag == kTagFloat;
  if (tag != kTagPcm && tag != kTagFloat) {
    error = "not PCM or float samples (format " + std::to_string(tag) + ")";
    return false;
  }
  if (f.channels != 1 && f.channels != 2) {
    error = std::to_string(f.channels) + " channels (only mono and stereo are taken)";
    return false;
  }
  const bool bits_ok = f.is_float ? f.bits == 32 : (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
  if (!bits_ok || f.rate == 0) {
    error = "unsupported sample size or rate";
    return false;
  }
  f.found = true;
  return true;
}

// The sample at `at` of the data chunk as 16 bits: the top two bytes of the
// wider integer forms.
std::int16_t sample_at(std::span<const std::uint8_t> data, std::size_t at, const Format& f) {
  if (f.is_float) {
    float v;
    std::memcpy(&v, &data[at], 4);
    // NaN would pass through the clamp and has no defined rounding, so it becomes silence, as does
    // infinity.
    if (!std::isfinite(v)) return 0;
    // 0.5 gives 16384 and -1.0 gives -32768, but 1.0 would be 32768 and is held at 32767.
    return static_cast<std::int16_t>(std::lround(std::clamp(v * 32768.0f, -32768.0f, 32767.0f)));
  }
  switch (f.bits) {
    // 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    case 8: return static_cast<std::int16_t>((data[at] - 128) * 256);  // 8-bit WAVE is unsigned
    case 16: return kit::read_i16(data, at);
    // Samples are little-endian, so starting one byte later skips the lowest byte; its bits are
    // cut off, not rounded.
    case 24: return kit::read_i16(data, at + 1);
    default: return kit::read_i16(data, at + 2);
  }
}

}  // namespace

// Walks the chunks in file order, skips kinds it does not know and returns at the first data
// chunk. `out` is written only on success.
int read_wav(std::span<const std::uint8_t> bytes, kit::Pcm& out, std::string& error) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    error = "not a RIFF WAVE file";
    return -1;
  }
  Format format;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::uint8_t* chunk = bytes.data() + at;
    const std::size_t left = bytes.size() - at - 8;
    // Cutting the claimed size to what is left keeps `body` inside `bytes`; the loop condition
    // keeps `left` from wrapping below zero.
    const std::size_t size = std::min<std::size_t>(kit::read_u32(bytes, at + 4), left);
    const std::span<const std::uint8_t> body = bytes.subspan(at + 8, size);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (!read_format(body, format, error)) return -1;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!format.found) {
        error = "data before the format chunk";
        return -1;
      }
      const std::size_t width = static_cast<std::size_t>(format.bits / 8);
      // Only whole frames count: 10 bytes of 16-bit stereo hold 2 frames of 4 bytes, so 4 samples.
      const std::size_t samples = size / (width * static_cast<std::size_t>(format.channels)) *
                                  static_cast<std::size_t>(format.channels);
      kit::Pcm pcm;
      // The cap keeps a rate above the range of int from turning negative.
      pcm.rate = static_cast<int>(std::min<std::uint32_t>(format.rate, 1u << 30));
      pcm.channels = format.channels;
      pcm.samples.resize(samples);
      for (std::size_t i = 0; i < samples; ++i) pcm.samples[i] = sample_at(body, i * width, format);
      out = std::move(pcm);
      return 0;
    }
    at += 8 + size + (size & 1);  // chunks are padded to even sizes
  }
  error = format.found ? "no data chunk" : "no format chunk";
  return -1;
}

std::vector<std::uint8_t> make_wav(const kit::Pcm& pcm) {
  const std::uint32_t channels = static_cast<std::uint32_t>(pcm.channels);
  const std::uint32_t rate = static_cast<std::uint32_t>(pcm.rate);
  // The RIFF size counts everything after its own first 8 bytes, 36 bytes of headers plus the
  // data, and must fit in 32 bits: at most 2147483629 samples.
  if (pcm.samples.size() * 2 > 0xffffffffu - 36) return {};
  const std::uint32_t data = static_cast<std::uint32_t>(pcm.samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + data);
  put_tag(out, "RIFF");
  kit::append_u32(out, 36 + data);
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  kit::append_u32(out, 16);
  kit::append_u16(out, kTagPcm);
  kit::append_u16(out, channels);
  kit::append_u32(out, rate);
  // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
  kit::append_u32(out, rate * channels * 2);
  kit::append_u16(out, channels * 2);
  kit::append_u16(out, 16);
  put_tag(out, "data");
  kit::append_u32(out, data);
  for (std::int16_t s : pcm.samples) kit::append_u16(out, static_cast<std::uint16_t>(s));
  return out;
}

}  // namespace quor
