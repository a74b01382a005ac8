// Sound handles: Ogg Vorbis decoding, conversion to the mixer's format, and
// the commands that start, stop and change a handle.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "kit/audio.h"
#include "kit/files.h"

namespace quor::kit {
namespace {

// Files larger than this are not read (30 minutes of high-bitrate Vorbis
// stays far below it).
constexpr std::uintmax_t kMaxSoundFileBytes = 256u << 20;

struct MemoryFile {
  std::span<const std::uint8_t> bytes;
  std::size_t position = 0;
};

size_t memory_read(void* into, size_t size, size_t count, void* source) {
  auto& file = *static_cast<MemoryFile*>(source);
  if (size == 0) return 0;
  const std::size_t left = file.bytes.size() - file.position;
  const std::size_t items = std::min(count, left / size);
  if (items == 0) return 0;
  std::memcpy(into, file.bytes.data() + file.position, items * size);
  file.position += items * size;
  return items;
}

int memory_seek(void* source, ogg_int64_t offset, int whence) {
  auto& file = *static_cast<MemoryFile*>(source);
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(file.position);
  if (whence == SEEK_END) base = static_cast<ogg_int64_t>(file.bytes.size());
  const ogg_int64_t target = base + offset;
  if (target < 0 || target > static_cast<ogg_int64_t>(file.bytes.size())) return -1;
  file.position = static_cast<std::size_t>(target);
  return 0;
}

long memory_tell(void* source) {
  return static_cast<long>(static_cast<MemoryFile*>(source)->position);
}

// Reads every sample of an opened file; -1 when it changes format in a later
// chained section, breaks, or runs longer than allowed.
int read_all_samples(OggVorbis_File& vf, Pcm& out) {
  const std::size_t limit = static_cast<std::size_t>(out.rate) * kMaxSoundSeconds * out.channels;
  char buffer[16384];
  int section = 0;
  for (;;) {
    const long got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section);
    if (got == 0) return 0;
    if (got == OV_HOLE) continue;  // a gap in the data: go on with what follows
    if (got < 0) return -1;
    const vorbis_info* info = ov_info(&vf, section);
    if (!info || info->channels != out.channels || info->rate != out.rate) return -1;
    const std::size_t samples = static_cast<std::size_t>(got) / 2;
    if (out.samples.size() + samples > limit) return -1;
    const std::size_t at = out.samples.size();
    out.samples.resize(at + samples);
    std::memcpy(out.samples.data() + at, buffer, samples * 2);
  }
}

// Stereo at the mixer rate, as the mixer wants every sound.
int to_clip(const Pcm& pcm, SoundClip& clip) {
  Pcm resampled;
  if (resample_pcm(pcm, kMixRate, resampled) != 0) return -1;
  const std::size_t frames = resampled.samples.size() / static_cast<std::size_t>(pcm.channels);
  clip.samples.resize(frames * kMixChannels);
  for (std::size_t i = 0; i < frames; ++i) {
    const std::int16_t left = resampled.samples[i * pcm.channels];
    const std::int16_t right = pcm.channels == 2 ? resampled.samples[i * 2 + 1] : left;
    clip.samples[i * 2] = left;
    clip.samples[i * 2 + 1] = right;
  }
  return 0;
}

SoundSlot* find_slot(KitAudio& audio, int handle) {
  if (handle < 0 || static_cast<std::size_t>(handle) >= audio.sounds.size()) return nullptr;
  SoundSlot& slot = audio.sounds[static_cast<std::size_t>(handle)];
  return slot.clip ? &slot : nullptr;
}

int add_clip(KitAudio& audio, std::unique_ptr<SoundClip> clip) {
  // Growing the table moves slots the mixer reads, so that happens under the
  // lock too; the clip itself was made before.
  AudioLock lock(audio);
  for (std::size_t i = 0; i < audio.sounds.size(); ++i) {
    if (!audio.sounds[i].clip) {
      audio.sounds[i] = SoundSlot{};
      audio.sounds[i].clip = std::move(clip);
      return static_cast<int>(i);
    }
  }
  if (audio.sounds.size() >= static_cast<std::size_t>(std::numeric_limits<int>::max())) return -1;
  audio.sounds.emplace_back();
  audio.sounds.back().clip = std::move(clip);
  return static_cast<int>(audio.sounds.size() - 1);
}

}  // namespace

int decode_ogg(std::span<const std::uint8_t> bytes, Pcm& out) {
  MemoryFile file{bytes, 0};
  const ov_callbacks callbacks{memory_read, memory_seek, nullptr, memory_tell};
  OggVorbis_File vf;
  if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0) return -1;
  Pcm pcm;
  const vorbis_info* info = ov_info(&vf, -1);
  int result = -1;
  if (info && (info->channels == 1 || info->channels == 2) && info->rate > 0 &&
      info->rate <= 192000) {
    pcm.rate = static_cast<int>(info->rate);
    pcm.channels = info->channels;
    result = read_all_samples(vf, pcm);
  }
  ov_clear(&vf);
  if (result != 0) return -1;
  out = std::move(pcm);
  return 0;
}

int read_ogg_comments(std::span<const std::uint8_t> bytes, std::vector<std::string>& out, int* rate) {
  MemoryFile file{bytes, 0};
  // Not seekable: the library then reads the headers only, not every page to the end.
  const ov_callbacks callbacks{memory_read, nullptr, nullptr, nullptr};
  OggVorbis_File vf;
  if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0) return -1;
  out.clear();
  if (rate) {
    const vorbis_info* info = ov_info(&vf, -1);
    *rate = info && info->rate > 0 && info->rate <= 192000 ? static_cast<int>(info->rate) : 0;
  }
  if (const vorbis_comment* comment = ov_comment(&vf, -1)) {
    for (int i = 0; i < comment->comments; ++i) {
      const int length = comment->comment_lengths ? comment->comment_lengths[i] : 0;
      if (comment->user_comments[i] && length > 0) out.emplace_back(comment->user_comments[i], static_cast<std::size_t>(length));
    }
  }
  ov_clear(&vf);
  return 0;
}

int load_sound_pcm(KitAudio& audio, const Pcm& pcm) {
  auto clip = std::make_unique<SoundClip>();
  if (to_clip(pcm, *clip) != 0) return -1;
  return add_clip(audio, std::move(clip));
}

int load_sound_memory(KitAudio& audio, std::span<const std::uint8_t> ogg_bytes) {
  Pcm pcm;
  if (decode_ogg(ogg_bytes, pcm) != 0) return -1;
  return load_sound_pcm(audio, pcm);
}

int load_sound(KitAudio& audio, const std::string& path) {
  const auto bytes = read_file(path, kMaxSoundFileBytes);
  if (!bytes || bytes->empty()) return -1;
  return load_sound_memory(audio, *bytes);
}

int play_sound(KitAudio& audio, int handle, bool loop) {
  AudioLock lock(audio);
  SoundSlot* slot = find_slot(audio, handle);
  if (!slot) return -1;
  slot->playing = true;
  slot->loop = loop;
  slot->position = 0;
  slot->mixed_gain = slot->gain;  // a fresh start needs no ramp
  return 0;
}

int stop_sound(KitAudio& audio, int handle) {
  AudioLock lock(audio);
  SoundSlot* slot = find_slot(audio, handle);
  if (!slot) return -1;
  slot->playing = false;
  return 0;
}

int sound_playing(KitAudio& audio, int handle) {
  AudioLock lock(audio);
  SoundSlot* slot = find_slot(audio, handle);
  return slot && slot->playing ? 1 : 0;
}

int set_sound_volume(KitAudio& audio, int handle, int volume_0_255) {
  const float gain = static_cast<float>(std::clamp(volume_0_255, 0, 255)) / 255.0f;
  AudioLock lock(audio);
  SoundSlot* slot = find_slot(audio, handle);
  if (!slot) return -1;
  slot->gain = gain;
  if (!slot->playing) slot->mixed_gain = gain;
  return 0;
}

int set_sound_loop_point_ms(KitAudio& audio, int handle, int ms) {
  AudioLock lock(audio);
  SoundSlot* slot = find_slot(audio, handle);
  if (!slot) return -1;
  const std::size_t frame = static_cast<std::size_t>(std::max(ms, 0)) * kMixRate / 1000;
  // A loop point at or past the end would leave nothing to loop: loop whole.
  slot->loop_frame = frame < slot->clip->frames() ? frame : 0;
  return 0;
}

int delete_sound(KitAudio& audio, int handle) {
  std::unique_ptr<SoundClip> released;
  {
    AudioLock lock(audio);
    SoundSlot* slot = find_slot(audio, handle);
    if (!slot) return -1;
    released = std::move(slot->clip);
    *slot = SoundSlot{};
  }
  return 0;  // `released` is freed here, outside the lock
}

}  // namespace quor::kit
