/*
 * Builds sounds sample by sample in float tracks. Notes are sums of decaying sine partials under
 * an envelope, noise comes from a seeded generator through a one-pole filter, and both are added
 * to what the track already holds, so parts can overlap. The voice works differently: syllables
 * become a list of segments, and one pass over that list drives a pulse and noise source through
 * three resonators. Adding does not limit the level, so peaks are set afterwards by scaling the
 * whole track.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace demo {
namespace {

constexpr double kTau = 6.283185307179586;

// Linear attack and release inside a note of `length` seconds.
double envelope(double t, double length, double attack, double release) {
  // The lower of the two ramps wins, so a note shorter than attack plus release never reaches full
  // level. With attack 0.3 and release 0.4, a note of 0.35 s peaks at 0.5, where the ramps cross
  // at 0.15 s.
  if (t < 0 || t >= length) return 0;
  const double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  const double fall = release > 0 ? std::min(1.0, (length - t) / release) : 1.0;
  return std::max(0.0, std::min(rise, fall));
}

struct Partial {
  // `ratio` multiplies the note's frequency. A decay of 2.5 brings the partial down to 1/e after
  // 0.4 s, and 0 holds it steady.
  double ratio, amplitude, decay;  // decay: per second, exponential
};

std::vector<Partial> partials_of(Timbre timbre) {
  switch (timbre) {
    case Timbre::Sine:
      return {{1, 1, 0}};
    case Timbre::Piano:
      return {{1, 1, 2.5}, {2, 0.45, 3.5}, {3, 0.25, 4.5}, {4, 0.12, 6}, {5, 0.08, 7}, {6, 0.05, 8}};
    case Timbre::Bell:
      return {{1, 1, 1.2}, {2, 0.5, 1.8}, {2.76, 0.4, 2.5}, {5.4, 0.25, 4}, {8.93, 0.15, 6}};
    case Timbre::Pad:
      // The partial at 1.003 beats slowly against the fundamental, about 1.3 times a second at 440
      // Hz, which keeps a held chord moving.
      return {{1, 1, 0}, {1.003, 0.8, 0}, {2, 0.25, 0}, {2.997, 0.1, 0}, {4, 0.05, 0}};
    case Timbre::Pluck:
      return {{1, 1, 6}, {2, 0.5, 8}, {3, 0.33, 10}, {4, 0.25, 12}, {5, 0.2, 14}, {6, 0.16, 16}};
  }
  return {{1, 1, 0}};
}

void attack_release(Timbre timbre, double& attack, double& release) {
  attack = 0.005;
  release = 0.03;
  if (timbre == Timbre::Pad) attack = 0.3, release = 0.4;
  if (timbre == Timbre::Sine) attack = 0.01, release = 0.05;
  if (timbre == Timbre::Bell) release = 0.2;
}

// Deterministic white noise in -1..1.
struct Noise {
  std::uint32_t state;
  // A state of zero would stay zero through the shifts and xors, so a zero seed is replaced.
  explicit Noise(std::uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
  double next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }
};

// Two-pole resonator: one formant of the voice.
struct Resonator {
  double y1 = 0, y2 = 0;
  double run(double x, double hz, double bandwidth, int rate) {
    // The pole radius r stays below 1 for any positive bandwidth, so the ringing dies away; a
    // wider band gives a smaller r and a faster decay. The factor 1 - r on the input offsets the
    // gain that a narrow band would add.
    const double r = std::exp(-M_PI * bandwidth / rate);
    const double c1 = 2 * r * std::cos(kTau * hz / rate);
    const double y = x * (1 - r) + c1 * y1 - r * r * y2;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// One stretch of the voice with constant targets; the synthesis glides
// between them.
struct Segment {
  double seconds = 0;
  double voiced = 0;      // level of the pulse source
  double noise = 0;       // level of the noise source
  double brightness = 0;  // 1: hiss through a high-pass; below: breath through the formants
  double f1 = 500, f2 = 1500, f3 = 2500;
};

struct Vowel {
  double f1, f2, f3;
};

const std::map<char, Vowel>& vowels() {
  static const std::map<char, Vowel> table = {{'a', {800, 1200, 2800}},
                                              {'i', {320, 2700, 3300}},
                                              {'u', {380, 1400, 2500}},
                                              {'e', {500, 2200, 2950}},
                                              {'o', {500, 850, 2800}}};
  return table;
}

constexpr Vowel kNasal{260, 1900, 2700};

bool is_vowel(char c) { return vowels().count(c) != 0; }

// The segments of one syllable such as "ka", "shi", "n" or "a".
void syllable_segments(const std::string& s, double speed, std::vector<Segment>& out) {
  const double unit = 0.17 / speed;
  // The bare "n" has no vowel and must be handled before the vowel test below, which drops
  // whatever does not end in a known vowel.
  if (s == "n") {
    out.push_back({unit * 0.8, 0.45, 0, 0, kNasal.f1, kNasal.f2, kNasal.f3});
    return;
  }
  if (s.empty() || !is_vowel(s.back())) return;
  const Vowel v = vowels().at(s.back());
  // What stands before the final vowel picks the consonant: "shi" gives "sh" with the formants of
  // 'i'.
  const std::string c = s.substr(0, s.size() - 1);
  double vowel_seconds = unit;
  if (c == "k" || c == "t" || c == "p") {
    out.push_back({0.035 / speed, 0, 0, 0, v.f1, v.f2, v.f3});          // closure
    out.push_back({0.015 / speed, 0, 0.9, 1, v.f1, v.f2, v.f3});        // burst
    // The closure and burst are taken out of the vowel, so "ka" at speed 1 still lasts 0.17 s:
    // 0.035 + 0.015 + 0.12.
    vowel_seconds -= 0.05 / speed;
  } else if (c == "g" || c == "d" || c == "b") {
    out.push_back({0.03 / speed, 0.15, 0, 0, 250, v.f2 * 0.8, v.f3});
    out.push_back({0.01 / speed, 0.3, 0.4, 1, v.f1, v.f2, v.f3});
    vowel_seconds -= 0.04 / speed;
  } else if (c == "s" || c == "sh" || c == "ch" || c == "ts" || c == "z" || c == "j") {
    const bool voiced = c == "z" || c == "j";
    out.push_back({0.075 / speed, voiced ? 0.2 : 0, 0.55, 1, v.f1, v.f2, v.f3});
    vowel_seconds -= 0.06 / speed;
  } else if (c == "h" || c == "f") {
    out.push_back({0.06 / speed, 0, 0.8, 0.3, v.f1, v.f2, v.f3});
    vowel_seconds -= 0.05 / speed;
  } else if (c == "m" || c == "n") {
    out.push_back({0.055 / speed, 0.45, 0, 0, kNasal.f1, c == "m" ? 1100 : kNasal.f2, kNasal.f3});
    vowel_seconds -= 0.04 / speed;
  } else if (c == "r") {
    out.push_back({0.02 / speed, 0.5, 0, 0, 300, v.f2, 1800});
  } else if (c == "y") {
    out.push_back({0.045 / speed, 0.7, 0, 0, 320, 2500, 3200});
  } else if (c == "w") {
    out.push_back({0.045 / speed, 0.7, 0, 0, 360, 800, 2400});
  }
  // "r", "y" and "w" do not shorten the vowel, so those syllables run longer. A consonant that
  // matches no branch leaves just the vowel.
  out.push_back({vowel_seconds, 1, 0, 0, v.f1, v.f2, v.f3});
}

}  // namespace

Track::Track(int sample_rate, double seconds)
    : rate(sample_rate), samples(static_cast<std::size_t>(std::ceil(seconds * sample_rate)), 0.0f) {}

std::size_t Track::at(double seconds) const {
  // Negative times become index 0, but the index may lie past the end of the track, so callers
  // check it against the size.
  return static_cast<std::size_t>(std::max(0.0, std::round(seconds * rate)));
}

// Note 69 is 440 Hz and twelve steps double the frequency, so note 60 is about 261.6 Hz.
double midi_hz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

void add_note(Track& track, double start, double seconds, double hz, double amplitude, Timbre timbre) {
  const std::vector<Partial> partials = partials_of(timbre);
  double attack = 0, release = 0;
  attack_release(timbre, attack, release);
  const std::size_t first = track.at(start);
  const std::size_t count = static_cast<std::size_t>(seconds * track.rate);
  for (std::size_t i = 0; i < count && first + i < track.samples.size(); ++i) {
    const double t = static_cast<double>(i) / track.rate;
    double value = 0;
    for (const Partial& p : partials) {
      const double f = hz * p.ratio;
      // At a rate of 22050 the limit is 11025 Hz: a bell note at 1568 Hz loses its 8.93 partial,
      // which would lie near 14002 Hz and fold back as a false tone.
      if (f >= track.rate / 2.0) continue;  // no aliasing partials
      value += p.amplitude * std::exp(-p.decay * t) * std::sin(kTau * f * t);
    }
    track.samples[first + i] += static_cast<float>(amplitude * envelope(t, seconds, attack, release) * value);
  }
}

void add_chord(Track& track, double start, double seconds, const std::vector<int>& notes, double amplitude,
               Timbre timbre) {
  for (int note : notes) add_note(track, start, seconds, midi_hz(note), amplitude, timbre);
}

void add_noise(Track& track, double start, double seconds, double amplitude, double brightness,
               std::uint32_t seed, double attack, double release) {
  Noise noise(seed);
  double low = 0;
  const std::size_t first = track.at(start);
  const std::size_t count = static_cast<std::size_t>(seconds * track.rate);
  for (std::size_t i = 0; i < count && first + i < track.samples.size(); ++i) {
    const double t = static_cast<double>(i) / track.rate;
    // Moves `low` part of the way to the new noise value. At brightness 1 it equals the noise;
    // smaller values make it smoother and also quieter.
    low += brightness * (noise.next() - low);
    track.samples[first + i] += static_cast<float>(amplitude * envelope(t, seconds, attack, release) * low);
  }
}

Track looping_noise(int rate, double seconds, double brightness, double drift, std::uint32_t seed) {
  const double overlap = 0.25;
  Track long_track(rate, seconds + overlap);
  Noise noise(seed);
  double low = 0;
  for (std::size_t i = 0; i < long_track.samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // A whole number of level waves over the loop, so the level meets itself.
    const double level = 1 - drift * (0.5 + 0.5 * std::sin(kTau * 2 * t / seconds));
    low += brightness * (noise.next() - low);
    long_track.samples[i] = static_cast<float>(level * low);
  }
  // The part past the end fades into the start: the last sample of the loop
  // is followed, on the wrap, by exactly what would have come next.
  Track track(rate, seconds);
  const std::size_t n = track.samples.size();
  // With 3 s at 22050 the long track has 71663 samples and the loop 66150, so 5513 samples are
  // blended. At i = 0 the weight is 0, and the first sample is exactly the one that followed the
  // loop's last.
  const std::size_t fade = long_track.samples.size() - n;
  for (std::size_t i = 0; i < n; ++i) {
    track.samples[i] = long_track.samples[i];
    if (i < fade) {
      const float w = static_cast<float>(i) / static_cast<float>(fade);
      track.samples[i] = long_track.samples[i] * w + long_track.samples[n + i] * (1 - w);
    }
  }
  return track;
}

Track speak(int rate, const std::string& syllables, double pitch_hz, double speed) {
  std::vector<Segment> segments{{0.05, 0, 0, 0, 500, 1500, 2500}};
  std::istringstream words(syllables);
  for (std::string s; words >> s;) syllable_segments(s, speed, segments);
  // The closing silence gives the levels time to glide down; ending on the last vowel would cut
  // the voice off with a click.
  segments.push_back({0.08, 0, 0, 0, 500, 1500, 2500});
  double total = 0;
  for (const Segment& s : segments) total += s.seconds;

  Track track(rate, total);
  // The seed depends on the length of the text alone, so the same text gives the same noise on
  // each run.
  Noise noise(0x5EEDu + static_cast<std::uint32_t>(syllables.size()));
  Resonator r1, r2, r3;
  Segment now = segments.front();
  double phase = 0, low = 0;
  std::size_t i = 0;
  // The gap to the target shrinks to 1/e every 12 ms, whatever the sample rate.
  const double glide = 1 - std::exp(-1.0 / (0.012 * rate));  // ~12 ms to the next target
  for (const Segment& target : segments) {
    // Segment lengths are rounded down, so the segments may end a few samples before the track
    // does; those samples stay zero.
    const std::size_t end = std::min(track.samples.size(), i + static_cast<std::size_t>(target.seconds * rate));
    for (; i < end; ++i) {
      // Progress covers the whole track, silences included. The pitch factor starts at 1.08, is
      // about 1.10 at one eighth and ends at 0.86, so 240 Hz goes from about 259 to 206.
      const double progress = static_cast<double>(i) / static_cast<double>(track.samples.size());
      now.voiced += glide * (target.voiced - now.voiced);
      now.noise += glide * (target.noise - now.noise);
      now.f1 += glide * (target.f1 - now.f1);
      now.f2 += glide * (target.f2 - now.f2);
      now.f3 += glide * (target.f3 - now.f3);
      // Falling intonation with a small rise at the start of the phrase.
      const double f0 = pitch_hz * (1.08 - 0.22 * progress + 0.05 * std::sin(M_PI * std::min(1.0, progress * 4)));
      phase += f0 / rate;
      phase -= std::floor(phase);
      const double pulse = (2 * phase - 1) * now.voiced;
      const double white = noise.next();
      low += 0.35 * (white - low);
      // Subtracting the low-passed noise leaves the high part, which skips the resonators. The
      // noise level glides, but the brightness is taken straight from the target, so the mix of
      // hiss and breath switches at the segment's edge.
      const double hiss = (white - low) * now.noise * target.brightness;
      const double breath = white * now.noise * (1 - target.brightness);
      const double source = pulse + breath;
      const double voice = r1.run(source, now.f1, 90, rate) + 0.6 * r2.run(source, now.f2, 110, rate) +
                           0.3 * r3.run(source, now.f3, 160, rate);
      track.samples[i] = static_cast<float>(voice + 0.08 * hiss);
    }
  }
  normalise(track, 0.7);
  return track;
}

void normalise(Track& track, double peak) {
  float top = 0;
  for (float s : track.samples) top = std::max(top, std::abs(s));
  // A silent track has no peak to scale and would divide by zero, so it stays as it is.
  if (top <= 0) return;
  const float k = static_cast<float>(peak) / top;
  for (float& s : track.samples) s *= k;
}

}  // namespace demo
