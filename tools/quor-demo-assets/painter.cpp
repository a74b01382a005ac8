#include "painter.h"

#include <algorithm>
#include <cmath>

namespace demo {
namespace {

using quor::kit::Image;

int clamp255(double v) { return static_cast<int>(std::clamp(std::lround(v), 0L, 255L)); }

// Straight-alpha "over" with coverage `cover` (0-1) of the painted colour.
void paint(Image& image, int x, int y, Rgba c, double cover) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height || cover <= 0) return;
  std::uint32_t& p = image.pixels[static_cast<std::size_t>(y) * image.width + x];
  double sa = c.a / 255.0 * std::min(cover, 1.0);
  double da = (p >> 24) / 255.0;
  double oa = sa + da * (1 - sa);
  if (oa <= 0) return;
  auto channel = [&](int src, int shift) {
    double d = (p >> shift) & 0xFF;
    return clamp255((src * sa + d * da * (1 - sa)) / oa);
  };
  int r = channel(c.r, 16), g = channel(c.g, 8), b = channel(c.b, 0);
  p = static_cast<std::uint32_t>(clamp255(oa * 255)) << 24 | static_cast<std::uint32_t>(r) << 16 |
      static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

std::uint32_t hash(std::uint32_t v) {
  v ^= v >> 16;
  v *= 0x7FEB352Du;
  v ^= v >> 15;
  v *= 0x846CA68Bu;
  v ^= v >> 16;
  return v;
}

}  // namespace

Rgba mix(Rgba from, Rgba to, double t) {
  auto lerp = [t](int a, int b) { return clamp255(a + (b - a) * t); };
  return {lerp(from.r, to.r), lerp(from.g, to.g), lerp(from.b, to.b), lerp(from.a, to.a)};
}

Image blank(int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<std::size_t>(width) * height, 0);
  return image;
}

void fill(Image& image, Rgba c) { rect(image, 0, 0, image.width, image.height, c); }

void vertical_gradient(Image& image, int y1, int y2, Rgba top, Rgba bottom) {
  for (int y = std::max(y1, 0); y < std::min(y2, image.height); ++y) {
    Rgba c = mix(top, bottom, y2 - y1 > 1 ? double(y - y1) / (y2 - y1 - 1) : 0.0);
    for (int x = 0; x < image.width; ++x) paint(image, x, y, c, 1);
  }
}

void rect(Image& image, int x1, int y1, int x2, int y2, Rgba c) {
  for (int y = std::max(y1, 0); y < std::min(y2, image.height); ++y)
    for (int x = std::max(x1, 0); x < std::min(x2, image.width); ++x) paint(image, x, y, c, 1);
}

void clear_rect(Image& image, int x1, int y1, int x2, int y2) {
  for (int y = std::max(y1, 0); y < std::min(y2, image.height); ++y)
    for (int x = std::max(x1, 0); x < std::min(x2, image.width); ++x)
      image.pixels[static_cast<std::size_t>(y) * image.width + x] = 0;
}

void ellipse(Image& image, double cx, double cy, double rx, double ry, Rgba c, double soft) {
  int x1 = static_cast<int>(cx - rx - soft - 1), x2 = static_cast<int>(cx + rx + soft + 1);
  int y1 = static_cast<int>(cy - ry - soft - 1), y2 = static_cast<int>(cy + ry + soft + 1);
  double scale = std::min(rx, ry);
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      double outside = (std::sqrt(dx * dx + dy * dy) - 1) * scale;  // pixels past the edge
      paint(image, x, y, c, 0.5 - outside / soft);
    }
  }
}

void disc(Image& image, double cx, double cy, double radius, Rgba c, double soft) {
  ellipse(image, cx, cy, radius, radius, c, soft);
}

void triangle(Image& image, double x1, double y1, double x2, double y2, double x3, double y3, Rgba c) {
  auto edge = [](double ax, double ay, double bx, double by, double px, double py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
  };
  int left = static_cast<int>(std::min({x1, x2, x3})), right = static_cast<int>(std::max({x1, x2, x3})) + 1;
  int top = static_cast<int>(std::min({y1, y2, y3})), bottom = static_cast<int>(std::max({y1, y2, y3})) + 1;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      double px = x + 0.5, py = y + 0.5;
      double a = edge(x1, y1, x2, y2, px, py), b = edge(x2, y2, x3, y3, px, py), d = edge(x3, y3, x1, y1, px, py);
      if ((a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0)) paint(image, x, y, c, 1);
    }
  }
}

void stars(Image& image, int x1, int y1, int x2, int y2, int count, std::uint32_t seed) {
  for (int i = 0; i < count; ++i) {
    std::uint32_t h = hash(seed * 7919u + static_cast<std::uint32_t>(i));
    int x = x1 + static_cast<int>(h % static_cast<std::uint32_t>(x2 - x1));
    int y = y1 + static_cast<int>((h >> 12) % static_cast<std::uint32_t>(y2 - y1));
    int bright = 150 + static_cast<int>((h >> 24) % 106);
    disc(image, x, y, 1 + (h >> 30) % 2, {bright, bright, 255, 255}, 1.0);
  }
}

}  // namespace demo
