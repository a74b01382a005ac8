// WADY header and decoder.
#include "sound/wady.h"

#include <algorithm>
#include <cstring>

#include "kit/bytes.h"

namespace quor {

namespace {

// Reads, checks and writes WADY headers and decodes their codes to PCM. The fault functions name
// the first problem found, and the parse and check functions turn that into 0 or -1. This reader
// tests no length itself, so wady_header_fault must pass first. Decoding builds a table for the
// scale once per call, then runs each code through it; the running values live in the caller's
// predictors, so a stream can be decoded piece by piece.
WadyHeader read_header_fields(std::span<const std::uint8_t> bytes) {
  WadyHeader h;
  h.scale = bytes[5];
  h.channels = kit::read_u16(bytes, 6);
  h.sample_rate = kit::read_u32(bytes, 8);
  h.data_size = kit::read_u32(bytes, 12);
  h.loop_start = kit::read_u32(bytes, 24);
  h.loop_predictor[0] = kit::read_i16(bytes, 28);
  h.loop_predictor[1] = kit::read_i16(bytes, 30);
  return h;
}

}  // namespace

std::string_view wady_header_fault(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kWadyHeaderSize) return "short header";
  if (std::memcmp(bytes.data(), "WADY", 4) != 0) return "not WADY";
  const WadyHeader h = read_header_fields(bytes);
  if (h.channels != 1 && h.channels != 2) return "channels";
  if (h.sample_rate == 0) return "sample rate";
  return {};
}

int parse_wady_header(std::span<const std::uint8_t> bytes, WadyHeader& out) {
  // On failure `out` keeps its old contents.
  if (!wady_header_fault(bytes).empty()) return -1;
  out = read_header_fields(bytes);
  return 0;
}

std::string_view wady_stream_fault(const WadyHeader& h, std::size_t data_available) {
  if (h.channels != 1 && h.channels != 2) return "channels";
  if (h.sample_rate == 0) return "sample rate";
  // The product is taken in 64 bits because in 32 bits a rate of 2147483648 in stereo would wrap
  // to 0 and pass.
  if (static_cast<std::uint64_t>(h.sample_rate) * h.channels > kWadyMaxCodesPerSecond) return "codes per second";
  if (h.data_size > data_available) return "data past the entry";
  const std::uint32_t frames = h.data_size / static_cast<std::uint32_t>(h.channels);
  if (frames == 0) return "no whole frame";
  // Ten stereo bytes make 5 frames: a loop offset of 9 gives frame 4 and passes, while 10 gives
  // frame 5 and is refused.
  if (wady_loop_frame(h) >= frames) return "loop past the end";
  return {};
}

int check_wady_stream(const WadyHeader& h, std::size_t data_available) {
  return wady_stream_fault(h, data_available).empty() ? 0 : -1;
}

std::uint32_t wady_loop_frame(const WadyHeader& h) {
  // The channel test prevents a division by zero for a header that has not been checked.
  return h.channels > 0 ? h.loop_start / static_cast<std::uint32_t>(h.channels) : 0;
}

std::array<std::uint8_t, kWadyHeaderSize> make_wady_header(const WadyHeader& h) {
  // Starts zeroed, so the bytes not written below, 4 and 16-23, are 0.
  std::array<std::uint8_t, kWadyHeaderSize> b{};
  std::memcpy(b.data(), "WADY", 4);
  b[5] = static_cast<std::uint8_t>(h.scale);
  kit::write_u16(b, 6, static_cast<std::uint32_t>(h.channels));
  kit::write_u32(b, 8, h.sample_rate);
  kit::write_u32(b, 12, h.data_size);
  kit::write_u32(b, 24, h.loop_start);
  kit::write_u16(b, 28, static_cast<std::uint16_t>(h.loop_predictor[0]));
  kit::write_u16(b, 30, static_cast<std::uint16_t>(h.loop_predictor[1]));
  // The decoded output's wave format: PCM, 16 bits per sample.
  const std::uint32_t block_align = 2u * static_cast<std::uint32_t>(h.channels);
  kit::write_u16(b, 32, 1);
  kit::write_u16(b, 34, static_cast<std::uint32_t>(h.channels));
  kit::write_u32(b, 36, h.sample_rate);
  // Bytes per second: 44100 Hz stereo has 4 bytes per frame, giving 176400.
  kit::write_u32(b, 40, h.sample_rate * block_align);
  kit::write_u16(b, 44, block_align);
  kit::write_u16(b, 46, 16);
  return b;
}

namespace {

// What each code adds to the predictor, and whether it keeps the predictor
// (steps) or replaces it (absolute codes), so the decoding loop has no branch
// to mispredict on noisy music that mixes both kinds.
struct CodeTable {
  std::array<std::int32_t, 256> add;
  std::array<std::int32_t, 256> keep;  // all ones to keep, 0 to replace
};

CodeTable make_code_table(int scale) {
  CodeTable t{};
  for (int code = 0; code < 256; ++code) {
    const bool absolute = code >= 128;
    // Narrowing to 16 bits gives the upper absolute codes their sign: 129 adds 512, 192 adds
    // -32768 and 255 adds -512. For steps at scale 10, code 3 adds 60 and code 67 adds -60.
    t.add[code] = absolute ? static_cast<std::int16_t>((code - 128) * 512) : scale * kWadyDeltaTable[code];
    t.keep[code] = absolute ? 0 : -1;
  }
  return t;
}

// Gives the same result as wady_step without a branch. From 1000 at scale 10, code 3 keeps the
// predictor and yields 1060, while code 129 masks it to 0 and yields 512. Sums outside 16 bits
// wrap.
inline std::int16_t apply(const CodeTable& t, std::int16_t p, std::uint8_t code) {
  return static_cast<std::int16_t>((p & t.keep[code]) + t.add[code]);
}

}  // namespace

std::size_t decode_wady(std::span<const std::uint8_t> codes, int channels, int scale,
                        WadyPredictors& predictors, bool silent, std::span<std::int16_t> out) {
  if (channels != 1 && channels != 2) return 0;
  const std::size_t width = static_cast<std::size_t>(channels);
  // The shorter span decides, rounded down to whole frames: 9 stereo codes and room for 8 samples
  // give 4 frames. Codes left over do not touch the predictors.
  const std::size_t frames = std::min(codes.size(), out.size()) / width;
  const std::size_t samples = frames * width;
  const CodeTable table = make_code_table(scale);
  const std::int16_t shown = silent ? 0 : -1;  // mask for the output
  if (channels == 1) {
    std::int16_t p = predictors.value[0];
    for (std::size_t i = 0; i < samples; ++i) {
      p = apply(table, p, codes[i]);
      // The mask touches only the output; `p` keeps its real value, so later steps still build on
      // the right one.
      out[i] = static_cast<std::int16_t>(p & shown);
    }
    predictors.value[0] = p;
  } else {
    std::int16_t left = predictors.value[0], right = predictors.value[1];
    for (std::size_t i = 0; i < samples; i += 2) {
      left = apply(table, left, codes[i]);
      right = apply(table, right, codes[i + 1]);
      out[i] = static_cast<std::int16_t>(left & shown);
      out[i + 1] = static_cast<std::int16_t>(right & shown);
    }
    // Written back so that the next call continues where this one ended.
    predictors.value[0] = left;
    predictors.value[1] = right;
  }
  return frames;
}

int decode_wady_stream(std::span<const std::uint8_t> bytes, WadyHeader& header,
                       std::vector<std::int16_t>& pcm) {
  WadyHeader h;
  if (parse_wady_header(bytes, h) != 0) return -1;
  // Cannot wrap below 0, since parsing has already required a full header.
  const std::size_t available = bytes.size() - kWadyHeaderSize;
  if (h.data_size > available) return -1;
  const std::size_t frames = h.data_size / static_cast<std::size_t>(h.channels);
  // Sized in whole frames, so 7 stereo bytes give 6 samples and the odd last code is dropped.
  pcm.assign(frames * static_cast<std::size_t>(h.channels), 0);
  WadyPredictors predictors;
  decode_wady(bytes.subspan(kWadyHeaderSize, h.data_size), h.channels, h.scale, predictors, false,
              pcm);
  header = h;
  return 0;
}

}  // namespace quor
