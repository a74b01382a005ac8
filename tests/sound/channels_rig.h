#pragma once
// A headless engine with its sound channels on a closed audio device, so the
// test runs the mixer itself and checks the samples it produced. Voices and
// effects are the short Ogg files of tests/fixtures/sound, copied under any
// name into a temporary game folder with the engine's voice, effect and loose
// music folders:
//   TEST_LOW    0.3 s, 330 Hz      TEST_HIGH   0.3 s, 1320 Hz
//   TEST_LOOP   1.0 s chord        TEST_QUIET  0.3 s of digital silence
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kit/audio.h"
#include "kit/files.h"
#include "kit/sjis.h"
#include "resources/archive_pack.h"
#include "sound/sound.h"
#include "sound/wady.h"
#include "support/engine_rig.h"
#include "support/paths.h"

namespace quor::test {

namespace fs = std::filesystem;

inline fs::path sound_fixture(const std::string& name) {
  return source_dir() / "tests" / "fixtures" / "sound" / (name + ".ogg");
}

// A fixture as the mixer holds it: interleaved stereo at the mixer's rate.
inline const std::vector<std::int16_t>& clip_of(const std::string& fixture) {
  static std::map<std::string, std::vector<std::int16_t>> clips;
  auto found = clips.find(fixture);
  if (found != clips.end()) return found->second;
  kit::KitAudio audio;
  const int handle = kit::load_sound(audio, sound_fixture(fixture).string());
  EXPECT_GE(handle, 0) << fixture;
  std::vector<std::int16_t>& clip = clips[fixture];
  if (handle >= 0) clip = audio.sounds[static_cast<std::size_t>(handle)].clip->samples;
  return clip;
}

inline std::size_t clip_frames(const std::string& fixture) { return clip_of(fixture).size() / 2; }

// `mixed` (stereo floats) holds frames `from`... of the fixture at kit volume
// `volume`; a looping fixture wraps to `loop_frame`.
inline ::testing::AssertionResult plays(const std::vector<float>& mixed, const std::string& fixture,
                                        std::size_t from, int volume, bool loop = false,
                                        std::size_t loop_frame = 0) {
  const std::vector<std::int16_t>& clip = clip_of(fixture);
  const std::size_t length = clip.size() / 2;
  const float gain = static_cast<float>(volume) / 255.0f / 32768.0f;
  std::size_t position = from;
  for (std::size_t i = 0; i < mixed.size() / 2; ++i, ++position) {
    if (position >= length) {
      if (!loop) return ::testing::AssertionFailure() << fixture << " ends before frame " << i;
      position = loop_frame + (position - length) % (length - loop_frame);
    }
    for (std::size_t c = 0; c < 2; ++c) {
      const float want = clip[2 * position + c] * gain;
      if (std::abs(mixed[2 * i + c] - want) > 2e-5f)
        return ::testing::AssertionFailure() << fixture << " at volume " << volume << " from frame " << from
                                             << ": frame " << i << " is " << mixed[2 * i + c] << ", want "
                                             << want;
    }
  }
  return ::testing::AssertionSuccess();
}

inline float peak(const std::vector<float>& mixed) {
  float top = 0;
  for (float s : mixed) top = std::max(top, std::abs(s));
  return top;
}

// A mono WADY stream of a tone at `rate` (at the mixer's rate the mixer
// passes it through unchanged), looping back to `loop_frame`.
inline std::vector<std::uint8_t> tone_stream(double hz, double seconds, std::uint32_t loop_frame,
                                             std::uint32_t rate = kit::kMixRate, int channels = 1) {
  const std::size_t frames = static_cast<std::size_t>(seconds * rate);
  std::vector<std::int16_t> pcm(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<std::int16_t>(9000 * std::sin(2 * M_PI * hz * static_cast<double>(i / channels) / rate));
  WadyEncodeOptions options;
  options.loop_frame = loop_frame;
  options.scale = 4;
  WadyEncodeResult result;
  EXPECT_EQ(encode_wady(pcm, channels, rate, options, result), 0);
  return result.bytes;
}

// Packs `entries` (by music number) into the music archive of the game
// folder `game` and gives it to the engine.
inline void put_music_archive(Engine& e, const fs::path& game,
                              const std::map<int, std::vector<std::uint8_t>>& entries) {
  std::vector<PackEntry> pack;
  for (const auto& [number, bytes] : entries) pack.push_back({music_entry_name(number), bytes});
  std::vector<std::uint8_t> archive;
  std::string error;
  EXPECT_TRUE(pack_archive(ArchiveKind::Music, pack, default_scramble_key(), archive, error)) << error;
  const std::string path = (game / "qx_bgm.qrx").string();
  EXPECT_TRUE(kit::write_file(path, archive));
  EXPECT_TRUE(read_archive_index(path, ArchiveKind::Music, e.archives.music, error)) << error;
  e.archives.music_archive = true;
}

// The engine rig with a game folder of voices, effects and loose music.
struct SoundRig : EngineRig {
  fs::path game;

  explicit SoundRig(const std::string& name) : game(fresh_temp_dir(name)) {
    for (int v = 0; v < 3; ++v) {
      const std::string suffix = v == 0 ? "" : std::to_string(v + 1);
      e.archives.voice_folders[v] = folder("qx_cv" + suffix);
      e.archives.effect_folders[v] = folder("qx_se" + suffix);
    }
    e.archives.second_music_folder = folder("qx_ogm");
    for (int k = 90; k <= 94; ++k) setting(e.vars, k) = 255;
    init_sound(e, SoundDevice::None);
  }

  std::string folder(const std::string& name) {
    fs::create_directories(game / name);
    return (game / name).string() + "/";
  }

  // Copies a fixture into a folder of the game under `file_name`.
  void put(const std::string& folder_name, const std::string& file_name, const std::string& fixture) {
    fs::create_directories(game / folder_name);
    fs::copy_file(sound_fixture(fixture), game / folder_name / file_name, fs::copy_options::overwrite_existing);
  }

  std::vector<float> mix(std::size_t frames) {
    std::vector<float> out(frames * 2);
    kit::mix_audio(*kit.audio, out.data(), static_cast<int>(frames));
    return out;
  }

  std::vector<std::string> reports() { return take_reports(); }
};

// True when some report contains `text` (UTF-8).
inline bool reported(const std::vector<std::string>& reports, const std::string& text) {
  return has_report(reports, text);
}

}  // namespace quor::test
