// Sample-rate conversion of whole sounds: a windowed-sinc filter (16 taps,
// Blackman window) read from a table of kernel phases. The cut-off sits just
// below half the lower of the two rates: going up leaves no audible mirror
// images of the source's tones, and going down (48 to 44.1 kHz) folds back
// only what lay near the top of the band, where nobody hears it.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "kit/audio.h"

namespace quor::kit {
namespace {

constexpr int kTaps = 16;         // input samples weighed for one output sample
constexpr int kPhases = 256;      // kernel positions between two input samples
constexpr double kPassband = 0.95;  // cut-off as a share of the lower Nyquist frequency

// kernel[p * kTaps + k]: weight of input sample (floor(t) - kTaps/2 + 1 + k)
// for an output sample at t with fraction p / kPhases; one extra phase
// row lets the lookup interpolate between phases without a bounds check.
std::vector<float> make_kernel(double cutoff) {
  std::vector<float> kernel(static_cast<std::size_t>((kPhases + 1) * kTaps));
  for (int p = 0; p <= kPhases; ++p) {
    const double fraction = static_cast<double>(p) / kPhases;
    double sum = 0;
    for (int k = 0; k < kTaps; ++k) {
      const double x = (k - kTaps / 2 + 1) - fraction;  // distance from t, in input samples
      const double sinc = x == 0 ? 1.0 : std::sin(M_PI * cutoff * x) / (M_PI * cutoff * x);
      const double w = 0.5 * (x / (kTaps / 2.0) + 1.0);  // 0..1 across the window
      const double window = (w <= 0 || w >= 1) ? 0.0
                                               : 0.42 - 0.5 * std::cos(2 * M_PI * w) +
                                                     0.08 * std::cos(4 * M_PI * w);
      const double weight = sinc * window;
      kernel[static_cast<std::size_t>(p * kTaps + k)] = static_cast<float>(weight);
      sum += weight;
    }
    // Each phase sums to 1, so a constant signal keeps its level exactly.
    for (int k = 0; k < kTaps; ++k) kernel[static_cast<std::size_t>(p * kTaps + k)] /= static_cast<float>(sum);
  }
  return kernel;
}

std::int16_t to_sample(float v) {
  return static_cast<std::int16_t>(std::lround(std::clamp(v, -32768.0f, 32767.0f)));
}

}  // namespace

int resample_pcm(const Pcm& in, int rate, Pcm& out) {
  if (in.channels < 1 || in.channels > 2) return -1;
  if (in.rate < 1000 || in.rate > 192000 || rate < 1000 || rate > 192000) return -1;
  const int channels = in.channels;
  const std::int64_t frames = static_cast<std::int64_t>(in.samples.size()) / channels;
  Pcm result;
  result.rate = rate;
  result.channels = channels;
  if (in.rate == rate) {
    result.samples.assign(in.samples.begin(), in.samples.begin() + frames * channels);
    out = std::move(result);
    return 0;
  }
  const double cutoff = kPassband * std::min(1.0, static_cast<double>(rate) / in.rate);
  const std::vector<float> kernel = make_kernel(cutoff);
  const std::int64_t out_frames = (frames * rate + in.rate - 1) / in.rate;
  result.samples.resize(static_cast<std::size_t>(out_frames * channels));
  for (std::int64_t i = 0; i < out_frames; ++i) {
    // The output frame's place among the input frames, exactly in integers.
    const std::int64_t position = i * in.rate;
    const std::int64_t base = position / rate;
    const double fraction = static_cast<double>(position % rate) / rate * kPhases;
    const int phase = static_cast<int>(fraction);
    const float blend = static_cast<float>(fraction - phase);
    const float* k0 = &kernel[static_cast<std::size_t>(phase * kTaps)];
    const float* k1 = k0 + kTaps;
    for (int c = 0; c < channels; ++c) {
      float sum = 0;
      for (int k = 0; k < kTaps; ++k) {
        const std::int64_t at = base - kTaps / 2 + 1 + k;
        if (at < 0 || at >= frames) continue;  // silence before and after the sound
        const float weight = k0[k] + (k1[k] - k0[k]) * blend;
        sum += weight * in.samples[static_cast<std::size_t>(at * channels + c)];
      }
      result.samples[static_cast<std::size_t>(i * channels + c)] = to_sample(sum);
    }
  }
  out = std::move(result);
  return 0;
}

}  // namespace quor::kit
