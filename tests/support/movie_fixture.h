#pragma once
// Small movies made in the test: each picture one flat colour of a palette
// far enough apart that lossy coding cannot mistake one for another, so a
// test reads which picture is on the screen from a single pixel.
#include <cstdint>
#include <filesystem>

#include "kit/image.h"

namespace quor::test {

struct TestMovie {
  int width = 64, height = 48;
  int frames_per_second = 10;
  int frame_count = 10;
  int sound_ms = 0;  // a tone this long (22050 Hz mono); 0: no sound
};

// Writes the movie; fails the test (and returns false) when it cannot.
bool write_test_movie(const std::filesystem::path& path, const TestMovie& movie);
// The colour of picture `index` (0xAARRGGBB, opaque).
std::uint32_t test_movie_colour(int index);
// Which picture's colour `pixel` shows (index modulo the palette's size), or
// -1 when it is none of them.
int test_movie_picture(std::uint32_t pixel);
// The palette's size: pictures this far apart share a colour.
constexpr int kTestMoviePalette = 12;

}  // namespace quor::test
