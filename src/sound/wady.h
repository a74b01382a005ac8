#pragma once
// WADY, the engine's compressed music stream: one code byte per sample and
// channel, turned into 16-bit PCM by a table of steps. A 48-byte header gives
// the format, the data size and a loop point together with the decoder's
// predictor values at that point, so playback can wrap back without a click.
//
// Everything here is a pure function on byte spans. Bytes come from game
// archives and are untrusted: every reader checks its bounds and reports a
// malformed stream with -1 instead of reading past its input.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quor {

constexpr std::size_t kWadyHeaderSize = 48;

// The largest stream the player accepts: 44.1 kHz stereo codes per second.
constexpr std::uint32_t kWadyMaxCodesPerSecond = 44100 * 2;

// Steps 0-63 rise from 0 to 1000; entry 64 is 0 and entry 64 + k is the
// negative of entry k.
constexpr std::array<std::int16_t, 128> make_wady_delta_table() {
  constexpr std::int16_t rising[64] = {
      0,   2,   4,   6,   8,   10,  12,  15,  18,  21,  24,  28,  32,  36,  40,  44,
      49,  54,  59,  64,  70,  76,  82,  88,  95,  102, 109, 116, 124, 132, 140, 148,
      160, 170, 180, 190, 200, 210, 220, 230, 240, 255, 270, 285, 300, 320, 340, 360,
      380, 400, 425, 450, 475, 500, 525, 550, 580, 610, 650, 700, 750, 800, 900, 1000};
  std::array<std::int16_t, 128> table{};
  for (int k = 0; k < 64; ++k) {
    table[k] = rising[k];
    table[64 + k] = static_cast<std::int16_t>(-rising[k]);
  }
  return table;
}
inline constexpr std::array<std::int16_t, 128> kWadyDeltaTable = make_wady_delta_table();

struct WadyHeader {
  int scale = 1;                   // multiplies every step (0-255)
  int channels = 1;                // 1 mono, 2 stereo (left code first)
  std::uint32_t sample_rate = 0;   // frames per second
  std::uint32_t data_size = 0;     // code bytes after the header
  std::uint32_t loop_start = 0;    // byte offset of the loop point within the data
  std::int16_t loop_predictor[2] = {0, 0};  // decoder state at the loop point (left, right)
};

// The decoder's running values, one per channel.
struct WadyPredictors {
  std::int16_t value[2] = {0, 0};
};

// Reads the 48-byte header. -1 when the span is short, the magic is not
// "WADY", the channel count is not 1 or 2 or the sample rate is 0.
int parse_wady_header(std::span<const std::uint8_t> bytes, WadyHeader& out);
// Why parse_wady_header refuses `bytes` ("short header", "not WADY",
// "channels", "sample rate"), or "" when it reads them.
std::string_view wady_header_fault(std::span<const std::uint8_t> bytes);

// Checks a header against the bytes its entry really has after the header.
// -1 when the data would run past them, the data holds no whole frame, the
// loop point lies at or beyond the end of the data, or the stream needs more
// codes per second than the player holds.
int check_wady_stream(const WadyHeader&, std::size_t data_available);
// Why check_wady_stream refuses (`channels`, "sample rate", "codes per
// second", "data past the entry", "no whole frame", "loop past the end"), or
// "" when the stream can play.
std::string_view wady_stream_fault(const WadyHeader&, std::size_t data_available);

// The first frame of the loop section (a loop offset inside a stereo frame is
// taken back to that frame's start, so left and right never swap).
std::uint32_t wady_loop_frame(const WadyHeader&);

// Writes the 48-byte header, with the output format block filled in.
std::array<std::uint8_t, kWadyHeaderSize> make_wady_header(const WadyHeader&);

// One code applied to a predictor: codes 128-255 set it to (code - 128) * 512
// read as signed 16 bits; codes 0-127 add scale * step, wrapping at 16 bits.
inline std::int16_t wady_step(std::int16_t predictor, std::uint8_t code, int scale) {
  if (code >= 128) return static_cast<std::int16_t>((code - 128) * 512);
  return static_cast<std::int16_t>(predictor + scale * kWadyDeltaTable[code]);
}

// Decodes interleaved codes into interleaved samples, as many whole frames as
// both spans hold, and returns that frame count. With `silent` the output is
// 0 while the predictors still advance (music that plays once, after its wrap).
std::size_t decode_wady(std::span<const std::uint8_t> codes, int channels, int scale,
                        WadyPredictors& predictors, bool silent, std::span<std::int16_t> out);

// Decodes a whole stream (header and data) once from start to end into `pcm`.
// -1 on a malformed stream.
int decode_wady_stream(std::span<const std::uint8_t> bytes, WadyHeader& header,
                       std::vector<std::int16_t>& pcm);

// ---------------------------------------------------------------------------
// Encoding.

struct WadyEncodeOptions {
  std::uint32_t loop_frame = 0;  // where playback wraps back to
  int scale = 0;                 // 1-255, or 0 to choose the one with the best SNR
};

struct WadyEncodeResult {
  std::vector<std::uint8_t> bytes;  // header and data
  int scale = 0;
  double snr_db = 0;  // of the decoded result against the source
};

// Encodes interleaved 16-bit PCM. For each sample the code is the one whose
// decoded value is nearest the source (an absolute code where no step
// reaches). -1 when the arguments cannot make a stream: channels not 1 or 2,
// no frames, rate 0, a loop frame past the end, or a scale outside 0-255.
int encode_wady(std::span<const std::int16_t> pcm, int channels, std::uint32_t sample_rate,
                const WadyEncodeOptions&, WadyEncodeResult& out);

// The scale (1-255) whose encoding of `pcm` has the smallest error. Long
// inputs are judged on excerpts first and the best few scales on the whole.
int choose_wady_scale(std::span<const std::int16_t> pcm, int channels);

// Signal-to-noise ratio in dB of `decoded` against `source` (equal lengths);
// a large finite value when they are identical.
double snr_db(std::span<const std::int16_t> source, std::span<const std::int16_t> decoded);

}  // namespace quor
