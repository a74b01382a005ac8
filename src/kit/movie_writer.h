#pragma once
// Writes movies in a free format (WebM: VP8 pictures, Vorbis sound) through
// the same libraries the player decodes with. The engine never writes one;
// the demo's asset tool, the tests and the benchmarks make theirs here so
// that no movie file is kept in the source tree.
#include <functional>
#include <string>

#include "kit/audio.h"
#include "kit/image.h"

namespace quor::kit {

struct MovieRecipe {
  int width = 0, height = 0;  // even sides (the pictures are stored 4:2:0)
  int frames_per_second = 30;
  int frame_count = 0;
  // Draws picture `index` (0-based) into a 32-bit image of the movie's size.
  std::function<void(int index, Image& picture)> draw;
  Pcm sound;  // 16-bit, 1 or 2 channels at any rate; empty: a movie without sound
  // Bits per second of the pictures; 0 chooses one by size.
  int video_bit_rate = 0;
};

// The movie, written to `path`; false with `error` set when a size or rate is
// unusable, an encoder is missing or the file cannot be written.
bool write_movie(const std::string& path, const MovieRecipe& recipe, std::string& error);

}  // namespace quor::kit
