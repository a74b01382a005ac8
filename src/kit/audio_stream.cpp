// The streaming channels, producer side: the music stream (main thread) and
// the movie's sound (its decoding thread). See audio.h for how a ring is
// shared with the mixer.
#include <algorithm>
#include <cstring>

#include "kit/audio.h"

namespace quor::kit {
namespace {

constexpr int kStreamSeconds = 4;

// Swaps the open ring for `next` under the lock; the old one is freed by the
// caller's scope, outside the lock.
std::unique_ptr<StreamRing> swap_ring(KitAudio& audio, std::unique_ptr<StreamRing> KitAudio::*which,
                                      std::unique_ptr<StreamRing> next) {
  AudioLock lock(audio);
  std::swap(audio.*which, next);
  return next;
}

std::unique_ptr<StreamRing> make_ring(int rate, int channels) {
  auto ring = std::make_unique<StreamRing>();
  ring->rate = rate;
  ring->channels = channels;
  ring->capacity = static_cast<std::size_t>(rate) * kStreamSeconds;
  ring->samples.assign(ring->capacity * static_cast<std::size_t>(channels), 0);
  return ring;
}

std::uint64_t filled(const StreamRing& ring) {
  return ring.written.load(std::memory_order_relaxed) -
         ring.consumed.load(std::memory_order_acquire);
}

// The producer's side of a ring: as many whole frames as fit.
int write_ring(StreamRing& target, std::span<const std::int16_t> interleaved) {
  StreamRing* ring = &target;
  const std::size_t channels = static_cast<std::size_t>(ring->channels);
  const std::size_t free = ring->capacity - static_cast<std::size_t>(filled(*ring));
  const std::size_t frames = std::min(interleaved.size() / channels, free);
  if (frames == 0) return 0;
  const std::uint64_t written = ring->written.load(std::memory_order_relaxed);
  // Up to two copies: to the end of the ring, then from its start.
  const std::size_t start = static_cast<std::size_t>(written % ring->capacity);
  const std::size_t first = std::min(frames, ring->capacity - start);
  std::memcpy(&ring->samples[start * channels], interleaved.data(),
              first * channels * sizeof(std::int16_t));
  std::memcpy(ring->samples.data(), interleaved.data() + first * channels,
              (frames - first) * channels * sizeof(std::int16_t));
  // Release: the mixer sees the frames before it sees the new count.
  ring->written.store(written + frames, std::memory_order_release);
  return static_cast<int>(frames);
}

}  // namespace

int stream_open(KitAudio& audio, int rate, int channels) {
  if (rate < 8000 || rate > 192000 || (channels != 1 && channels != 2)) return -1;
  swap_ring(audio, &KitAudio::stream, make_ring(rate, channels));
  return 0;
}

void stream_close(KitAudio& audio) { swap_ring(audio, &KitAudio::stream, nullptr); }

int stream_write(KitAudio& audio, std::span<const std::int16_t> interleaved) {
  return audio.stream ? write_ring(*audio.stream, interleaved) : 0;
}

int stream_free_space(KitAudio& audio) {
  const StreamRing* ring = audio.stream.get();
  if (!ring) return 0;
  return static_cast<int>(ring->capacity - filled(*ring));
}

void stream_set_gain(KitAudio& audio, float gain) {
  if (audio.stream) audio.stream->gain.store(std::clamp(gain, 0.0f, 1.0f));
}

void stream_pause(KitAudio& audio) {
  if (audio.stream) audio.stream->paused.store(true);
}

void stream_resume(KitAudio& audio) {
  if (audio.stream) audio.stream->paused.store(false);
}

std::int64_t stream_played_frames(KitAudio& audio) {
  if (!audio.stream) return 0;
  return static_cast<std::int64_t>(audio.stream->consumed.load(std::memory_order_acquire));
}

void movie_stream_open(KitAudio& audio, float gain) {
  auto ring = make_ring(kMixRate, kMixChannels);
  ring->gain.store(std::clamp(gain, 0.0f, 1.0f));
  swap_ring(audio, &KitAudio::movie_stream, std::move(ring));
}

void movie_stream_close(KitAudio& audio) { swap_ring(audio, &KitAudio::movie_stream, nullptr); }

int movie_stream_write(KitAudio& audio, std::span<const std::int16_t> stereo) {
  return audio.movie_stream ? write_ring(*audio.movie_stream, stereo) : 0;
}

std::int64_t movie_stream_written_frames(const KitAudio& audio) {
  if (!audio.movie_stream) return 0;
  return static_cast<std::int64_t>(audio.movie_stream->written.load(std::memory_order_acquire));
}

std::int64_t movie_stream_played_frames(const KitAudio& audio) {
  if (!audio.movie_stream) return 0;
  return static_cast<std::int64_t>(audio.movie_stream->consumed.load(std::memory_order_acquire));
}

}  // namespace quor::kit
