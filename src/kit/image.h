#pragma once
// Memory images: pictures in main memory that the engine reads and writes
// directly. 32-bit pixels are stored as 0xAARRGGBB words, which on this
// little-endian machine is the byte order blue, green, red, alpha; rows run
// top-down with no padding. 8-bit images hold palette indexes (masks and rule
// images).
#include <array>
#include <cstdint>
#include <vector>

namespace quor::kit {

struct Image {
  int width = 0;
  int height = 0;
  bool has_alpha = true;  // false: the alpha byte is ignored when drawing
  bool indexed = false;   // true: 8-bit palette image, pixels in `index`
  std::vector<std::uint32_t> pixels;  // width * height words when !indexed
  std::vector<std::uint8_t> index;    // width * height bytes when indexed
  std::array<std::uint32_t, 256> palette{};  // 0xAARRGGBB per index
};

// A table of memory images addressed by integer handles; -1 means none.
// Freed slots are reused, so a stale handle may name a newer image: owners
// set their handles to -1 when they delete.
struct ImageTable {
  std::vector<Image> slots;
  std::vector<bool> used;
};

constexpr int kNoHandle = -1;

int create_image(ImageTable&, int width, int height, bool has_alpha = true);  // -1 when size <= 0 or too large
int create_indexed_image(ImageTable&, int width, int height);
int adopt_image(ImageTable&, Image&& image);  // takes a finished image; -1 when it is empty
void delete_image(ImageTable&, int handle);
Image* find_image(ImageTable&, int handle);  // nullptr for -1 or a free slot
const Image* find_image(const ImageTable&, int handle);
void fill_image(Image&, std::uint32_t argb);

// Sizes the kit accepts. A side may be anything a 16-bit size field states
// (long strips and tall scrolling pictures are real); memory is bounded by
// the pixel count instead, which also keeps width * height * 4 within an int.
constexpr int kMaxImageSide = 65535;
constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 28;  // 1 GiB of 32-bit pixels
constexpr bool valid_image_size(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

}  // namespace quor::kit
