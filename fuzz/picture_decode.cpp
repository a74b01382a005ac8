// Picture decoder: any bytes as a picture entry. A decoded picture must have
// the size its header gives, and encoding it again must give an entry that
// decodes to the same pixels.
#include <cstdint>
#include <string>

#include "resources/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quor;
  const std::span<const std::uint8_t> entry(data, size);
  PictureHeader header;
  // Pictures of up to 2^28 pixels are valid, but a run-length stream of a
  // few hundred bytes can fill one; stay within the fuzzer's memory limit.
  if (read_picture_header(entry, header) && std::size_t{header.width} * header.height > (std::size_t{1} << 20))
    return 0;
  kit::Image image;
  std::string error;
  if (!decode_picture(entry, image, error)) {
    if (error.empty() || !image.pixels.empty()) __builtin_trap();
    return 0;
  }
  if (image.width != header.width || image.height != header.height ||
      image.pixels.size() != std::size_t{header.width} * header.height)
    __builtin_trap();
  if (image.pixels.size() <= 1024) {
    kit::Image again;
    if (!decode_picture(encode_picture_with(image, header.flags), again, error) || again.pixels != image.pixels)
      __builtin_trap();
  }
  return 0;
}
