// Fuzz target: movie files through the demuxer and the decoders, as the
// movie player reads them: every picture the movie's size with its time
// never running backwards, the sound whole stereo frames.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kit/audio.h"
#include "kit/movie_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quor::kit;
  std::string error;
  MovieDecoderPtr decoder = open_movie_decoder(std::span<const std::uint8_t>(data, size), error);
  if (!decoder) return 0;
  const int width = movie_width(*decoder), height = movie_height(*decoder);
  if (width < 1 || height < 1 || width > kMaxMovieSide || height > kMaxMovieSide) __builtin_trap();
  std::vector<MovieFrame> frames;
  std::vector<std::int16_t> sound;
  std::vector<Image> spare;
  std::int64_t last_time = 0;
  for (int step = 0; step < 4000; ++step) {
    const DecodeStep result = decode_movie_step(*decoder, frames, sound, spare);
    for (MovieFrame& frame : frames) {
      if (frame.image.width != width || frame.image.height != height) __builtin_trap();
      if (frame.image.pixels.size() != static_cast<std::size_t>(width) * height) __builtin_trap();
      if (frame.time_ms < last_time) __builtin_trap();
      last_time = frame.time_ms;
      spare.push_back(std::move(frame.image));
    }
    frames.clear();
    if (sound.size() % kMixChannels != 0) __builtin_trap();
    sound.clear();
    if (spare.size() > 4) spare.resize(4);
    if (result == DecodeStep::Ended) break;
  }
  return 0;
}
