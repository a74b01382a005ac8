#pragma once
// Small synthesiser for the demo game's sounds: tones with envelopes, bells,
// soft pads, filtered noise and a formant voice that says Japanese syllables.
// Nothing is random in the sense of changing between runs: noise comes from
// fixed seeds, so the same program makes the same sounds.
#include <cstdint>
#include <string>
#include <vector>

namespace demo {

// A mono buffer of float samples (-1..1) at `rate`.
struct Track {
  int rate = 22050;
  std::vector<float> samples;

  Track() = default;
  Track(int sample_rate, double seconds);
  std::size_t at(double seconds) const;  // sample index of a time
};

double midi_hz(int note);

enum class Timbre {
  Sine,   // plain sine
  Piano,  // a few decaying harmonics
  Bell,   // inharmonic partials, long decay
  Pad,    // slow attack and release, soft harmonics
  Pluck,  // bright and short
};

// Adds one note of `seconds` starting at `start` (the release stays inside).
void add_note(Track&, double start, double seconds, double hz, double amplitude, Timbre);
void add_chord(Track&, double start, double seconds, const std::vector<int>& notes, double amplitude,
               Timbre);

// Noise shaped by a one-pole low-pass (`brightness` 0..1, 1 = white) under a
// linear attack/decay envelope.
void add_noise(Track&, double start, double seconds, double amplitude, double brightness, std::uint32_t seed,
               double attack = 0.005, double release = 0.05);

// Rain or wind: noise whose level drifts slowly; the result loops without a
// seam (its level curve and its ends are made to meet).
Track looping_noise(int rate, double seconds, double brightness, double drift, std::uint32_t seed);

// A voice saying romanised Japanese syllables separated by blanks ("ko n ni
// chi wa"), at base pitch `pitch_hz` with a falling intonation.
Track speak(int rate, const std::string& syllables, double pitch_hz, double speed = 1.0);

// Scales a track so its peak is `peak`.
void normalise(Track&, double peak);

}  // namespace demo
