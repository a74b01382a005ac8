// The mixer: every playing sound and the stream summed into stereo floats.
// Runs on the device's callback thread with the device lock held, so it
// must not allocate, free or wait.
#include <algorithm>
#include <cstring>

#include "kit/audio.h"

namespace quor::kit {
namespace {

constexpr float kSampleScale = 1.0f / 32768.0f;
// A gain change is spread over about 6 ms (256 frames from silence to full),
// so volume steps and fades do not click.
constexpr float kGainStepPerFrame = 1.0f / 256.0f;

float ramp(float mixed, float wanted) {
  if (mixed < wanted) return std::min(mixed + kGainStepPerFrame, wanted);
  if (mixed > wanted) return std::max(mixed - kGainStepPerFrame, wanted);
  return mixed;
}

void mix_sound(SoundSlot& slot, float* out, int frames) {
  const SoundClip& clip = *slot.clip;
  const std::size_t length = clip.frames();
  const std::int16_t* samples = clip.samples.data();
  for (int i = 0; i < frames; ++i) {
    if (slot.position >= length) {
      if (!slot.loop || length == 0) {
        slot.playing = false;
        return;
      }
      slot.position = slot.loop_frame < length ? slot.loop_frame : 0;
    }
    slot.mixed_gain = ramp(slot.mixed_gain, slot.gain);
    const float gain = slot.mixed_gain * kSampleScale;
    out[2 * i] += samples[2 * slot.position] * gain;
    out[2 * i + 1] += samples[2 * slot.position + 1] * gain;
    ++slot.position;
  }
}

// Reads the stream at its own rate with linear interpolation between source
// frames; at the mixer's rate this is a plain copy. Stops early (silence)
// when the ring runs dry, and goes on from the same place once it is fed.
void mix_stream(StreamRing& ring, float* out, int frames) {
  if (ring.paused.load(std::memory_order_relaxed)) return;
  const std::uint64_t written = ring.written.load(std::memory_order_acquire);
  std::uint64_t consumed = ring.consumed.load(std::memory_order_relaxed);
  const float wanted_gain = ring.gain.load(std::memory_order_relaxed);
  const std::uint32_t rate = static_cast<std::uint32_t>(ring.rate);
  const int channels = ring.channels;
  const std::size_t capacity = ring.capacity;
  // A fresh stream starts at the gain it was given: no ramp from full volume.
  if (consumed == 0 && ring.phase == 0) ring.mixed_gain = wanted_gain;
  for (int i = 0; i < frames; ++i) {
    const std::uint64_t available = written - consumed;
    const std::uint32_t next_phase = ring.phase + rate;
    const std::uint64_t advance = next_phase / kMixRate;
    const std::uint64_t needed = std::max<std::uint64_t>(ring.phase > 0 ? 2 : 1, advance);
    if (available < needed) break;
    const std::int16_t* a = &ring.samples[(consumed % capacity) * channels];
    const std::int16_t* b = ring.phase > 0 ? &ring.samples[((consumed + 1) % capacity) * channels] : a;
    const float t = static_cast<float>(ring.phase) / kMixRate;
    ring.mixed_gain = ramp(ring.mixed_gain, wanted_gain);
    const float gain = ring.mixed_gain * kSampleScale;
    const float left = (a[0] + (b[0] - a[0]) * t) * gain;
    const float right = channels == 2 ? (a[1] + (b[1] - a[1]) * t) * gain : left;
    out[2 * i] += left;
    out[2 * i + 1] += right;
    consumed += advance;
    ring.phase = next_phase % kMixRate;
  }
  ring.consumed.store(consumed, std::memory_order_release);
}

}  // namespace

void mix_audio(KitAudio& audio, float* out, int frames) {
  if (frames <= 0) return;
  std::memset(out, 0, sizeof(float) * kMixChannels * static_cast<std::size_t>(frames));
  for (SoundSlot& slot : audio.sounds)
    if (slot.clip && slot.playing) mix_sound(slot, out, frames);
  if (audio.stream) mix_stream(*audio.stream, out, frames);
  if (audio.movie_stream) mix_stream(*audio.movie_stream, out, frames);
  for (int i = 0; i < frames * kMixChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace quor::kit
