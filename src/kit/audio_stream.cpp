// The streaming channel, producer side (main thread). See audio.h for how the
// ring is shared with the mixer.
#include <algorithm>
#include <cstring>

#include "kit/audio.h"

namespace quor::kit {
namespace {

constexpr int kStreamSeconds = 4;

// Swaps the open ring for `next` under the lock; the old one is freed by the
// caller's scope, outside the lock.
std::unique_ptr<StreamRing> swap_ring(KitAudio& audio, std::unique_ptr<StreamRing> next) {
  AudioLock lock(audio);
  std::swap(audio.stream, next);
  return next;
}

std::uint64_t filled(const StreamRing& ring) {
  return ring.written.load(std::memory_order_relaxed) -
         ring.consumed.load(std::memory_order_acquire);
}

}  // namespace

int stream_open(KitAudio& audio, int rate, int channels) {
  if (rate < 8000 || rate > 192000 || (channels != 1 && channels != 2)) return -1;
  auto ring = std::make_unique<StreamRing>();
  ring->rate = rate;
  ring->channels = channels;
  ring->capacity = static_cast<std::size_t>(rate) * kStreamSeconds;
  ring->samples.assign(ring->capacity * static_cast<std::size_t>(channels), 0);
  swap_ring(audio, std::move(ring));
  return 0;
}

void stream_close(KitAudio& audio) { swap_ring(audio, nullptr); }

int stream_write(KitAudio& audio, std::span<const std::int16_t> interleaved) {
  StreamRing* ring = audio.stream.get();
  if (!ring) return 0;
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

}  // namespace quor::kit
