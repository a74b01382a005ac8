/*
 * Draws into 32-bit pixel buffers stored row after row without padding: an alpha blend, a straight
 * copy, a solid fill and a one-pixel outline. Versions that take an image table resolve the
 * handles first; for blending and copying they then pass on to versions that take images. The
 * images are checked and the area is clipped before a pixel is touched. Nothing is kept between
 * calls, and a refused call returns silently.
 */
#include "graphics/image_ops.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace quor {
namespace {

// The row arithmetic below rests on this test: with exactly width * height pixels, a column and
// row inside the image are inside the buffer. Null counts as unusable, so a failed lookup can be
// passed straight in.
bool usable(const kit::Image* image) {
  return image != nullptr && !image->indexed && image->width > 0 && image->height > 0 &&
         image->pixels.size() == static_cast<std::size_t>(image->width) * image->height;
}

std::uint32_t* row_of(kit::Image& image, int y) {
  return image.pixels.data() + static_cast<std::size_t>(y) * image.width;
}
const std::uint32_t* row_of(const kit::Image& image, int y) {
  return image.pixels.data() + static_cast<std::size_t>(y) * image.width;
}

// A rectangle x1..x2-1, y1..y2-1 in order and inside an image of w x h.
struct Box {
  int x1, y1, x2, y2;
  bool empty() const { return x1 >= x2 || y1 >= y2; }
};

// Swapping before clamping keeps the result in order. On a 640-pixel width, 700 and 600 become
// 600..640, while 700 and 800 both clamp to 640 and leave an empty box, which callers must test
// for.
Box ordered_clipped(int x1, int y1, int x2, int y2, int w, int h) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  return {std::clamp(x1, 0, w), std::clamp(y1, 0, h), std::clamp(x2, 0, w), std::clamp(y2, 0, h)};
}

// Source pixel `s` (alpha not 0) over destination pixel `d`: each colour
// channel becomes ((255 - a) * d + a * s) >> 8, the destination alpha stays.
[[gnu::always_inline]] inline std::uint32_t blended(std::uint32_t d, std::uint32_t s) {
  const std::uint32_t a = s >> 24;
  // Red and blue side by side in 16-bit lanes: each lane's sum is at most
  // 255 * 255, so no carry reaches the next one and every channel comes out
  // as the formula above gives it.
  const std::uint32_t red_blue = ((d & 0xFF00FFu) * (255 - a) + (s & 0xFF00FFu) * a) >> 8 & 0xFF00FFu;
  // The sum stays unshifted because its high byte already sits where green belongs. With d = 100,
  // s = 200 and a = 128 it is 12700 + 25600 = 38300, or 0x959C; the mask keeps 0x9500, green 149.
  const std::uint32_t green = ((d >> 8 & 0xFFu) * (255 - a) + (s >> 8 & 0xFFu) * a) & 0xFF00u;
  return (d & 0xFF000000u) | red_blue | green;
}

}  // namespace

void blend_image(kit::Image& destination, int x, int y, const kit::Image& source) {
  if (!usable(&destination) || !usable(&source) || &destination == &source) return;
  // A negative position skips that many source columns or rows.
  int skip_x = x < 0 ? -x : 0, skip_y = y < 0 ? -y : 0;
  int dx = std::max(x, 0), dy = std::max(y, 0);
  long long columns = std::min<long long>(source.width - static_cast<long long>(skip_x),
                                          destination.width - static_cast<long long>(dx));
  long long rows = std::min<long long>(source.height - static_cast<long long>(skip_y),
                                       destination.height - static_cast<long long>(dy));
  if (columns <= 0 || rows <= 0) return;
  for (long long r = 0; r < rows; ++r) {
    const std::uint32_t* src = row_of(source, static_cast<int>(skip_y + r)) + skip_x;
    std::uint32_t* dst = row_of(destination, static_cast<int>(dy + r)) + dx;
    for (long long c = 0; c < columns; ++c) {
      // Not just a shortcut: with a = 0 the formula gives 255 * d >> 8, which would turn a channel
      // of 200 into 199 under a fully transparent pixel.
      if (src[c] >> 24 == 0) continue;
      dst[c] = blended(dst[c], src[c]);
    }
  }
}

void blend_image(kit::ImageTable& images, int destination, int x, int y, int source) {
  kit::Image* dst = kit::find_image(images, destination);
  const kit::Image* src = kit::find_image(images, source);
  if (dst == nullptr || src == nullptr) return;
  blend_image(*dst, x, y, *src);
}

void blend_image(Canvas& canvas, int x, int y, const kit::Image& source) {
  if (canvas.image == nullptr) return;
  // One empty list alone does not select the whole picture: it goes on to the size check below,
  // which fails because a usable image has no zero side.
  if (canvas.rows.empty() && canvas.columns.empty()) return blend_image(*canvas.image, x, y, source);
  kit::Image& points = *canvas.image;
  if (!usable(&points) || !usable(&source) || &points == &source ||
      points.width != static_cast<long long>(canvas.columns.size()) ||
      points.height != static_cast<long long>(canvas.rows.size()))
    return;
  // The source column under each point, or -1 where the source does not
  // reach; the points from `first` to `last` take in every one it reaches.
  std::vector<int> source_columns(canvas.columns.size());
  // These start values leave first > last when no point is reached. With columns 0, 10, 20, 30, x
  // = 15 and a source 10 wide, the offsets are -15, -5, 5, 15, so first = last = 2.
  std::size_t first = source_columns.size(), last = 0;
  for (std::size_t l = 0; l < canvas.columns.size(); ++l) {
    const long long column = static_cast<long long>(canvas.columns[l]) - x;
    source_columns[l] = column >= 0 && column < source.width ? static_cast<int>(column) : -1;
    if (source_columns[l] < 0) continue;
    first = std::min(first, l);
    last = l;
  }
  if (first > last) return;
  for (std::size_t k = 0; k < canvas.rows.size(); ++k) {
    const long long row = static_cast<long long>(canvas.rows[k]) - y;
    if (row < 0 || row >= source.height) continue;
    const std::uint32_t* src = row_of(source, static_cast<int>(row));
    std::uint32_t* dst = row_of(points, static_cast<int>(k));
    for (std::size_t l = first; l <= last; ++l) {
      if (source_columns[l] < 0) continue;
      const std::uint32_t s = src[source_columns[l]];
      if (s >> 24 == 0) continue;
      dst[l] = blended(dst[l], s);
    }
  }
}

void blend_image(kit::ImageTable& images, Canvas& canvas, int x, int y, int source) {
  if (const kit::Image* src = kit::find_image(images, source)) blend_image(canvas, x, y, *src);
}

void copy_image_rect(kit::Image& destination, int x, int y, int x1, int y1, int x2, int y2,
                     const kit::Image& source) {
  if (!usable(&destination) || !usable(&source) || &destination == &source) return;
  // Cut the source rectangle to the source, then the placed rectangle to the destination.
  long long sx = x1, sy = y1, w = static_cast<long long>(x2) - x1, h = static_cast<long long>(y2) - y1;
  long long tx = x, ty = y;
  // The target moves with the source edge, so the remaining pixels keep their places. As this can
  // change tx, the destination cut has to come later.
  if (sx < 0) { tx -= sx; w += sx; sx = 0; }
  if (sy < 0) { ty -= sy; h += sy; sy = 0; }
  w = std::min<long long>(w, source.width - sx);
  h = std::min<long long>(h, source.height - sy);
  // With sx = 10, w = 100 and tx = -20 this gives sx = 30, w = 80 and tx = 0.
  if (tx < 0) { sx -= tx; w += tx; tx = 0; }
  if (ty < 0) { sy -= ty; h += ty; ty = 0; }
  w = std::min<long long>(w, destination.width - tx);
  h = std::min<long long>(h, destination.height - ty);
  // Corners in reverse order make w or h negative and copy nothing; unlike in fills, they are not
  // swapped. The test must also precede the cast of w to an unsigned size.
  if (w <= 0 || h <= 0) return;
  for (long long r = 0; r < h; ++r) {
    std::memcpy(row_of(destination, static_cast<int>(ty + r)) + tx,
                row_of(source, static_cast<int>(sy + r)) + sx,
                static_cast<std::size_t>(w) * sizeof(std::uint32_t));
  }
}

void copy_image_rect(kit::ImageTable& images, int destination, int x, int y, int x1, int y1, int x2,
                     int y2, int source) {
  kit::Image* dst = kit::find_image(images, destination);
  const kit::Image* src = kit::find_image(images, source);
  if (dst == nullptr || src == nullptr) return;
  copy_image_rect(*dst, x, y, x1, y1, x2, y2, *src);
}

void copy_image(kit::ImageTable& images, int destination, int x, int y, int source) {
  const kit::Image* src = kit::find_image(images, source);
  if (src == nullptr) return;
  copy_image_rect(images, destination, x, y, 0, 0, src->width, src->height, source);
}

void fill_image_rect(kit::ImageTable& images, int image, int x1, int y1, int x2, int y2,
                     std::uint32_t value) {
  kit::Image* target = kit::find_image(images, image);
  if (!usable(target)) return;
  Box b = ordered_clipped(x1, y1, x2, y2, target->width, target->height);
  if (b.empty()) return;
  for (int y = b.y1; y < b.y2; ++y) std::fill(row_of(*target, y) + b.x1, row_of(*target, y) + b.x2, value);
}

// The box is clipped before drawing, so a rectangle reaching past the image gets its edge drawn
// along the image border. A box of 10..20 paints columns 10 and 19.
void outline_image_rect(kit::ImageTable& images, int image, int x1, int y1, int x2, int y2,
                        std::uint32_t value) {
  kit::Image* target = kit::find_image(images, image);
  if (!usable(target)) return;
  Box b = ordered_clipped(x1, y1, x2, y2, target->width, target->height);
  if (b.empty()) return;
  std::fill(row_of(*target, b.y1) + b.x1, row_of(*target, b.y1) + b.x2, value);
  std::fill(row_of(*target, b.y2 - 1) + b.x1, row_of(*target, b.y2 - 1) + b.x2, value);
  for (int y = b.y1; y < b.y2; ++y) {
    row_of(*target, y)[b.x1] = value;
    row_of(*target, y)[b.x2 - 1] = value;
  }
}

}  // namespace quor
