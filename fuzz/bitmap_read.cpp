// Fuzz target: the Windows bitmap reader of game data ("PANIC.BMP"). A read
// either fails with a reason and no pixels or gives an opaque picture of
// exactly the size it reports.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "text/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quor::kit::Image image;
  std::string error;
  if (!quor::read_bmp(std::span<const std::uint8_t>(data, size), image, error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
    __builtin_trap();
  for (std::uint32_t pixel : image.pixels)
    if ((pixel >> 24) != 0xFF) __builtin_trap();
  return 0;
}
