// The audio device, its lock, and the Kit-level entry points.
#include "kit/audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>

#include "kit/kit.h"
#include "kit/platform.h"

namespace quor::kit {
namespace {

void mix_callback(void* user, Uint8* stream, int bytes) {
  const int frames = bytes / static_cast<int>(sizeof(float) * kMixChannels);
  mix_audio(*static_cast<KitAudio*>(user), reinterpret_cast<float*>(stream), frames);
}

// Opens an output device on the audio driver SDL picks now; 0 when none.
SDL_AudioDeviceID open_device(KitAudio& audio) {
  SDL_AudioSpec want{};
  want.freq = kMixRate;
  want.format = AUDIO_F32SYS;
  want.channels = kMixChannels;
  want.samples = 1024;  // about 23 ms per callback
  want.callback = mix_callback;
  want.userdata = &audio;
  SDL_AudioSpec have{};
  // No allowed changes: SDL converts to whatever the hardware wants, so the
  // callback always sees 44.1 kHz stereo floats.
  return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

// The ALSA library prints every failure on stderr unless told otherwise: on
// a machine without a sound card SDL's attempt to open the default device
// fills the player's terminal with eight lines of it before the engine goes
// on silently. SDL loads the library itself (by the same name, so the same
// copy); loaded here first, it is given an error handler that says nothing.
// Without the library there is nothing to quiet.
void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

void quiet_alsa_errors() {
  [[maybe_unused]] static const bool quieted = [] {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (alsa == nullptr) return false;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set_handler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    return set_handler != nullptr && set_handler(&ignore_alsa_error) == 0;  // the library stays loaded
  }();
}

bool start_subsystem(KitAudio& audio) {
  quiet_alsa_errors();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  audio.subsystem_started = true;
  return true;
}

void stop_subsystem(KitAudio& audio) {
  if (!audio.subsystem_started) return;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audio.subsystem_started = false;
}

KitAudio& audio_of(Kit& kit) {
  if (!kit.audio) kit.audio = std::make_unique<KitAudio>();
  return *kit.audio;
}

}  // namespace

AudioLock::AudioLock(KitAudio& audio) : device(audio.device) {
  if (device != 0) SDL_LockAudioDevice(device);
}

AudioLock::~AudioLock() {
  if (device != 0) SDL_UnlockAudioDevice(device);
}

KitAudio::~KitAudio() { close_audio(*this); }

int open_audio(KitAudio& audio) {
  if (audio.device != 0) return 0;
  if (start_subsystem(audio)) audio.device = open_device(audio);
  if (audio.device == 0) {
    // No usable output (a server-less machine, CI): the dummy driver still
    // runs the callback, so everything behaves as with a real device.
    stop_subsystem(audio);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (start_subsystem(audio)) audio.device = open_device(audio);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  }
  if (audio.device == 0) {
    stop_subsystem(audio);
    return -1;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  audio.driver = driver ? driver : "";
  SDL_PauseAudioDevice(audio.device, 0);
  return 0;
}

void close_audio(KitAudio& audio) {
  audio.clocked = false;
  if (audio.device != 0) {
    SDL_CloseAudioDevice(audio.device);  // returns once the callback has finished
    audio.device = 0;
  }
  audio.driver.clear();
  stop_subsystem(audio);
}

int open_audio(Kit& kit) {
  KitAudio& audio = audio_of(kit);
  if (kit.platform && kit.platform->clocked_audio()) {
    audio.clocked = true;
    audio.driver = "clock";
    return 0;
  }
  return open_audio(audio);
}

void close_audio(Kit& kit) {
  if (kit.audio) close_audio(*kit.audio);
}

void advance_clocked_audio(KitAudio& audio, std::int64_t now_ms) {
  if (!audio.clocked) return;
  constexpr int kChunk = 1024;
  float mixed[kChunk * kMixChannels];
  const std::int64_t due = now_ms * kMixRate / 1000;
  while (audio.clocked_frames < due) {
    const int frames = static_cast<int>(std::min<std::int64_t>(kChunk, due - audio.clocked_frames));
    mix_audio(audio, mixed, frames);
    audio.clocked_frames += frames;
    if (audio.clocked_capture == nullptr) continue;
    for (int i = 0; i < frames * kMixChannels; ++i)
      audio.clocked_capture->push_back(static_cast<std::int16_t>(std::lround(mixed[i] * 32767.0f)));
  }
}

int load_sound(Kit& kit, const std::string& path) { return load_sound(audio_of(kit), path); }
int load_sound_memory(Kit& kit, std::span<const std::uint8_t> ogg_bytes) {
  return load_sound_memory(audio_of(kit), ogg_bytes);
}
int play_sound(Kit& kit, int handle, bool loop) { return play_sound(audio_of(kit), handle, loop); }
int stop_sound(Kit& kit, int handle) { return stop_sound(audio_of(kit), handle); }
int sound_playing(Kit& kit, int handle) { return sound_playing(audio_of(kit), handle); }
int set_sound_volume(Kit& kit, int handle, int volume) {
  return set_sound_volume(audio_of(kit), handle, volume);
}
int set_sound_loop_point_ms(Kit& kit, int handle, int ms) {
  return set_sound_loop_point_ms(audio_of(kit), handle, ms);
}
int delete_sound(Kit& kit, int handle) { return delete_sound(audio_of(kit), handle); }

int stream_open(Kit& kit, int rate, int channels) {
  return stream_open(audio_of(kit), rate, channels);
}
int stream_write(Kit& kit, std::span<const std::int16_t> interleaved) {
  return stream_write(audio_of(kit), interleaved);
}
int stream_free_space(Kit& kit) { return stream_free_space(audio_of(kit)); }
void stream_set_gain(Kit& kit, float gain) { stream_set_gain(audio_of(kit), gain); }
void stream_pause(Kit& kit) { stream_pause(audio_of(kit)); }
void stream_resume(Kit& kit) { stream_resume(audio_of(kit)); }
void stream_close(Kit& kit) { stream_close(audio_of(kit)); }
std::int64_t stream_played_frames(Kit& kit) { return stream_played_frames(audio_of(kit)); }

}  // namespace quor::kit
