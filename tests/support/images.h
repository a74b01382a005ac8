#pragma once
// Pictures made in code for tests.
#include <cstddef>

#include "kit/image.h"

namespace quor::test {

// A 32-bit picture whose pixel (x, y) is colour(x, y) (0xAARRGGBB).
template <typename Colour>
kit::Image painted_image(int width, int height, Colour colour) {
  kit::Image image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.pixels[static_cast<std::size_t>(y) * width + x] = colour(x, y);
  return image;
}

}  // namespace quor::test
