/*
 * Software drawing on 32-bit pixels that hold alpha in the top byte, then red, green and blue. The
 * shape, text and picture routines walk a box of pixels, work out a coverage for each and hand it
 * to one blending function, which also does the clipping; clearing and cropping write pixels
 * directly. Later calls blend over earlier ones, so drawing order matters. The only state kept
 * between calls is the font kit that drawing and measuring text share.
 */
#include "painter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "kit/font.h"
#include "kit/kit.h"
#include "kit/sjis.h"

namespace demo {
namespace {

using quor::kit::Image;

int clamp255(double v) { return static_cast<int>(std::clamp(std::lround(v), 0L, 255L)); }

// Straight-alpha "over" with coverage `cover` (0-1) of the painted colour.
void paint(Image& image, int x, int y, Rgba c, double cover) {
  // Clipping happens here, so shapes may hang over the image's edge and callers may pass coverage
  // at or below zero.
  if (x < 0 || y < 0 || x >= image.width || y >= image.height || cover <= 0) return;
  std::uint32_t& p = image.pixels[static_cast<std::size_t>(y) * image.width + x];
  // Coverage may exceed 1 deep inside a shape, so it is capped. An opaque colour of 200 at cover
  // 0.5 over opaque black gives sa 0.5, oa 1 and a channel of 100.
  double sa = c.a / 255.0 * std::min(cover, 1.0);
  double da = (p >> 24) / 255.0;
  double oa = sa + da * (1 - sa);
  // Both layers are fully transparent here, and the division by oa below would be by zero.
  if (oa <= 0) return;
  auto channel = [&](int src, int shift) {
    double d = (p >> shift) & 0xFF;
    return clamp255((src * sa + d * da * (1 - sa)) / oa);
  };
  int r = channel(c.r, 16), g = channel(c.g, 8), b = channel(c.b, 0);
  p = static_cast<std::uint32_t>(clamp255(oa * 255)) << 24 | static_cast<std::uint32_t>(r) << 16 |
      static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

// Scrambles the bits so that consecutive inputs give scattered results. Unsigned arithmetic wraps,
// so a given input has one fixed result; changing any step moves the stars in the pictures.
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

// Blends rather than replaces: a translucent colour leaves the old pixels showing through.
void fill(Image& image, Rgba c) { rect(image, 0, 0, image.width, image.height, c); }

void vertical_gradient(Image& image, int y1, int y2, Rgba top, Rgba bottom) {
  for (int y = std::max(y1, 0); y < std::min(y2, image.height); ++y) {
    // Dividing by the height less one makes the last row exactly `bottom`: for 0 to 720, row 719
    // gets 719/719. A single row takes `top`. The fraction counts from the unclipped y1, so
    // clipping doesn't shift the colours.
    Rgba c = mix(top, bottom, y2 - y1 > 1 ? double(y - y1) / (y2 - y1 - 1) : 0.0);
    for (int x = 0; x < image.width; ++x) paint(image, x, y, c, 1);
  }
}

void rect(Image& image, int x1, int y1, int x2, int y2, Rgba c) {
  for (int y = std::max(y1, 0); y < std::min(y2, image.height); ++y)
    for (int x = std::max(x1, 0); x < std::min(x2, image.width); ++x) paint(image, x, y, c, 1);
}

void clear_rect(Image& image, int x1, int y1, int x2, int y2) {
  // Stores zero directly, because painting with alpha 0 would leave the pixels unchanged.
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
      // Exact for a circle, approximate for an ellipse, whose soft edge widens along the longer
      // radius. Both radii must be non-zero.
      double outside = (std::sqrt(dx * dx + dy * dy) - 1) * scale;  // pixels past the edge
      // Coverage is one half on the edge itself. With radius 10 and soft 2 it is 1 at distance 9,
      // 0.5 at 10 and 0 at 11. `soft` must not be zero.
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
      // The three signs agree inside the triangle, whichever way round its corners are given. Zero
      // counts as inside, so pixel centres on an edge are painted.
      if ((a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0)) paint(image, x, y, c, 1);
    }
  }
}

namespace {

// Distance from the pixel centre to the rounded rectangle's edge (negative inside).
double rounded_distance(double px, double py, double x1, double y1, double x2, double y2, double radius) {
  double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  // Half sizes of the inner box left after taking the radius off each side. For 100 x 40 with
  // radius 10 they are 40 and 10: the middle of the right edge gives 10 - 10 = 0, the square
  // corner about 14.1 - 10 = 4.1 outside.
  double hx = (x2 - x1) / 2 - radius, hy = (y2 - y1) / 2 - radius;
  double dx = std::abs(px - cx) - hx, dy = std::abs(py - cy) - hy;
  double outside = std::hypot(std::max(dx, 0.0), std::max(dy, 0.0));
  return outside + std::min(std::max(dx, dy), 0.0) - radius;
}

template <typename Cover>
void paint_rounded(Image& image, double x1, double y1, double x2, double y2, double radius, Rgba c, Cover cover) {
  for (int y = static_cast<int>(y1) - 1; y <= static_cast<int>(y2); ++y)
    for (int x = static_cast<int>(x1) - 1; x <= static_cast<int>(x2); ++x)
      paint(image, x, y, c, cover(rounded_distance(x + 0.5, y + 0.5, x1, y1, x2, y2, radius)));
}

quor::kit::Kit& font_kit() {
  static quor::kit::Kit kit;
  return kit;
}

int demo_font(const char* face, int pixel_em) {
  // Compares the characters, not the pointers; a face other than "mincho" gets the gothic family.
  const char* family = std::string(face) == "mincho" ? "IPA明朝" : "IPAゴシック";
  return quor::kit::open_font(font_kit(), quor::kit::sjis(family), pixel_em);
}

// Unicode code points of a UTF-8 text, through its Shift_JIS form.
std::vector<std::uint32_t> code_points(const char* utf8) {
  std::string sjis = quor::kit::sjis(utf8);
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < sjis.size();) {
    int length = quor::kit::sjis_char_length(sjis, i);
    // Going through unsigned char stops bytes from 0x80 up being sign-extended. A two-byte
    // character puts its lead byte on top: 0x82 and 0xA0 make 0x82A0, which is U+3042.
    auto code = static_cast<std::uint16_t>(static_cast<unsigned char>(sjis[i]));
    if (length == 2) code = static_cast<std::uint16_t>(code << 8 | static_cast<unsigned char>(sjis[i + 1]));
    out.push_back(quor::kit::sjis_code_to_unicode(code));
    i += static_cast<std::size_t>(length);
  }
  return out;
}

}  // namespace

void draw_picture(Image& image, const Image& source, int x, int y) {
  for (int sy = 0; sy < source.height; ++sy) {
    for (int sx = 0; sx < source.width; ++sx) {
      std::uint32_t p = source.pixels[static_cast<std::size_t>(sy) * source.width + sx];
      Rgba c{static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF), static_cast<int>(p & 0xFF), 255};
      // The source alpha goes in as coverage of an opaque colour, so it is applied just once.
      paint(image, x + sx, y + sy, c, (p >> 24) / 255.0);
    }
  }
}

Image crop(const Image& image, int x, int y, int width, int height) {
  Image part = blank(width, height);
  // Copies pixels with their alpha, unblended; parts outside `image` stay transparent.
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < width; ++px)
      if (x + px >= 0 && y + py >= 0 && x + px < image.width && y + py < image.height)
        part.pixels[static_cast<std::size_t>(py) * width + px] =
            image.pixels[static_cast<std::size_t>(y + py) * image.width + x + px];
  return part;
}

void rounded_rect(Image& image, double x1, double y1, double x2, double y2, double radius, Rgba c) {
  paint_rounded(image, x1, y1, x2, y2, radius, c, [](double d) { return 0.5 - d; });
}

void rounded_outline(Image& image, double x1, double y1, double x2, double y2, double radius, double width, Rgba c) {
  // Full strength in a band from the edge to `width` inside it. For width 3, d = -1.5 gives 2,
  // capped to 1; d = 0 and d = -3 give 0.5; d = -4 gives nothing.
  paint_rounded(image, x1, y1, x2, y2, radius, c,
                [width](double d) { return 0.5 - (std::abs(d + width / 2) - width / 2); });
}

int text(Image& image, const char* utf8, const char* face, int pixel_em, int x, int baseline, Rgba c) {
  int font = demo_font(face, pixel_em);
  int pen = x;
  quor::kit::GlyphBitmap glyph;
  for (std::uint32_t code : code_points(utf8)) {
    // Drawing ends at the first glyph that can't be rendered, and the width returned covers those
    // before it.
    if (!quor::kit::render_glyph(font_kit(), font, code, glyph)) break;
    for (int gy = 0; gy < glyph.height; ++gy)
      for (int gx = 0; gx < glyph.width; ++gx)
        paint(image, pen + glyph.left + gx, baseline - glyph.top + gy, c,
              glyph.grey[static_cast<std::size_t>(gy) * glyph.width + gx] / 255.0);
    pen += glyph.advance;
  }
  return pen - x;
}

int text_width(const char* utf8, const char* face, int pixel_em) {
  int font = demo_font(face, pixel_em);
  int width = 0;
  quor::kit::GlyphBitmap glyph;
  for (std::uint32_t code : code_points(utf8))
    if (quor::kit::render_glyph(font_kit(), font, code, glyph)) width += glyph.advance;
  return width;
}

void falling_stars(Image& image, int x1, int y1, int x2, int y2, int count) {
  for (int i = 0; i < count; ++i) {
    // Fixed strides wrapped to the rectangle spread the heads: in a width of 1000, streak 9 starts
    // 1107 % 1000 = 107 across. The rectangle must not be empty.
    double x = x1 + i * 123 % (x2 - x1), y = y1 + i * 71 % (y2 - y1);
    for (int k = 0; k < 40; ++k)
      disc(image, x - k * 2.2, y - k * 1.1, 1.6 - k * 0.03, {255, 250, 220, 255 - k * 6}, 1);
  }
}

void stars(Image& image, int x1, int y1, int x2, int y2, int count, std::uint32_t seed) {
  for (int i = 0; i < count; ++i) {
    // Place, brightness and size come from different bits of one hash. The rectangle must have
    // positive width and height, since both are divisors below.
    std::uint32_t h = hash(seed * 7919u + static_cast<std::uint32_t>(i));
    int x = x1 + static_cast<int>(h % static_cast<std::uint32_t>(x2 - x1));
    int y = y1 + static_cast<int>((h >> 12) % static_cast<std::uint32_t>(y2 - y1));
    int bright = 150 + static_cast<int>((h >> 24) % 106);
    disc(image, x, y, 1 + (h >> 30) % 2, {bright, bright, 255, 255}, 1.0);
  }
}

}  // namespace demo
