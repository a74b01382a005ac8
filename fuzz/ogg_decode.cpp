// Fuzz target: the Ogg Vorbis path of sounds and music files: decoding, the
// resampling to the mixer's rate, and loading a sound from memory and mixing
// it. A decoded sound has one or two channels and whole frames.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "kit/audio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quor::kit;
  std::span<const std::uint8_t> bytes(data, size);
  Pcm pcm;
  if (decode_ogg(bytes, pcm) == 0) {
    if (pcm.channels != 1 && pcm.channels != 2) __builtin_trap();
    if (pcm.samples.size() % static_cast<std::size_t>(pcm.channels) != 0) __builtin_trap();
    Pcm resampled;
    resample_pcm(pcm, 44100, resampled);
  }
  KitAudio audio;
  int sound = load_sound_memory(audio, bytes);
  if (sound >= 0) {
    play_sound(audio, sound, true);
    std::vector<float> out(2 * 4096);
    mix_audio(audio, out.data(), 4096);
    delete_sound(audio, sound);
  }
  return 0;
}
