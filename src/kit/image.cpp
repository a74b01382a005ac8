// Memory image handle table: slots are reused after a delete, -1 names none.
#include "kit/image.h"

#include <algorithm>
#include <utility>

namespace quor::kit {

namespace {

// Takes the lowest free slot, found by a linear scan, and grows the table only when none is free.
// `slots` and `used` grow together, so one index serves both. Growing may move every image, so an
// Image* from find_image must not be kept across a create or adopt.
int store(ImageTable& table, Image&& image) {
  auto free_slot = std::find(table.used.begin(), table.used.end(), false);
  if (free_slot != table.used.end()) {
    auto slot = static_cast<std::size_t>(free_slot - table.used.begin());
    table.slots[slot] = std::move(image);
    table.used[slot] = true;
    return static_cast<int>(slot);
  }
  table.slots.push_back(std::move(image));
  table.used.push_back(true);
  return static_cast<int>(table.slots.size() - 1);
}

// Checks only the vector that `indexed` selects: a 4 x 2 palette image needs 8 bytes in `index`,
// whatever `pixels` holds.
bool consistent(const Image& image) {
  if (!valid_image_size(image.width, image.height)) return false;
  auto count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  return image.indexed ? image.index.size() == count : image.pixels.size() == count;
}

}  // namespace

int create_image(ImageTable& table, int width, int height, bool has_alpha) {
  if (!valid_image_size(width, height)) return kNoHandle;
  Image image;
  image.width = width;
  image.height = height;
  image.has_alpha = has_alpha;
  // A blank picture: transparent black with alpha, opaque black without.
  image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                      has_alpha ? 0x00000000u : 0xFF000000u);
  return store(table, std::move(image));
}

int create_indexed_image(ImageTable& table, int width, int height) {
  if (!valid_image_size(width, height)) return kNoHandle;
  Image image;
  image.width = width;
  image.height = height;
  image.has_alpha = false;
  image.indexed = true;
  image.index.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  // A grey ramp, so an 8-bit mask shows its levels until the owner sets the palette.
  for (int i = 0; i < 256; ++i) {
    auto level = static_cast<std::uint32_t>(i);
    // Level 128 gives 0xFF808080.
    image.palette[static_cast<std::size_t>(i)] = 0xFF000000u | level << 16 | level << 8 | level;
  }
  return store(table, std::move(image));
}

// A refused image is not moved from, so the caller still has it whole.
int adopt_image(ImageTable& table, Image&& image) {
  if (!consistent(image)) return kNoHandle;
  return store(table, std::move(image));
}

// The vectors never shrink, so the other handles keep their meaning. A handle that is out of range
// or already free is ignored.
void delete_image(ImageTable& table, int handle) {
  if (find_image(table, handle) == nullptr) return;
  auto slot = static_cast<std::size_t>(handle);
  table.slots[slot] = Image{};  // give the memory back now, not at reuse
  table.used[slot] = false;
}

Image* find_image(ImageTable& table, int handle) {
  if (handle < 0 || static_cast<std::size_t>(handle) >= table.used.size()) return nullptr;
  auto slot = static_cast<std::size_t>(handle);
  return table.used[slot] ? &table.slots[slot] : nullptr;
}

const Image* find_image(const ImageTable& table, int handle) {
  // The cast is sound because the other overload only reads the table, and the result becomes
  // const again here.
  return find_image(const_cast<ImageTable&>(table), handle);
}

void fill_image(Image& image, std::uint32_t argb) {
  if (image.indexed) {
    // An indexed image takes the low byte as palette index: 0x00FF8040 fills with 64. The palette
    // stays as it was.
    std::fill(image.index.begin(), image.index.end(), static_cast<std::uint8_t>(argb & 0xFF));
    return;
  }
  std::fill(image.pixels.begin(), image.pixels.end(), argb);
}

}  // namespace quor::kit
