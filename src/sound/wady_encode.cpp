// WADY encoder: for each sample the code whose decoded value lands nearest the
// source, and the scale whose whole encoding has the smallest error.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "sound/wady.h"

namespace quor {
namespace {

// The 127 distinct steps of one scale (code 64 repeats code 0), sorted by
// value so the nearest step is a binary search away.
struct StepTable {
  int scale = 1;
  int count = 0;
  std::array<int, 127> value{};
  std::array<std::uint8_t, 127> code{};
};

StepTable make_step_table(int scale) {
  StepTable t;
  t.scale = scale;
  std::array<std::pair<int, std::uint8_t>, 127> steps{};
  int n = 0;
  for (int k = 0; k < 128; ++k) {
    if (k == 64) continue;
    steps[n++] = {scale * kWadyDeltaTable[k], static_cast<std::uint8_t>(k)};
  }
  std::sort(steps.begin(), steps.end());
  for (int i = 0; i < n; ++i) {
    t.value[i] = steps[i].first;
    t.code[i] = steps[i].second;
  }
  t.count = n;
  return t;
}

// Index of the step nearest `wanted`.
int nearest_step(const StepTable& t, int wanted) {
  const int* begin = t.value.data();
  const int* end = begin + t.count;
  const int* it = std::lower_bound(begin, end, wanted);
  if (it == end) return t.count - 1;
  if (it == begin) return 0;
  return (*it - wanted) < (wanted - *(it - 1)) ? static_cast<int>(it - begin)
                                               : static_cast<int>(it - begin) - 1;
}

// The absolute code nearest `target`: multiples of 512 from -32768 to 32256.
std::uint8_t absolute_code(int target) {
  const int q = std::clamp((target + 256) >> 9, -64, 63);  // >> floors negative values
  return static_cast<std::uint8_t>(q >= 0 ? 128 + q : 256 + q);
}

// The code that takes predictor `p` nearest `target`. Steps wrap at 16 bits,
// so a step that passes one end (up to four times over, at scale 255) and
// lands near the target counts as well.
std::uint8_t best_code(const StepTable& t, std::int16_t p, int target) {
  std::uint8_t code = absolute_code(target);
  int error = std::abs(wady_step(p, code, t.scale) - target);
  const int reach = t.value[t.count - 1];
  for (int wrap : {0, -1, 1, -2, 2, -3, 3, -4, 4}) {
    const int wanted = target - p + wrap * 65536;
    if (std::abs(wanted) - reach >= error) continue;
    const std::uint8_t candidate = t.code[nearest_step(t, wanted)];
    const int candidate_error = std::abs(wady_step(p, candidate, t.scale) - target);
    if (candidate_error < error) {
      error = candidate_error;
      code = candidate;
    }
    if (error == 0) break;
  }
  return code;
}

// Encodes frames [begin, end) of `pcm` starting from zero predictors. Writes
// the codes to `codes` when it is not empty, keeps the predictors found just
// before `mark_frame` in `at_mark`, and returns the summed squared error.
double encode_range(std::span<const std::int16_t> pcm, int channels, const StepTable& t,
                    std::size_t begin, std::size_t end, std::span<std::uint8_t> codes,
                    std::size_t mark_frame, WadyPredictors* at_mark) {
  WadyPredictors predictors;
  double error = 0;
  for (std::size_t frame = begin; frame < end; ++frame) {
    if (at_mark && frame == mark_frame) *at_mark = predictors;
    for (int c = 0; c < channels; ++c) {
      const std::size_t i = frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c);
      const int target = pcm[i];
      std::int16_t& p = predictors.value[c];
      const std::uint8_t code = best_code(t, p, target);
      p = wady_step(p, code, t.scale);
      const double d = static_cast<double>(p - target);
      error += d * d;
      if (!codes.empty()) codes[i] = code;
    }
  }
  return error;
}

// Excerpts that stand for a long input when judging scales.
constexpr std::size_t kExcerptFrames = 4096;
constexpr std::size_t kExcerptCount = 8;
constexpr int kFinalists = 3;

double excerpt_error(std::span<const std::int16_t> pcm, int channels, const StepTable& t,
                     std::size_t frames) {
  if (frames <= kExcerptFrames * kExcerptCount)
    return encode_range(pcm, channels, t, 0, frames, {}, 0, nullptr);
  double error = 0;
  const std::size_t stride = (frames - kExcerptFrames) / (kExcerptCount - 1);
  for (std::size_t e = 0; e < kExcerptCount; ++e) {
    const std::size_t begin = e * stride;
    error += encode_range(pcm, channels, t, begin, begin + kExcerptFrames, {}, 0, nullptr);
  }
  return error;
}

}  // namespace

int choose_wady_scale(std::span<const std::int16_t> pcm, int channels) {
  if (channels != 1 && channels != 2) return 1;
  const std::size_t frames = pcm.size() / static_cast<std::size_t>(channels);
  if (frames == 0) return 1;
  std::array<std::pair<double, int>, 255> ranked{};
  for (int scale = 1; scale <= 255; ++scale)
    ranked[scale - 1] = {excerpt_error(pcm, channels, make_step_table(scale), frames), scale};
  std::sort(ranked.begin(), ranked.end());
  if (frames <= kExcerptFrames * kExcerptCount) return ranked[0].second;
  // Excerpts only estimate; the finalists are judged on the whole input.
  int best = ranked[0].second;
  double best_error = std::numeric_limits<double>::infinity();
  for (int i = 0; i < kFinalists; ++i) {
    const int scale = ranked[i].second;
    const double error =
        encode_range(pcm, channels, make_step_table(scale), 0, frames, {}, 0, nullptr);
    if (error < best_error) {
      best_error = error;
      best = scale;
    }
  }
  return best;
}

int encode_wady(std::span<const std::int16_t> pcm, int channels, std::uint32_t sample_rate,
                const WadyEncodeOptions& options, WadyEncodeResult& out) {
  if (channels != 1 && channels != 2) return -1;
  if (sample_rate == 0 || options.scale < 0 || options.scale > 255) return -1;
  const std::size_t frames = pcm.size() / static_cast<std::size_t>(channels);
  const std::size_t samples = frames * static_cast<std::size_t>(channels);
  if (frames == 0 || options.loop_frame >= frames) return -1;
  if (samples > std::numeric_limits<std::uint32_t>::max()) return -1;

  const int scale = options.scale > 0 ? options.scale : choose_wady_scale(pcm, channels);
  WadyHeader h;
  h.scale = scale;
  h.channels = channels;
  h.sample_rate = sample_rate;
  h.data_size = static_cast<std::uint32_t>(samples);
  h.loop_start = options.loop_frame * static_cast<std::uint32_t>(channels);

  std::vector<std::uint8_t> bytes(kWadyHeaderSize + samples);
  std::span<std::uint8_t> codes(bytes.data() + kWadyHeaderSize, samples);
  WadyPredictors at_loop;
  const double error = encode_range(pcm.first(samples), channels, make_step_table(scale), 0,
                                    frames, codes, options.loop_frame, &at_loop);
  h.loop_predictor[0] = at_loop.value[0];
  h.loop_predictor[1] = at_loop.value[1];
  const auto header = make_wady_header(h);
  std::copy(header.begin(), header.end(), bytes.begin());

  double power = 0;
  for (std::size_t i = 0; i < samples; ++i) power += static_cast<double>(pcm[i]) * pcm[i];
  out.bytes = std::move(bytes);
  out.scale = scale;
  out.snr_db = error > 0 ? 10.0 * std::log10(std::max(power, 1.0) / error) : 200.0;
  return 0;
}

double snr_db(std::span<const std::int16_t> source, std::span<const std::int16_t> decoded) {
  const std::size_t n = std::min(source.size(), decoded.size());
  double power = 0, error = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double s = source[i];
    const double d = s - decoded[i];
    power += s * s;
    error += d * d;
  }
  if (error == 0) return 200.0;
  return 10.0 * std::log10(std::max(power, 1.0) / error);
}

}  // namespace quor
