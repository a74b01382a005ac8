#pragma once
// What several benchmarks share: the shape of a typical sprite, and a clock
// of this thread's CPU time, so that other programs on a shared machine do
// not count in a ratio.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kit/image.h"

namespace quor::bench {

// An ellipse filling the picture, opaque inside with a soft edge, over
// transparent corners: the shape of a typical sprite or part.
inline kit::Image ellipse_picture(int width, int height, std::uint32_t rgb) {
  kit::Image image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double dx = (x + 0.5) / width * 2 - 1, dy = (y + 0.5) / height * 2 - 1;
      double edge = (1 - std::sqrt(dx * dx + dy * dy)) * std::min(width, height) / 2;
      auto alpha = static_cast<std::uint32_t>(std::clamp(edge * 64, 0.0, 255.0));
      image.pixels[static_cast<std::size_t>(y) * width + x] = alpha << 24 | rgb;
    }
  }
  return image;
}

// Seconds of CPU time of this thread.
inline double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace quor::bench
