// WADY round-trip quality and speed on music-like synthetic signals.
//
// Each signal is 44.1 kHz stereo. The counters:
//   snr_db        quality of encode + decode against the source (goal: >= 30)
//   realtime      seconds of music handled per second of work
//   x_copy        time against a plain pass over the same samples (widening
//                 one byte per sample to 16 bits), measured in the same run
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "sound/wady.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 6;
constexpr std::size_t kFrames = static_cast<std::size_t>(kRate) * kSeconds;

double envelope(double t, double length) {  // attack, decay to a sustain, release
  if (t < 0 || t > length) return 0;
  const double attack = std::min(1.0, t / 0.02);
  const double decay = 0.6 + 0.4 * std::exp(-t * 4);
  const double release = std::min(1.0, (length - t) / 0.1);
  return attack * decay * release;
}

void add_note(std::vector<double>& left, std::vector<double>& right, double start, double length,
              double hz, double level, double pan) {
  const std::size_t first = static_cast<std::size_t>(start * kRate);
  const std::size_t last = std::min(kFrames, static_cast<std::size_t>((start + length) * kRate));
  for (std::size_t i = first; i < last; ++i) {
    const double t = static_cast<double>(i - first) / kRate;
    double v = 0;
    for (int harmonic = 1; harmonic <= 6; ++harmonic)
      v += std::sin(2 * M_PI * hz * harmonic * t) / (harmonic * harmonic);
    v *= level * envelope(t, length);
    left[i] += v * (1 - pan);
    right[i] += v * pan;
  }
}

std::vector<std::int16_t> interleave(const std::vector<double>& left, const std::vector<double>& right) {
  std::vector<std::int16_t> pcm(kFrames * 2);
  for (std::size_t i = 0; i < kFrames; ++i) {
    pcm[2 * i] = static_cast<std::int16_t>(std::clamp(left[i], -32768.0, 32767.0));
    pcm[2 * i + 1] = static_cast<std::int16_t>(std::clamp(right[i], -32768.0, 32767.0));
  }
  return pcm;
}

// Chords of harmonic notes, one every half second, spread across the sides.
std::vector<std::int16_t> chords() {
  std::vector<double> left(kFrames), right(kFrames);
  const double roots[] = {130.8, 174.6, 196.0, 220.0, 146.8, 164.8};
  for (int bar = 0; bar < kSeconds * 2; ++bar) {
    const double root = roots[bar % 6];
    const double start = bar * 0.5;
    add_note(left, right, start, 0.9, root, 5000, 0.3);
    add_note(left, right, start, 0.9, root * 1.26, 4000, 0.5);
    add_note(left, right, start, 0.9, root * 1.5, 4000, 0.7);
    add_note(left, right, start, 0.45, root * 4, 2500, 0.5);  // melody
  }
  return interleave(left, right);
}

// White noise at a moderate level: the hardest case for a step coder.
std::vector<std::int16_t> noise() {
  std::mt19937 random(1);
  std::normal_distribution<double> gauss(0, 4000);
  std::vector<double> left(kFrames), right(kFrames);
  for (std::size_t i = 0; i < kFrames; ++i) {
    left[i] = gauss(random);
    right[i] = gauss(random);
  }
  return interleave(left, right);
}

// A band: chords, a bass line, a kick drum and noise hi-hats.
std::vector<std::int16_t> band() {
  std::vector<double> left(kFrames), right(kFrames);
  const double roots[] = {130.8, 174.6, 196.0, 220.0};
  std::mt19937 random(2);
  std::normal_distribution<double> gauss(0, 1);
  for (int beat = 0; beat < kSeconds * 4; ++beat) {
    const double start = beat * 0.25;
    const double root = roots[(beat / 4) % 4];
    if (beat % 4 == 0) {
      add_note(left, right, start, 0.95, root, 3500, 0.35);
      add_note(left, right, start, 0.95, root * 1.26, 3000, 0.5);
      add_note(left, right, start, 0.95, root * 1.5, 3000, 0.65);
    }
    add_note(left, right, start, 0.22, root / 2, 5000, 0.5);  // bass
    const std::size_t at = static_cast<std::size_t>(start * kRate);
    for (std::size_t i = 0; i < 6000 && at + i < kFrames; ++i) {  // kick: falling sine
      const double t = static_cast<double>(i) / kRate;
      const double v = 9000 * std::exp(-t * 30) * std::sin(2 * M_PI * (60 + 90 * std::exp(-t * 40)) * t);
      left[at + i] += v;
      right[at + i] += v;
    }
    const std::size_t hat = at + kRate / 8;
    for (std::size_t i = 0; i < 2000 && hat + i < kFrames; ++i) {  // hi-hat: noise burst
      const double v = 2500 * std::exp(-static_cast<double>(i) / 300) * gauss(random);
      left[hat + i] += v * 0.7;
      right[hat + i] += v * 0.3;
    }
  }
  return interleave(left, right);
}

const std::vector<std::int16_t>& signal(int which) {
  static const std::vector<std::int16_t> signals[] = {chords(), noise(), band()};
  return signals[which];
}

const char* signal_name(int which) {
  static const char* names[] = {"chords", "noise", "band"};
  return names[which];
}

// The baseline: one pass that reads a byte and writes a 16-bit sample.
double copy_seconds(std::span<const std::uint8_t> codes, std::vector<std::int16_t>& out) {
  const auto start = std::chrono::steady_clock::now();
  for (int repeat = 0; repeat < 20; ++repeat) {
    for (std::size_t i = 0; i < codes.size(); ++i) out[i] = static_cast<std::int16_t>(codes[i] << 8);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 20;
}

// Encodes the signal of `state.range(0)` every iteration; the counters give
// the speed against real time and against copying the encoded codes.
quor::WadyEncodeResult time_encode(benchmark::State& state, const quor::WadyEncodeOptions& options) {
  const auto& pcm = signal(static_cast<int>(state.range(0)));
  quor::WadyEncodeResult result;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    quor::encode_wady(pcm, 2, kRate, options, result);
    benchmark::DoNotOptimize(result.bytes.data());
  }
  const double per_run =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(state.iterations());
  std::vector<std::int16_t> out(pcm.size());
  const double copy = copy_seconds(std::span(result.bytes).subspan(quor::kWadyHeaderSize), out);
  state.SetLabel(signal_name(static_cast<int>(state.range(0))));
  state.counters["realtime"] = kSeconds / per_run;
  state.counters["x_copy"] = per_run / copy;
  return result;
}

void BM_Encode(benchmark::State& state) {
  quor::WadyEncodeResult result = time_encode(state, {});
  state.counters["snr_db"] = result.snr_db;
  state.counters["scale"] = result.scale;
}

void BM_EncodeFixedScale(benchmark::State& state) {
  quor::WadyEncodeOptions options;
  options.scale = quor::choose_wady_scale(signal(static_cast<int>(state.range(0))), 2);
  time_encode(state, options);
}

void BM_Decode(benchmark::State& state) {
  const auto& pcm = signal(static_cast<int>(state.range(0)));
  quor::WadyEncodeResult encoded;
  quor::encode_wady(pcm, 2, kRate, {}, encoded);
  const auto codes = std::span(encoded.bytes).subspan(quor::kWadyHeaderSize);
  std::vector<std::int16_t> out(pcm.size());
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    quor::WadyPredictors predictors;
    quor::decode_wady(codes, 2, encoded.scale, predictors, false, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  const double per_run =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(state.iterations());
  state.counters["snr_db"] = quor::snr_db(pcm, out);  // before the baseline overwrites `out`
  const double copy = copy_seconds(codes, out);
  state.SetLabel(signal_name(static_cast<int>(state.range(0))));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * codes.size()));
  state.counters["realtime"] = kSeconds / per_run;
  state.counters["x_copy"] = per_run / copy;
}

BENCHMARK(BM_Encode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeFixedScale)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
