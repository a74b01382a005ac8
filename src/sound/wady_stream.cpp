// The WADY music player on the kit's streaming channel.
#include "sound/wady_stream.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

namespace quor {
namespace {

// Reads `count` codes at the read position into `into`; what the file no
// longer has (it shrank after the start) reads as code 64, a zero step.
void read_codes(WadyStream& s, std::uint8_t* into, std::size_t count) {
  // A short loop section is served from memory. The copy is still empty while start_wady_stream
  // fills it, so those codes come from the file. `count` must not pass the end of the data, which
  // decode_frames sees to.
  if (!s.loop_codes.empty() && s.read_position >= s.loop_point) {
    std::copy_n(s.loop_codes.begin() + static_cast<long>(s.read_position - s.loop_point), count, into);
    s.read_position += count;
    return;
  }
  // A short read leaves the end and fail flags set, and later reads would then fail for good, so
  // they are cleared before each one.
  s.file.clear();
  s.file.seekg(static_cast<std::streamoff>(s.read_position));
  s.file.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
  // After a short read only gcount() bytes are valid; the fill below replaces whatever the buffer
  // held behind them.
  const std::size_t got = s.file ? count : static_cast<std::size_t>(std::max<std::streamsize>(s.file.gcount(), 0));
  std::fill(into + got, into + count, std::uint8_t{64});
  // Moves on by the full count even after a short read, so the wrap still comes at end_of_data.
  s.read_position += count;
}

// Decodes `frames` frames into the samples buffer from the read position on,
// wrapping to the loop point (with the loop predictors) each time the data
// ends.
void decode_frames(WadyStream& s, std::size_t frames, bool plays_once) {
  const std::size_t channels = static_cast<std::size_t>(s.header.channels);
  std::size_t done = 0;
  while (done < frames) {
    if (s.read_position >= s.end_of_data) {
      // Codes are steps from the running predictors, so the loop section decodes rightly only from
      // the values held just before its first frame.
      s.predictors.value[0] = s.header.loop_predictor[0];
      s.predictors.value[1] = s.header.loop_predictor[1];
      s.looped = true;
      s.read_position = s.loop_point;
    }
    // With 44100 frames wanted and 10000 left, the first round decodes 10000 and the next wraps
    // and goes on. An empty loop section would keep this at 0 and never end the loop, which is why
    // such streams are refused at the start.
    const std::size_t left_in_data = static_cast<std::size_t>((s.end_of_data - s.read_position) / channels);
    const std::size_t n = std::min(frames - done, left_in_data);
    read_codes(s, s.codes.data(), n * channels);
    decode_wady(std::span(s.codes).first(n * channels), s.header.channels, s.header.scale,
                s.predictors, s.looped && plays_once,
                std::span(s.samples).subspan(done * channels, n * channels));
    done += n;
  }
}

// Tops the ring up one second at a time while a whole second fits.
void refill(WadyStream& s, kit::KitAudio& audio, bool plays_once) {
  const std::size_t second = s.header.sample_rate;
  const std::size_t samples = second * static_cast<std::size_t>(s.header.channels);
  // Space is compared in frames, while the span written is counted in samples, twice as many for
  // stereo.
  while (static_cast<std::size_t>(kit::stream_free_space(audio)) >= second) {
    decode_frames(s, second, plays_once);
    kit::stream_write(audio, std::span<const std::int16_t>(s.samples.data(), samples));
  }
}

bool read_header(std::ifstream& file, std::uint64_t offset, WadyHeader& header) {
  std::array<std::uint8_t, kWadyHeaderSize> bytes{};
  file.seekg(static_cast<std::streamoff>(offset));
  if (!file.read(reinterpret_cast<char*>(bytes.data()), bytes.size())) return false;
  return parse_wady_header(bytes, header) == 0;
}

}  // namespace

int start_wady_stream(WadyStream& s, kit::KitAudio& audio, const std::string& archive_path,
                      std::uint64_t offset, std::uint64_t entry_size, bool plays_once) {
  stop_wady_stream(s, audio);
  // stop_wady_stream leaves the fade alone, and fade_out_wady_stream can set one while nothing
  // plays; a leftover fade would soon end the new stream.
  s.fade_progress = 0;
  std::error_code error;
  const std::uint64_t file_size = std::filesystem::file_size(archive_path, error);
  // The offset is tested before the subtraction, which would wrap round as unsigned; the minimum
  // size does the same for the subtraction further down.
  if (error || offset > file_size || entry_size > file_size - offset || entry_size < kWadyHeaderSize)
    return -1;
  s.file.open(archive_path, std::ios::binary);
  WadyHeader h;
  // The kit's channel is opened last, so a refusal by the earlier checks leaves only the file to
  // close.
  if (!s.file || !read_header(s.file, offset, h) ||
      check_wady_stream(h, static_cast<std::size_t>(entry_size - kWadyHeaderSize)) != 0 ||
      kit::stream_open(audio, static_cast<int>(h.sample_rate), h.channels) != 0) {
    s.file.close();
    return -1;
  }
  const std::uint64_t channels = static_cast<std::uint64_t>(h.channels);
  s.header = h;
  s.data_start = offset + kWadyHeaderSize;
  // Integer division drops a partial frame: 1001 stereo codes end 1000 codes after data_start.
  s.end_of_data = s.data_start + h.data_size / channels * channels;
  s.loop_point = s.data_start + wady_loop_frame(h) * channels;
  s.read_position = s.data_start;
  s.predictors = {};
  s.looped = false;
  s.codes.resize(h.sample_rate * channels);
  s.samples.resize(h.sample_rate * channels);
  // A loop section shorter than a second would be read again for every
  // wrap, many times a second: it is kept in memory instead.
  s.loop_codes.clear();
  if (s.end_of_data - s.loop_point < s.codes.size()) {
    // Read into a local vector because read_codes goes to the file only while s.loop_codes is
    // empty. It also moves the read position, which is set back afterwards.
    std::vector<std::uint8_t> loop(s.end_of_data - s.loop_point);
    s.read_position = s.loop_point;
    read_codes(s, loop.data(), loop.size());
    s.loop_codes = std::move(loop);
    s.read_position = s.data_start;
  }
  s.active = true;
  s.state = WadyStreamState::Playing;
  refill(s, audio, plays_once);  // four seconds ahead before it starts sounding
  return 0;
}

void feed_wady_stream(WadyStream& s, kit::KitAudio& audio, bool plays_once) {
  if (!s.active) return;
  // With step 250 the fade starts at 250, reaches 1000 on the third feed and stops the stream on
  // the fourth, at 1250. A paused stream fades too, as only `active` is tested.
  if (s.fade_progress > 0) {
    s.fade_progress += s.fade_step;
    if (s.fade_progress > 1000) {
      stop_wady_stream(s, audio);
      s.fade_progress = 0;
      return;
    }
  }
  refill(s, audio, plays_once);
}

void stop_wady_stream(WadyStream& s, kit::KitAudio& audio) {
  if (!s.active) return;
  s.active = false;
  kit::stream_close(audio);
  s.file.close();
  s.state = WadyStreamState::Stopped;
}

void pause_wady_stream(WadyStream& s, kit::KitAudio& audio) {
  if (!s.active || s.state != WadyStreamState::Playing) return;
  kit::stream_pause(audio);
  s.state = WadyStreamState::Paused;
}

void resume_wady_stream(WadyStream& s, kit::KitAudio& audio) {
  if (!s.active || s.state != WadyStreamState::Paused) return;
  kit::stream_resume(audio);
  s.state = WadyStreamState::Playing;
}

void fade_out_wady_stream(WadyStream& s, int step) {
  if (step <= 0) return;
  s.fade_progress = step;
  s.fade_step = step;
}

int wady_stream_level(const WadyStream& s, int master_volume, int music_volume, bool silenced) {
  // Full volumes give 255 * 255 / 12 = 5418 and so an attenuation of 2; either volume at 0 gives
  // 5420.
  const int attenuation = 5420 - master_volume * music_volume / 12;
  int extra = s.fade_progress > 0 ? attenuation * s.fade_progress / 1000 : 0;
  if (silenced) extra = 9999 - attenuation;
  return -attenuation - extra;
}

float gain_from_level(int hundredths_db) {
  if (hundredths_db <= -10000) return 0.0f;
  // Amplitude falls tenfold for every 20 dB, so -2000 gives 0.1. Levels above 0 are held at gain
  // 1.
  return static_cast<float>(std::pow(10.0, std::min(hundredths_db, 0) / 2000.0));
}

void set_wady_stream_volume(WadyStream& s, kit::KitAudio& audio, int master_volume,
                            int music_volume, bool silenced) {
  if (!s.active) return;
  kit::stream_set_gain(audio, gain_from_level(wady_stream_level(s, master_volume, music_volume, silenced)));
}

}  // namespace quor
