#pragma once
// A few drawing primitives for the demo game's generated pictures: fills,
// gradients, discs and ellipses with soft edges, rectangles, triangles and
// scattered stars, painted with straight alpha over what is already there.
// Nothing is random: the same program makes the same pictures.
#include <cstdint>

#include "kit/image.h"

namespace demo {

struct Rgba {
  int r = 0, g = 0, b = 0, a = 255;
};

Rgba mix(Rgba from, Rgba to, double t);

quor::kit::Image blank(int width, int height);  // transparent black
void fill(quor::kit::Image&, Rgba);
void vertical_gradient(quor::kit::Image&, int y1, int y2, Rgba top, Rgba bottom);
void rect(quor::kit::Image&, int x1, int y1, int x2, int y2, Rgba);
void clear_rect(quor::kit::Image&, int x1, int y1, int x2, int y2);  // back to transparent
// Ellipse centred at (cx, cy) with radii rx, ry and a soft edge `soft` pixels wide.
void ellipse(quor::kit::Image&, double cx, double cy, double rx, double ry, Rgba, double soft = 1.5);
void disc(quor::kit::Image&, double cx, double cy, double radius, Rgba, double soft = 1.5);
// A filled triangle (no soft edge).
void triangle(quor::kit::Image&, double x1, double y1, double x2, double y2, double x3, double y3, Rgba);
// `source` painted over `image` with its top-left corner at (x, y).
void draw_picture(quor::kit::Image& image, const quor::kit::Image& source, int x, int y);
// The part [x, x + width) x [y, y + height) of `image` as a new picture.
quor::kit::Image crop(const quor::kit::Image& image, int x, int y, int width, int height);
// Rounded rectangle [x1, x2) x [y1, y2) with corner radius `radius`: filled,
// or only an outline `width` pixels wide along its inside edge.
void rounded_rect(quor::kit::Image&, double x1, double y1, double x2, double y2, double radius, Rgba);
void rounded_outline(quor::kit::Image&, double x1, double y1, double x2, double y2, double radius, double width, Rgba);
// A UTF-8 line of text in an installed Japanese face ("mincho" or "gothic")
// at a pixel em, its baseline starting at (x, baseline). Returns the width.
int text(quor::kit::Image&, const char* utf8, const char* face, int pixel_em, int x, int baseline, Rgba);
int text_width(const char* utf8, const char* face, int pixel_em);
// Scattered points of light: `count` stars from a fixed seed in the rectangle.
void stars(quor::kit::Image&, int x1, int y1, int x2, int y2, int count, std::uint32_t seed);
// Shooting stars: `count` short bright streaks falling to the lower left,
// their heads spread over the rectangle.
void falling_stars(quor::kit::Image&, int x1, int y1, int x2, int y2, int count);
// Grey levels 0-255 from `level(x, y)` as an opaque picture (rule images).
template <typename Level>
quor::kit::Image grey_picture(int width, int height, Level level) {
  quor::kit::Image image = blank(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      auto v = static_cast<std::uint32_t>(level(x, y)) & 0xFF;
      image.pixels[static_cast<std::size_t>(y) * width + x] = 0xFF000000u | v << 16 | v << 8 | v;
    }
  }
  return image;
}

}  // namespace demo
