// quor-demo-sounds: synthesises the demo game's sounds.
//
//   quor-demo-sounds OUT_DIR [FILE...]
//
// FILE is a path below OUT_DIR from the table at the end ("qx_cv/V_HA001.ogg",
// "music/M01.wav" ...); without any, every demo file is written (the test
// tones under "test/" only when named). Voices, effects and the loose music
// are Ogg Vorbis files in the folders the engine looks in: voices in qx_cv
// (folder 0), qx_cv2 (folder 1) and qx_cv3 (folder 2), effects in qx_se and
// qx_se2, loose music in qx_ogm. Archive music is written as WAVE files for
// quor-wady to encode.
//
// The voices are a small formant synthesiser saying Japanese syllables; one
// voice of each character has an "X" variant (the line without the default
// name of the other character), one is in folder 1 only, and one has a newer
// take in folder 2. The music pieces loop seamlessly from the end of a
// one-bar intro back to its loop point (given to quor-wady as --loop).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "kit/audio.h"
#include "kit/files.h"
#include "ogg_writer.h"
#include "sound/wady_wav.h"
#include "synth.h"

using namespace demo;

namespace {

constexpr int kRate = 22050;

struct Stereo {
  Track left, right;
  Stereo(int rate, double seconds) : left(rate, seconds), right(rate, seconds) {}
  // Mixes a mono part in at `pan` (-1 left .. 1 right) with equal power.
  void add(const Track& part, double pan) {
    const double angle = (pan + 1) * M_PI / 4;
    const float l = static_cast<float>(std::cos(angle)), r = static_cast<float>(std::sin(angle));
    for (std::size_t i = 0; i < part.samples.size() && i < left.samples.size(); ++i) {
      left.samples[i] += part.samples[i] * l;
      right.samples[i] += part.samples[i] * r;
    }
  }
  void normalise(double peak) {
    float top = 0;
    for (float s : left.samples) top = std::max(top, std::abs(s));
    for (float s : right.samples) top = std::max(top, std::abs(s));
    if (top <= 0) return;
    const float k = static_cast<float>(peak) / top;
    for (float& s : left.samples) s *= k;
    for (float& s : right.samples) s *= k;
  }
};

// ---------------------------------------------------------------------------
// Music. Each piece: one bar of intro, then bars that loop; the notes of the
// last bar end before the bar line, so the wrap has no cut-off tail.

struct Piece {
  double bar = 2.0;                     // seconds
  std::vector<std::vector<int>> chords; // per bar after the intro (MIDI notes)
  std::vector<int> melody;              // one note per beat after the intro, 0 = rest
  Timbre chord_timbre = Timbre::Pad;
  Timbre figure_timbre = Timbre::Piano;
  Timbre melody_timbre = Timbre::Bell;
  int figure_per_bar = 8;               // arpeggio notes per bar
};

Stereo render(const Piece& p) {
  const double seconds = p.bar * static_cast<double>(p.chords.size() + 1);
  Stereo out(kRate, seconds);
  Track pads(kRate, seconds), figure(kRate, seconds), tune(kRate, seconds), bass(kRate, seconds);
  // The intro holds the first chord.
  add_chord(pads, 0, p.bar, p.chords.front(), 0.12, p.chord_timbre);
  add_note(bass, 0, p.bar, midi_hz(p.chords.front().front() - 12), 0.25, Timbre::Piano);
  for (std::size_t b = 0; b < p.chords.size(); ++b) {
    const double start = p.bar * static_cast<double>(b + 1);
    const bool last = b + 1 == p.chords.size();
    const double hold = last ? p.bar - 0.08 : p.bar;
    const auto& chord = p.chords[b];
    add_chord(pads, start, hold, chord, 0.12, p.chord_timbre);
    add_note(bass, start, hold, midi_hz(chord.front() - 12), 0.25, Timbre::Piano);
    const double step = p.bar / p.figure_per_bar;
    for (int k = 0; k < p.figure_per_bar; ++k) {
      const int note = chord[static_cast<std::size_t>(k) % chord.size()] + (k / static_cast<int>(chord.size()) % 2) * 12;
      add_note(figure, start + k * step, step * 0.95, midi_hz(note + 12), 0.12, p.figure_timbre);
    }
  }
  const double beat = p.bar / 4;
  for (std::size_t k = 0; k < p.melody.size(); ++k) {
    if (p.melody[k] == 0) continue;
    const double start = p.bar + beat * static_cast<double>(k);
    const double length = std::min(beat * 1.9, seconds - 0.08 - start);
    if (length > 0) add_note(tune, start, length, midi_hz(p.melody[k]), 0.22, p.melody_timbre);
  }
  out.add(pads, 0);
  out.add(bass, 0);
  out.add(figure, -0.5);
  out.add(tune, 0.4);
  out.normalise(0.8);
  return out;
}

// A calm piece in C major: the letter on the hill.
Stereo letter_theme() {
  Piece p;
  p.bar = 2.0;
  p.chords = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62},
              {60, 64, 67}, {57, 60, 64}, {50, 53, 57}, {55, 59, 62}};
  p.melody = {76, 0, 79, 76, 72, 0, 74, 76, 77, 0, 76, 74, 74, 0, 0, 0,
              76, 0, 79, 81, 79, 0, 76, 72, 74, 0, 77, 76, 74, 0, 71, 0};
  return render(p);
}

// A lively street piece in A minor with plucked figures.
Stereo street_theme() {
  Piece p;
  p.bar = 1.6;
  p.chords = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62},
              {57, 60, 64}, {50, 53, 57}, {52, 56, 59}, {52, 56, 59}};
  p.melody = {69, 72, 76, 72, 77, 76, 72, 69, 67, 72, 76, 79, 74, 71, 67, 71,
              69, 72, 76, 81, 77, 74, 69, 74, 76, 0, 71, 68, 76, 0, 0, 0};
  p.chord_timbre = Timbre::Piano;
  p.figure_timbre = Timbre::Pluck;
  p.melody_timbre = Timbre::Pluck;
  p.figure_per_bar = 16;
  return render(p);
}

// The ending under the staff roll: slow, plays once and ends on a held chord.
Stereo stars_theme() {
  Piece p;
  p.bar = 2.4;
  p.chords = {{53, 57, 60, 64}, {55, 59, 62, 67}, {52, 55, 59, 64}, {57, 60, 64, 67}, {50, 53, 57, 60},
              {55, 59, 62, 65}, {48, 52, 55, 60}};
  p.melody = {72, 0, 0, 76, 74, 0, 0, 71, 71, 0, 72, 74, 76, 0, 0, 0, 77, 0, 76, 74, 74, 0, 79, 0, 72, 0, 0, 0};
  p.figure_per_bar = 4;
  Stereo out = render(p);
  // A slow fade over the final bar: it plays once, nothing follows.
  const std::size_t n = out.left.samples.size();
  const std::size_t fade = out.left.at(p.bar);
  for (std::size_t i = 0; i < fade; ++i) {
    const float w = static_cast<float>(i) / static_cast<float>(fade);
    out.left.samples[n - 1 - i] *= w;
    out.right.samples[n - 1 - i] *= w;
  }
  return out;
}

// The opening movie's tune: four seconds, a bell arpeggio rising over two
// pad chords, fading out with the picture.
Stereo opening_theme() {
  constexpr double kSeconds = 4.0;
  Stereo out(kRate, kSeconds);
  Track pad(kRate, kSeconds), bells(kRate, kSeconds);
  add_chord(pad, 0.0, 2.2, {48, 55, 64}, 0.18, Timbre::Pad);
  add_chord(pad, 1.8, 2.2, {53, 60, 69}, 0.18, Timbre::Pad);
  const int arpeggio[] = {72, 76, 79, 84, 77, 81, 84, 89};
  for (int k = 0; k < 8; ++k) add_note(bells, 0.25 + k * 0.42, 1.2, midi_hz(arpeggio[k]), 0.22, Timbre::Bell);
  out.add(pad, 0.0);
  out.add(bells, 0.3);
  out.normalise(0.6);
  const std::size_t n = out.left.samples.size(), fade = out.left.at(0.8);
  for (std::size_t i = 0; i < fade; ++i) {
    const float w = static_cast<float>(i) / static_cast<float>(fade);
    out.left.samples[n - 1 - i] *= w;
    out.right.samples[n - 1 - i] *= w;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Effects.

Track bell() {
  Track t(kRate, 1.6);
  add_chord(t, 0, 1.6, {84, 88, 91}, 0.25, Timbre::Bell);
  normalise(t, 0.7);
  return t;
}

Track door_knock() {
  Track t(kRate, 1.0);
  for (int k = 0; k < 3; ++k) {
    const double at = 0.05 + k * 0.22;
    add_noise(t, at, 0.09, 0.9, 0.12, 11u + static_cast<std::uint32_t>(k), 0.002, 0.08);
    add_note(t, at, 0.12, 90, 0.6, Timbre::Piano);
  }
  normalise(t, 0.8);
  return t;
}

Track footsteps() {
  Track t(kRate, 0.7);
  add_noise(t, 0.02, 0.12, 0.8, 0.3, 21u, 0.003, 0.1);
  add_noise(t, 0.36, 0.12, 0.7, 0.3, 22u, 0.003, 0.1);
  normalise(t, 0.7);
  return t;
}

Track chime() {
  Track t(kRate, 1.4);
  const int notes[] = {72, 76, 79, 84};
  for (int k = 0; k < 4; ++k) add_note(t, k * 0.12, 1.4 - k * 0.12, midi_hz(notes[k]), 0.3, Timbre::Bell);
  normalise(t, 0.7);
  return t;
}

Track rain() {
  Track t = looping_noise(kRate, 3.0, 0.55, 0.3, 31u);
  normalise(t, 0.5);
  return t;
}

Track wind() {
  Track t = looping_noise(kRate, 4.0, 0.04, 0.75, 32u);
  normalise(t, 0.6);
  return t;
}

// ---------------------------------------------------------------------------
// Test tones: short mono sounds that tests tell apart by their samples.

Track test_tone(double hz, double seconds) {
  Track t(kRate, seconds);
  add_note(t, 0, seconds, hz, 0.4, Timbre::Piano);
  return t;
}

Track test_loop() {
  Track t(kRate, 1.0);
  add_chord(t, 0, 1.0, {57, 64, 69}, 0.15, Timbre::Sine);
  return t;
}

// ---------------------------------------------------------------------------
// Output.

bool write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  return quor::kit::write_file(path, bytes);
}

std::vector<std::uint8_t> ogg(const Track& t) { return encode_ogg({&t}, 0.4f); }
std::vector<std::uint8_t> ogg(const Stereo& s) { return encode_ogg({&s.left, &s.right}, 0.3f); }

std::vector<std::uint8_t> wav(const Stereo& s) {
  quor::kit::Pcm pcm;
  pcm.rate = s.left.rate;
  pcm.channels = 2;
  pcm.samples.reserve(s.left.samples.size() * 2);
  for (std::size_t i = 0; i < s.left.samples.size(); ++i) {
    for (float v : {s.left.samples[i], s.right.samples[i]})
      pcm.samples.push_back(static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767)));
  }
  return quor::make_wav(pcm);
}

using Maker = std::function<std::vector<std::uint8_t>()>;

Maker voice(const char* syllables, double pitch, double speed = 1.0) {
  return [=] { return ogg(speak(kRate, syllables, pitch, speed)); };
}

constexpr double kHaruka = 240, kMinato = 125, kNarrator = 180;

const std::map<std::string, Maker>& files() {
  static const std::map<std::string, Maker> table = {
      // Voices: Haruka ("HA") and Minato ("MI").
      {"qx_cv/V_HA001.ogg", voice("mi na to ku n", kHaruka)},
      {"qx_cv/V_HA001X.ogg", voice("ne e", kHaruka)},
      {"qx_cv/V_HA002.ogg", voice("a ri ga to u", kHaruka)},
      {"qx_cv3/V_HA002.ogg", voice("a ri ga to o", kHaruka * 1.06, 0.9)},  // newer take, folder 2
      {"qx_cv2/V_HA003.ogg", voice("sa yo na ra", kHaruka)},               // folder 1 only
      {"qx_cv/V_MI001.ogg", voice("ha ru ka", kMinato)},
      {"qx_cv/V_MI001X.ogg", voice("o i", kMinato)},
      {"qx_cv/V_MI002.ogg", voice("so u da ne", kMinato)},
      {"qx_cv/V_MI003.ogg", voice("ma ta a shi ta", kMinato)},
      {"qx_cv/CV_TEST.ogg", voice("te su to de su", kNarrator)},
      // Effects; SE_CHIME is in folder 1 only, SE_RAIN and SE_WIND loop.
      {"qx_se/SE_BELL.ogg", [] { return ogg(bell()); }},
      {"qx_se/SE_DOOR.ogg", [] { return ogg(door_knock()); }},
      {"qx_se/SE_STEP.ogg", [] { return ogg(footsteps()); }},
      {"qx_se2/SE_CHIME.ogg", [] { return ogg(chime()); }},
      {"qx_se/SE_RAIN.ogg", [] { return ogg(rain()); }},
      {"qx_se/SE_WIND.ogg", [] { return ogg(wind()); }},
      // Music: WAVE sources of the archive entries, and the loose Ogg files.
      {"music/M01.wav", [] { return wav(letter_theme()); }},
      {"music/M02.wav", [] { return wav(street_theme()); }},
      {"music/M03.wav", [] { return wav(stars_theme()); }},
      {"movie/OPENING.wav", [] { return wav(opening_theme()); }},  // the opening movie's sound
      {"qx_ogm/BGM01.OGG", [] { return ogg(letter_theme()); }},
      {"qx_ogm/BGM02.OGG", [] { return ogg(street_theme()); }},
      {"qx_ogm/BGM03.OGG", [] { return ogg(stars_theme()); }},
      // Test tones (only when named).
      {"test/TEST_LOW.ogg", [] { return ogg(test_tone(330, 0.3)); }},
      {"test/TEST_HIGH.ogg", [] { return ogg(test_tone(1320, 0.3)); }},
      {"test/TEST_LOOP.ogg", [] { return ogg(test_loop()); }},
      {"test/TEST_QUIET.ogg", [] { return ogg(Track(kRate, 0.3)); }},
  };
  return table;
}

bool write_file(const std::filesystem::path& dir, const std::string& name) {
  auto found = files().find(name);
  if (found == files().end()) {
    std::fprintf(stderr, "quor-demo-sounds: no sound named %s\n", name.c_str());
    return false;
  }
  const std::vector<std::uint8_t> bytes = found->second();
  if (bytes.empty() || !write_bytes(dir / name, bytes)) {
    std::fprintf(stderr, "quor-demo-sounds: cannot write %s\n", name.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quor-demo-sounds OUT_DIR [FILE...]\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  bool ok = true;
  if (argc == 2) {
    for (const auto& entry : files())
      if (entry.first.rfind("test/", 0) != 0) ok &= write_file(dir, entry.first);
  }
  for (int i = 2; i < argc; ++i) ok &= write_file(dir, argv[i]);
  return ok ? 0 : 1;
}
