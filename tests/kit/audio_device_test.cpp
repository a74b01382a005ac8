// The audio device: SDL's dummy driver (what CI has), the fallback to it, and
// the disk driver, whose file shows what the callback really mixed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

#include "kit/audio.h"
#include "kit/kit.h"
#include "support/paths.h"

namespace quor::kit {
namespace {

// Sets an environment variable for one test and puts the old value back.
struct ScopedEnv {
  std::string name;
  std::optional<std::string> old;
  ScopedEnv(std::string n, const std::string& value) : name(std::move(n)) {
    if (const char* v = std::getenv(name.c_str())) old = v;
    setenv(name.c_str(), value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old)
      setenv(name.c_str(), old->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
};

// Waits (the device plays in real time) until `done` or a generous deadline.
bool wait_for(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

Pcm constant(int frames, std::int16_t left, std::int16_t right) {
  Pcm pcm{kMixRate, 2, {}};
  for (int i = 0; i < frames; ++i) {
    pcm.samples.push_back(left);
    pcm.samples.push_back(right);
  }
  return pcm;
}

TEST(AudioDevice, TheDummyDriverPlaysSoundsAndTheStreamThroughTheKit) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  Kit kit;
  ASSERT_EQ(open_audio(kit), 0);
  EXPECT_EQ(kit.audio->driver, "dummy");
  EXPECT_NE(kit.audio->device, 0u);
  EXPECT_EQ(open_audio(kit), 0);  // a second open keeps the device

  const int h = load_sound_pcm(*kit.audio, constant(4410, 1000, 1000));  // 0.1 s
  ASSERT_GE(h, 0);
  ASSERT_EQ(play_sound(kit, h, false), 0);
  EXPECT_TRUE(wait_for([&] { return sound_playing(kit, h) == 0; }));

  ASSERT_EQ(stream_open(kit, 22050, 1), 0);
  EXPECT_EQ(stream_write(kit, std::vector<std::int16_t>(2205, 500)), 2205);
  EXPECT_TRUE(wait_for([&] { return stream_played_frames(kit) >= 2204; }));
  stream_close(kit);
  EXPECT_EQ(delete_sound(kit, h), 0);
  close_audio(kit);
  EXPECT_EQ(kit.audio->device, 0u);
  // without a device everything still answers, silently
  const int again = load_sound_pcm(*kit.audio, constant(10, 1, 1));
  EXPECT_EQ(play_sound(kit, again, false), 0);
  EXPECT_EQ(sound_playing(kit, again), 1);
}

TEST(AudioDevice, AnUnusableDriverFallsBackToTheDummyOne) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  KitAudio audio;
  ASSERT_EQ(open_audio(audio), 0);
  EXPECT_EQ(audio.driver, "dummy");
  // the record closes its device itself when it goes away
}

// What a piece of code printed on stderr (fd 2, where C libraries write).
std::string stderr_of(const std::function<void()>& run) {
  const auto file = test::fresh_temp_dir("audio_stderr") / "stderr.txt";
  std::fflush(stderr);
  int saved = dup(2);
  int into = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(into, 2);
  close(into);
  run();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A machine without a sound card: the ALSA library fails to find the card
// and would print its complaints; the player sees nothing and the engine
// goes on on the dummy driver.
TEST(AudioDevice, NoSoundCardStartsSilentlyOnTheDummyDriver) {
  ScopedEnv driver("SDL_AUDIODRIVER", "alsa");
  ScopedEnv card("ALSA_CARD", "quor_no_such_card");
  ScopedEnv pcm_card("ALSA_PCM_CARD", "quor_no_such_card");
  KitAudio audio;
  std::string printed = stderr_of([&] { ASSERT_EQ(open_audio(audio), 0); });
  if (audio.driver == "alsa") GTEST_SKIP() << "ALSA opened a device here in spite of the missing card";
  EXPECT_EQ(audio.driver, "dummy");
  EXPECT_EQ(printed, "");
}

TEST(AudioDevice, TheCallbackWritesWhatTheMixerMixed) {
  const auto file = test::fresh_temp_dir("audio_disk") / "out.raw";
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv out("SDL_DISKAUDIOFILE", file.string());
  ScopedEnv delay("SDL_DISKAUDIODELAY", "1");
  {
    KitAudio audio;
    ASSERT_EQ(open_audio(audio), 0);
    ASSERT_EQ(audio.driver, "disk");
    const int h = load_sound_pcm(audio, constant(2205, 16384, -16384));
    set_sound_volume(audio, h, 102);  // gain 0.4
    play_sound(audio, h, false);
    ASSERT_TRUE(wait_for([&] { return sound_playing(audio, h) == 0; }));
    close_audio(audio);
  }
  std::ifstream in(file, std::ios::binary);
  float pair[2];
  int matching = 0;
  while (in.read(reinterpret_cast<char*>(pair), sizeof pair)) {
    if (pair[0] == 0.5f * 0.4f && pair[1] == -0.5f * 0.4f)
      ++matching;
    else
      EXPECT_EQ(pair[0], 0.0f) << "only silence around the sound";
  }
  EXPECT_EQ(matching, 2205);
}

}  // namespace
}  // namespace quor::kit
