#pragma once
// Sound handles and the streaming music channel, mixed in the audio device's
// callback.
//
// Threads: every function here runs on the main thread except `mix_audio`,
// which the device's callback thread runs. The two meet in two ways:
//  - Sound handles: the callback runs with the SDL device lock held, and the
//    main thread takes the same lock only to hand over a command (start, stop,
//    a volume, a new or deleted sound: a few assignments, never a decode, a
//    file read or a free), so neither side waits on the other for long.
//  - The stream: a single-producer (main thread) single-consumer (callback)
//    ring whose positions are atomics; writing and mixing it take no lock.
//    Only opening and closing the stream swap the ring under the lock.
// With no device open nothing runs in the background, and a test may call
// `mix_audio` itself to see what the device would have played.
//
// A backend whose clock is virtual (headless) has no device: the kit mixes
// on the main thread as that clock advances (`advance_clocked_audio`), so a
// sound lasts the same number of frames on every run and every machine.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quor::kit {

struct Kit;

constexpr int kMixRate = 44100;  // frames per second of the mixer and the device
constexpr int kMixChannels = 2;  // the mixer is stereo; mono sounds play on both sides

// Decoded sounds longer than this are refused (a few hundred MB at most).
constexpr int kMaxSoundSeconds = 30 * 60;

// 16-bit PCM, interleaved, at any rate.
struct Pcm {
  int rate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;
};

// A loaded sound, converted to the mixer's rate and to stereo. It does not
// change once made, and is freed only after the mixer has let go of it.
struct SoundClip {
  std::vector<std::int16_t> samples;  // interleaved stereo at kMixRate
  std::size_t frames() const { return samples.size() / kMixChannels; }
};

// One sound handle. Apart from `clip` being set once, its fields change only
// under the device lock (or with no device).
struct SoundSlot {
  std::unique_ptr<SoundClip> clip;  // null: the handle is free
  bool playing = false;
  bool loop = false;
  std::size_t position = 0;    // next frame to mix
  std::size_t loop_frame = 0;  // where a looping sound goes on after its end
  float gain = 1;              // wanted gain, volume / 255
  float mixed_gain = 1;        // the gain being mixed: ramps to `gain` to avoid clicks
};

// The streaming channel: frames at the stream's own rate, resampled by the
// mixer. Only the main thread stores `written`, `gain` and `paused`; only the
// mixer stores `consumed` and touches the fields below it.
struct StreamRing {
  int rate = 0;
  int channels = 0;
  std::size_t capacity = 0;           // frames
  std::vector<std::int16_t> samples;  // capacity × channels
  std::atomic<std::uint64_t> written{0};   // frames ever written
  std::atomic<std::uint64_t> consumed{0};  // frames the mixer has used up
  std::atomic<float> gain{1};
  std::atomic<bool> paused{false};
  // Mixer only: the position between source frames, in 1/kMixRate units.
  std::uint32_t phase = 0;
  float mixed_gain = 1;
};

struct KitAudio {
  std::uint32_t device = 0;  // SDL audio device, 0 = none: all is silent
  // Mixed by the backend's virtual clock instead of a device: frames mixed
  // so far, and where they go when the run keeps its sound (else dropped).
  bool clocked = false;
  std::int64_t clocked_frames = 0;
  std::vector<std::int16_t>* clocked_capture = nullptr;  // interleaved stereo
  bool subsystem_started = false;
  std::string driver;        // the SDL audio driver in use, "clock" when clocked, "" without a device
  std::vector<SoundSlot> sounds;  // indexed by handle
  std::unique_ptr<StreamRing> stream;
  std::unique_ptr<StreamRing> movie_stream;  // a playing movie's sound (kit/movie.h)

  KitAudio() = default;
  ~KitAudio();  // closes a device left open, so its callback never outlives the record
  KitAudio(const KitAudio&) = delete;
  KitAudio& operator=(const KitAudio&) = delete;
};

// Holds the device lock while a command is handed over to the mixer; does
// nothing without a device. Keep it short: the callback waits for it.
struct AudioLock {
  explicit AudioLock(KitAudio&);
  ~AudioLock();
  AudioLock(const AudioLock&) = delete;
  AudioLock& operator=(const AudioLock&) = delete;
  std::uint32_t device;
};

// The device. `open_audio` opens the default output at 44.1 kHz stereo, or
// SDL's dummy driver when there is none (the callback then runs and the
// output is discarded); 0 ok, -1 when not even that opens: everything keeps
// working, silently. Sounds stay loaded across `close_audio`.
int open_audio(Kit&);
void close_audio(Kit&);
int open_audio(KitAudio&);
void close_audio(KitAudio&);

// On a clocked kit (see above): mixes everything up to `now_ms` of the
// backend's clock, appending it to the capture when there is one.
void advance_clocked_audio(KitAudio&, std::int64_t now_ms);

// Mixes `frames` stereo frames of everything that plays into `out` (2 floats
// per frame, clipped to -1..1) and advances the sounds and the stream. The
// callback calls it with the device lock held; without a device a test may.
void mix_audio(KitAudio&, float* out, int frames);

// Ogg Vorbis bytes to PCM at the file's own rate; 1 or 2 channels only. -1 on
// a malformed or unsupported file, or one longer than kMaxSoundSeconds.
int decode_ogg(std::span<const std::uint8_t> bytes, Pcm& out);
// The comments of an Ogg Vorbis file ("LOOPSTART=44100", "TITLE=..."), as
// written, and its sample rate when `rate` is given; -1 when the bytes are
// not an Ogg Vorbis stream. Only the headers are read, so the first pages of
// a file are enough.
int read_ogg_comments(std::span<const std::uint8_t> bytes, std::vector<std::string>& out, int* rate = nullptr);
// Resamples interleaved PCM; -1 on bad rates or channel counts.
int resample_pcm(const Pcm& in, int rate, Pcm& out);

// Sound handles: 0 or more, -1 for none. Loading decodes the whole file and
// converts it to the mixer's format. Operations on -1 or a deleted handle do
// nothing (and report 0 / -1).
int load_sound(Kit&, const std::string& path);
int load_sound_memory(Kit&, std::span<const std::uint8_t> ogg_bytes);
int play_sound(Kit&, int handle, bool loop);  // always from the start; 0 ok, -1 no handle
int stop_sound(Kit&, int handle);
int sound_playing(Kit&, int handle);  // 1 while playing, else 0
int set_sound_volume(Kit&, int handle, int volume_0_255);  // linear gain volume / 255
int set_sound_loop_point_ms(Kit&, int handle, int ms);  // a looping sound goes on from there
int delete_sound(Kit&, int handle);

int load_sound(KitAudio&, const std::string& path);
int load_sound_memory(KitAudio&, std::span<const std::uint8_t> ogg_bytes);
int load_sound_pcm(KitAudio&, const Pcm& pcm);  // converted like a decoded file
int play_sound(KitAudio&, int handle, bool loop);
int stop_sound(KitAudio&, int handle);
int sound_playing(KitAudio&, int handle);
int set_sound_volume(KitAudio&, int handle, int volume_0_255);
int set_sound_loop_point_ms(KitAudio&, int handle, int ms);
int delete_sound(KitAudio&, int handle);

// The streaming channel, fed by the engine with 16-bit frames at `rate`
// (8000-192000 Hz) with 1 or 2 channels; the ring holds four seconds. Opening
// replaces an open stream. `stream_write` takes as many whole frames as fit
// and returns that count; `stream_played_frames` counts the frames the mixer
// has used since the stream was opened. When the ring runs dry the channel is
// silent until more frames arrive.
int stream_open(Kit&, int rate, int channels);  // 0 ok, -1 refused
int stream_write(Kit&, std::span<const std::int16_t> interleaved);
int stream_free_space(Kit&);  // frames
void stream_set_gain(Kit&, float gain);  // 0..1
void stream_pause(Kit&);
void stream_resume(Kit&);
void stream_close(Kit&);
std::int64_t stream_played_frames(Kit&);

int stream_open(KitAudio&, int rate, int channels);
int stream_write(KitAudio&, std::span<const std::int16_t> interleaved);
int stream_free_space(KitAudio&);
void stream_set_gain(KitAudio&, float gain);
void stream_pause(KitAudio&);
void stream_resume(KitAudio&);
void stream_close(KitAudio&);
std::int64_t stream_played_frames(KitAudio&);

// The movie's sound: one more stream, stereo at the mixer's rate, mixed like
// the music stream. The movie player opens it, writes it (from its decoding
// thread: the single producer) and closes it once that thread has stopped.
void movie_stream_open(KitAudio&, float gain);
void movie_stream_close(KitAudio&);
// Takes as many whole frames of `stereo` as fit; returns that count.
int movie_stream_write(KitAudio&, std::span<const std::int16_t> stereo);
std::int64_t movie_stream_written_frames(const KitAudio&);
std::int64_t movie_stream_played_frames(const KitAudio&);

}  // namespace quor::kit
