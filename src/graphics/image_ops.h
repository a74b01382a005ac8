#pragma once
// Routines that draw into 32-bit memory images: the alpha blend used for
// thumbnails and composed backgrounds, plain copies, rectangle fills and
// outlines. Handles name images of a kit image table; a handle that names no
// 32-bit image makes the routine do nothing.
#include <cstdint>
#include <span>

#include "kit/image.h"

namespace quor {

// Blends `source` onto `destination` with its top-left at (x, y). Each colour
// channel becomes ((255 - a) * destination + a * source) >> 8 with a the
// source alpha; the destination alpha is left as it was. Clipped to both.
void blend_image(kit::Image& destination, int x, int y, const kit::Image& source);
void blend_image(kit::ImageTable&, int destination, int x, int y, int source);

// Where a scene is blended: every pixel of `image`, a picture of the screen;
// or, with `rows` and `columns` given, only the points (columns[l], rows[k])
// of the screen, kept at pixel k * columns.size() + l of `image` (columns.size()
// x rows.size()). A save thumbnail samples a few thousand points of the
// scene; blending only those costs a fraction of the whole picture, and each
// point comes out exactly as in the whole picture. With no image nothing is
// drawn. The points lie inside the screen.
struct Canvas {
  kit::Image* image = nullptr;
  std::span<const int> rows, columns;
};
void blend_image(Canvas&, int x, int y, const kit::Image& source);
void blend_image(kit::ImageTable&, Canvas&, int x, int y, int source);

// Copies all of `source` to (x, y). Parts that fall outside the destination
// are not written.
void copy_image(kit::ImageTable&, int destination, int x, int y, int source);
// Copies columns x1..x2-1 of rows y1..y2-1 of `source` to (x, y); the
// rectangle is cut to the source and the destination.
void copy_image_rect(kit::ImageTable&, int destination, int x, int y, int x1, int y1, int x2, int y2,
                     int source);
void copy_image_rect(kit::Image& destination, int x, int y, int x1, int y1, int x2, int y2,
                     const kit::Image& source);

// The corners are put in order and clipped to the image; x2 and y2 are
// exclusive. The whole 32-bit value is written, alpha included.
void fill_image_rect(kit::ImageTable&, int image, int x1, int y1, int x2, int y2, std::uint32_t value);
void outline_image_rect(kit::ImageTable&, int image, int x1, int y1, int x2, int y2,
                        std::uint32_t value);

}  // namespace quor
