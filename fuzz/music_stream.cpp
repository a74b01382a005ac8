// Fuzz target: the music player over damaged WADY entries. The input is
// written as an archive file whose entry starts after a few bytes of other
// data; the player starts it and is fed for a few seconds of mixing, so the
// refills, the wrap to the loop point and the partial frames all run. The
// first byte chooses music that plays once and a fade.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/audio.h"
#include "kit/files.h"
#include "sound/wady_stream.h"

namespace {

constexpr std::size_t kLeadingBytes = 7;   // other data before the entry
constexpr int kFramesPerFeed = 11025;      // a quarter second of mixing
constexpr int kFeeds = 24;

std::filesystem::path archive_path() {
  return std::filesystem::temp_directory_path() / ("quor-fuzz-music-" + std::to_string(getpid()) + ".qrx");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quor;
  if (size < 1) return 0;
  const bool plays_once = data[0] & 1;
  const int fade_step = data[0] >> 1;  // 0: no fade
  const std::size_t entry_size = size - 1;
  // Other data before the entry, and bytes after it that must not be played.
  std::vector<std::uint8_t> file(kLeadingBytes + entry_size + 64, 0xA5);
  std::fill_n(file.begin(), kLeadingBytes, 0x5A);
  if (entry_size != 0) std::memcpy(file.data() + kLeadingBytes, data + 1, entry_size);
  const std::filesystem::path path = archive_path();
  if (!kit::write_file(path, file)) return 0;

  kit::KitAudio audio;
  WadyStream stream;
  if (start_wady_stream(stream, audio, path.string(), kLeadingBytes, entry_size, plays_once) == 0) {
    std::vector<float> out(2 * kFramesPerFeed);
    for (int feed = 0; feed < kFeeds && stream.active; ++feed) {
      if (feed == kFeeds / 2 && fade_step != 0) fade_out_wady_stream(stream, fade_step * 8);
      kit::mix_audio(audio, out.data(), kFramesPerFeed);
      for (float v : out)
        if (!(v >= -1.0f && v <= 1.0f)) __builtin_trap();  // the mixer clips; NaN is a fault
      feed_wady_stream(stream, audio, plays_once);
    }
  }
  stop_wady_stream(stream, audio);
  std::filesystem::remove(path);
  return 0;
}
