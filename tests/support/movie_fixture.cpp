/*
 * Writes flat-coloured test movies and maps a pixel seen on screen back to its picture.
 * write_test_movie fills picture i with test_movie_colour(i), and test_movie_picture searches the
 * same palette with a tolerance for coding loss.
 */
#include "support/movie_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "kit/movie_writer.h"

namespace quor::test {
namespace {

constexpr std::uint32_t kPalette[kTestMoviePalette] = {
    0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF,
    0xFFFFFFFF, 0xFF000000, 0xFF808080, 0xFFFF8000, 0xFF0080FF, 0xFF80FF80,
};
// The closest palette entries differ by 127 in this sum, more than twice 48, so a pixel can match
// at most one entry.
constexpr int kMatchDistance = 48;  // summed over the three channels

int channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

}  // namespace

// Index 13 gives entry 1; a negative index would fall outside the table.
std::uint32_t test_movie_colour(int index) { return kPalette[index % kTestMoviePalette]; }

int test_movie_picture(std::uint32_t pixel) {
  for (int i = 0; i < kTestMoviePalette; ++i) {
    int distance = 0;
    for (int shift : {0, 8, 16}) distance += std::abs(channel(pixel, shift) - channel(kPalette[i], shift));
    if (distance <= kMatchDistance) return i;
  }
  return -1;
}

bool write_test_movie(const std::filesystem::path& path, const TestMovie& movie) {
  kit::MovieRecipe recipe;
  recipe.width = movie.width;
  recipe.height = movie.height;
  recipe.frames_per_second = movie.frames_per_second;
  recipe.frame_count = movie.frame_count;
  recipe.draw = [](int index, kit::Image& picture) { kit::fill_image(picture, test_movie_colour(index)); };
  if (movie.sound_ms > 0) {
    recipe.sound.rate = 22050;
    recipe.sound.channels = 1;
    // 500 ms gives 22050 * 500 / 1000 = 11025 samples.
    const int samples = recipe.sound.rate * movie.sound_ms / 1000;
    for (int i = 0; i < samples; ++i)
      recipe.sound.samples.push_back(
          static_cast<std::int16_t>(std::lround(12000 * std::sin(2 * M_PI * 440.0 * i / recipe.sound.rate))));
  }
  std::string error;
  const bool written = kit::write_movie(path.string(), recipe, error);
  EXPECT_TRUE(written) << error;
  return written;
}

}  // namespace quor::test
