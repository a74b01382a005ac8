// Drawables and the software raster: every draw is clipped to the target,
// uses integer arithmetic only (the same pixels in a window and in tests) and
// leaves the target's alpha bytes as they were.
//
// Blend of one channel with weight a (0-255):
//   out = (src * a + dst * (255 - a) + 127) / 255
// so a = 255 copies the source exactly and a = 0 leaves the target unchanged.
// The weight is the opacity in Blend::Alpha (255 in Blend::None), times the
// source alpha / 255 (rounded) when the draw uses the source alpha.
//
// The back buffer is kept opaque (alpha 0xFF everywhere): set_graphics_mode
// and clear_target fill it so and no draw changes a target's alpha. Code that
// writes its pixels directly must keep that, because opaque draws into it
// copy whole rows.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kit/kit_internal.h"
#include "kit/kit.h"

namespace quor::kit {

namespace {

// ---------------------------------------------------------------------------
// Drawable table.

int store_drawable(DrawableTable& table, Drawable&& drawable) {
  auto free_slot = std::find(table.used.begin(), table.used.end(), false);
  if (free_slot != table.used.end()) {
    auto slot = static_cast<std::size_t>(free_slot - table.used.begin());
    table.slots[slot] = std::move(drawable);
    table.used[slot] = true;
    return static_cast<int>(slot);
  }
  table.slots.push_back(std::move(drawable));
  table.used.push_back(true);
  return static_cast<int>(table.slots.size() - 1);
}

std::size_t pixel_count(const Image& image) {
  return static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
}

bool usable_source(const Image& image) {
  if (!valid_image_size(image.width, image.height)) return false;
  return image.indexed ? image.index.size() == pixel_count(image)
                       : image.pixels.size() == pixel_count(image);
}

bool all_alpha_opaque(const std::vector<std::uint32_t>& pixels) {
  return std::all_of(pixels.begin(), pixels.end(),
                     [](std::uint32_t p) { return (p & 0xFF000000u) == 0xFF000000u; });
}

// Makes `drawable` a copy of a memory image: 32-bit pixels (an indexed image
// goes through its palette); without an alpha channel every alpha byte is
// made 0xFF. The drawable's pixel buffer is reused when it is large enough:
// a picture updated every frame (a text layer) then costs a copy, not a
// fresh allocation whose pages the system must hand out again.
void copy_into_drawable(const Image& source, Drawable& drawable) {
  drawable.is_rule = false;
  Image& image = drawable.image;
  image.indexed = false;
  image.index.clear();
  image.width = source.width;
  image.height = source.height;
  image.has_alpha = source.has_alpha;
  if (source.indexed) {
    image.pixels.resize(pixel_count(source));
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
      image.pixels[i] = source.palette[source.index[i]];
    }
  } else {
    image.pixels = source.pixels;
  }
  if (!image.has_alpha) {
    for (auto& p : image.pixels) p |= 0xFF000000u;
  }
  drawable.opaque = all_alpha_opaque(image.pixels);
}

Drawable picture_drawable(const Image& source) {
  Drawable drawable;
  copy_into_drawable(source, drawable);
  return drawable;
}

// Rule levels: the index values of an 8-bit mask, or the blue byte of a grey
// 32-bit picture.
Drawable rule_drawable(const Image& source) {
  Drawable drawable;
  drawable.is_rule = true;
  Image& image = drawable.image;
  image.width = source.width;
  image.height = source.height;
  image.has_alpha = false;
  image.indexed = true;
  if (source.indexed) {
    image.index = source.index;
  } else {
    image.index.resize(pixel_count(source));
    for (std::size_t i = 0; i < image.index.size(); ++i) {
      image.index[i] = static_cast<std::uint8_t>(source.pixels[i] & 0xFF);
    }
  }
  return drawable;
}

// ---------------------------------------------------------------------------
// Pixel arithmetic.

// Spreads the three colour channels of a pixel into 16-bit lanes so that one
// 64-bit multiply blends all three at once.
inline std::uint64_t spread(std::uint32_t p) {
  return (p & 0xFFu) | (static_cast<std::uint64_t>(p & 0xFF00u) << 8) |
         (static_cast<std::uint64_t>(p & 0xFF0000u) << 16);
}

inline std::uint32_t pack(std::uint64_t lanes) {
  return static_cast<std::uint32_t>((lanes & 0xFFu) | ((lanes >> 8) & 0xFF00u) |
                                    ((lanes >> 16) & 0xFF0000u));
}

// (src * a + dst * (255 - a) + 127) / 255 per channel, target alpha kept.
// Each lane stays below 65536, and (x + (x >> 8) + 1) >> 8 equals x / 255 for
// every x in 0..65534, so the division is exact.
inline std::uint32_t blend_pixel(std::uint32_t src, std::uint32_t dst, std::uint32_t a) {
  constexpr std::uint64_t kLaneMask = 0x000000FF00FF00FFull;  // the low byte of each lane
  constexpr std::uint64_t kRound = 127ull | (127ull << 16) | (127ull << 32);
  constexpr std::uint64_t kOne = 1ull | (1ull << 16) | (1ull << 32);
  std::uint64_t t = spread(src) * a + spread(dst) * (255u - a) + kRound;
  t = (t + ((t >> 8) & kLaneMask) + kOne) >> 8;
  return (dst & 0xFF000000u) | pack(t & kLaneMask);
}

inline std::uint32_t scale_alpha(std::uint32_t weight, std::uint32_t alpha) {
  return (weight * alpha + 127u) / 255u;
}

// Copies a row of colours, keeping the target's alpha.
inline void copy_row(std::uint32_t* dst, const std::uint32_t* src, int count, bool both_opaque) {
  if (both_opaque) {
    std::memcpy(dst, src, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
    return;
  }
  for (int i = 0; i < count; ++i) dst[i] = (src[i] & 0x00FFFFFFu) | (dst[i] & 0xFF000000u);
}

#if defined(__SSE2__)
// Four pixels at a time with SSE2, bit for bit the same arithmetic as
// blend_pixel: channels widened to 16-bit lanes, where every intermediate
// (at most 255 * 255 + 127) fits, and the same exact division by 255.
inline __m128i divide_by_255(__m128i x) {
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_add_epi16(_mm_srli_epi16(x, 8), _mm_set1_epi16(1))), 8);
}

// Two pixels in 16-bit lanes, each lane with its own weight.
inline __m128i blend_lanes(__m128i src, __m128i dst, __m128i weight) {
  __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(255), weight);
  __m128i sum = _mm_add_epi16(_mm_mullo_epi16(src, weight), _mm_mullo_epi16(dst, inverse));
  return divide_by_255(_mm_add_epi16(sum, _mm_set1_epi16(127)));
}

// Each pixel's alpha in all four of its lanes.
inline __m128i alpha_lanes(__m128i pixels16) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pixels16, 0xFF), 0xFF);
}

// Four pixels blended by per-lane weights (lo: pixels 0-1, hi: pixels 2-3); target alpha kept.
inline __m128i blend_four(__m128i src, __m128i dst, __m128i weight_lo, __m128i weight_hi) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha_mask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  __m128i lo = blend_lanes(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero), weight_lo);
  __m128i hi = blend_lanes(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero), weight_hi);
  __m128i out = _mm_packus_epi16(lo, hi);
  return _mm_or_si128(_mm_andnot_si128(alpha_mask, out), _mm_and_si128(alpha_mask, dst));
}
#endif

// A row at one weight for every pixel.
void blend_row_uniform(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t weight) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i w = _mm_set1_epi16(static_cast<short>(weight));
  for (; i + 4 <= count; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), blend_four(s, d, w, w));
  }
#endif
  for (; i < count; ++i) dst[i] = blend_pixel(src[i], dst[i], weight);
}

// A row weighted by each source pixel's alpha (times `weight` / 255).
void blend_row_alpha(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t weight) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha_mask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i w = _mm_set1_epi16(static_cast<short>(weight));
  const __m128i round = _mm_set1_epi16(127);
  for (; i + 4 <= count; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i alphas = _mm_and_si128(s, alpha_mask);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, zero)) == 0xFFFF) continue;  // all transparent
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    if (weight == 255 && _mm_movemask_epi8(_mm_cmpeq_epi32(alphas, alpha_mask)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                       _mm_or_si128(_mm_andnot_si128(alpha_mask, s), _mm_and_si128(alpha_mask, d)));
      continue;
    }
    __m128i a_lo = alpha_lanes(_mm_unpacklo_epi8(s, zero));
    __m128i a_hi = alpha_lanes(_mm_unpackhi_epi8(s, zero));
    if (weight != 255) {
      a_lo = divide_by_255(_mm_add_epi16(_mm_mullo_epi16(a_lo, w), round));
      a_hi = divide_by_255(_mm_add_epi16(_mm_mullo_epi16(a_hi, w), round));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), blend_four(s, d, a_lo, a_hi));
  }
#endif
  for (; i < count; ++i) {
    std::uint32_t alpha = src[i] >> 24;
    if (alpha == 0) continue;
    std::uint32_t a = weight == 255 ? alpha : scale_alpha(weight, alpha);
    dst[i] = a == 255 ? (src[i] & 0x00FFFFFFu) | (dst[i] & 0xFF000000u) : blend_pixel(src[i], dst[i], a);
  }
}

// A row with a weight per pixel (draw_through_rule).
void blend_row_weights(std::uint32_t* dst, const std::uint32_t* src, const std::uint16_t* weights,
                       int count) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= count; i += 4) {
    __m128i four = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(weights + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(four, _mm_setzero_si128())) == 0xFFFF) continue;
    __m128i pairs = _mm_unpacklo_epi16(four, four);  // w0 w0 w1 w1 w2 w2 w3 w3
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     blend_four(s, d, _mm_unpacklo_epi32(pairs, pairs), _mm_unpackhi_epi32(pairs, pairs)));
  }
#endif
  for (; i < count; ++i) {
    if (weights[i] != 0) dst[i] = blend_pixel(src[i], dst[i], weights[i]);
  }
}

// One row of a draw: `weight` is the draw's strength (opacity or 255);
// `per_pixel_alpha` adds the source alpha.
void blend_row(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t weight,
               bool per_pixel_alpha, bool both_opaque) {
  if (weight == 0) return;
  if (per_pixel_alpha) {
    blend_row_alpha(dst, src, count, weight);
  } else if (weight == 255) {
    copy_row(dst, src, count, both_opaque);
  } else {
    blend_row_uniform(dst, src, count, weight);
  }
}

// ---------------------------------------------------------------------------
// Targets and clipping.

struct Target {
  Image* image = nullptr;
  bool opaque = false;
};

// Every draw and read goes through here, so that frame reuse hears of it:
// the back buffer used other than by a kept call, or a drawable drawn into.
Target current_target(Kit& kit) {
  if (kit.draw.target == kBackBuffer) {
    back_buffer_touched(kit);
    return {&kit.back_buffer, true};
  }
  Drawable* drawable = find_drawable(kit, kit.draw.target);
  if (drawable == nullptr || drawable->is_rule) return {};
  drawable_touched(kit, *drawable, kit.draw.target);
  return {&drawable->image, drawable->opaque};
}

bool drawable_pixels_ok(const Drawable* drawable) {
  return drawable != nullptr && !drawable->is_rule &&
         drawable->image.pixels.size() == pixel_count(drawable->image) &&
         !drawable->image.pixels.empty();
}

bool target_ok(const Image* image) {
  return image != nullptr && image->width > 0 && image->height > 0 &&
         image->pixels.size() == pixel_count(*image);
}

// A source rectangle placed at (x, y) in the target, cut to both images.
struct Span {
  int x = 0, y = 0;          // target position
  int src_x = 0, src_y = 0;  // source position
  int width = 0, height = 0;
};

bool clip_span(Span& s, int src_width, int src_height, int target_width, int target_height) {
  // Cut to the source first, then to the target; each cut moves both corners.
  long long x = s.x, y = s.y, sx = s.src_x, sy = s.src_y, w = s.width, h = s.height;
  if (sx < 0) { x -= sx; w += sx; sx = 0; }
  if (sy < 0) { y -= sy; h += sy; sy = 0; }
  w = std::min<long long>(w, src_width - sx);
  h = std::min<long long>(h, src_height - sy);
  if (x < 0) { sx -= x; w += x; x = 0; }
  if (y < 0) { sy -= y; h += y; y = 0; }
  w = std::min<long long>(w, target_width - x);
  h = std::min<long long>(h, target_height - y);
  if (w <= 0 || h <= 0) return false;
  s = {static_cast<int>(x), static_cast<int>(y), static_cast<int>(sx), static_cast<int>(sy),
       static_cast<int>(w), static_cast<int>(h)};
  return true;
}

std::uint32_t draw_weight(const Kit& kit) {
  if (kit.draw.blend == Blend::None) return 255;
  return static_cast<std::uint32_t>(std::clamp(kit.draw.opacity, 0, 255));
}

void draw_span(Kit& kit, const Span& requested, int drawable_handle, bool use_alpha) {
  Target target = current_target(kit);
  Drawable* drawable = find_drawable(kit, drawable_handle);
  if (!target_ok(target.image) || !drawable_pixels_ok(drawable)) return;
  const Image& source = drawable->image;
  Span s = requested;
  if (!clip_span(s, source.width, source.height, target.image->width, target.image->height)) return;
  bool per_pixel_alpha = use_alpha && source.has_alpha && !drawable->opaque;
  bool both_opaque = target.opaque && drawable->opaque;
  std::uint32_t weight = draw_weight(kit);
  std::vector<std::uint32_t> own_copy;  // a draw of an image into itself reads a copy
  const std::uint32_t* pixels = source.pixels.data();
  if (target.image == &source) {
    own_copy = source.pixels;
    pixels = own_copy.data();
  }
  for (int row = 0; row < s.height; ++row) {
    const std::uint32_t* src = pixels + static_cast<std::size_t>(s.src_y + row) * source.width + s.src_x;
    std::uint32_t* dst = target.image->pixels.data() +
                         static_cast<std::size_t>(s.y + row) * target.image->width + s.x;
    blend_row(dst, src, s.width, weight, per_pixel_alpha, both_opaque);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Drawables.

int make_drawable(Kit& kit, int image_handle) {
  const Image* image = find_image(kit.images, image_handle);
  if (image == nullptr) return kNoHandle;
  return make_drawable(kit, *image);
}

int make_drawable(Kit& kit, const Image& image) {
  if (!usable_source(image)) return kNoHandle;
  Drawable drawable = picture_drawable(image);
  drawable.version = ++kit.frames.versions;
  return store_drawable(kit.drawables, std::move(drawable));
}

int make_screen_drawable(Kit& kit, int width, int height) {
  if (!valid_image_size(width, height)) return kNoHandle;
  Drawable drawable;
  drawable.image.width = width;
  drawable.image.height = height;
  drawable.image.has_alpha = false;
  drawable.image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                               0xFF000000u);
  drawable.opaque = true;
  drawable.version = ++kit.frames.versions;
  return store_drawable(kit.drawables, std::move(drawable));
}

int make_rule_drawable(Kit& kit, const Image& indexed_mask) {
  if (!usable_source(indexed_mask)) return kNoHandle;
  Drawable drawable = rule_drawable(indexed_mask);
  drawable.version = ++kit.frames.versions;
  return store_drawable(kit.drawables, std::move(drawable));
}

void update_drawable(Kit& kit, int drawable_handle, const Image& image) {
  Drawable* drawable = find_drawable(kit, drawable_handle);
  if (drawable == nullptr || !usable_source(image)) return;
  drawable_touched(kit, *drawable, drawable_handle);
  std::uint64_t version = drawable->version;
  if (drawable->is_rule)
    *drawable = rule_drawable(image);
  else
    copy_into_drawable(image, *drawable);
  drawable->version = version;
}

void delete_drawable(Kit& kit, int drawable_handle) {
  Drawable* drawable = find_drawable(kit, drawable_handle);
  if (drawable == nullptr) return;
  drawable_touched(kit, *drawable, drawable_handle);
  auto slot = static_cast<std::size_t>(drawable_handle);
  kit.drawables.slots[slot] = Drawable{};
  kit.drawables.used[slot] = false;
  if (kit.draw.target == drawable_handle) kit.draw.target = kBackBuffer;
}

void delete_all_drawables(Kit& kit) {
  forget_shown_frame(kit);
  kit.drawables.slots.clear();
  kit.drawables.used.clear();
  kit.draw.target = kBackBuffer;
  if (kit.on_restore) kit.on_restore();
}

Drawable* find_drawable(Kit& kit, int drawable_handle) {
  if (drawable_handle < 0 ||
      static_cast<std::size_t>(drawable_handle) >= kit.drawables.used.size()) {
    return nullptr;
  }
  auto slot = static_cast<std::size_t>(drawable_handle);
  return kit.drawables.used[slot] ? &kit.drawables.slots[slot] : nullptr;
}

bool drawable_size(Kit& kit, int drawable_handle, int& width, int& height) {
  Drawable* drawable = find_drawable(kit, drawable_handle);
  if (drawable == nullptr) return false;
  width = drawable->image.width;
  height = drawable->image.height;
  return true;
}

// ---------------------------------------------------------------------------
// Draw state.

void set_draw_target(Kit& kit, int drawable_or_back_buffer) {
  if (drawable_or_back_buffer == kBackBuffer) {
    kit.draw.target = kBackBuffer;
    return;
  }
  Drawable* drawable = find_drawable(kit, drawable_or_back_buffer);
  // A rule image has no pixels to draw into; an unknown handle keeps the target.
  if (drawable != nullptr && !drawable->is_rule) kit.draw.target = drawable_or_back_buffer;
}

void set_blend(Kit& kit, Blend blend, int opacity) {
  kit.draw.blend = blend;
  kit.draw.opacity = std::clamp(opacity, 0, 255);
}

void clear_target(Kit& kit) {
  if (keep_draw(kit, {.kind = DrawCall::Kind::Clear})) return;
  Target target = current_target(kit);
  if (target.image == nullptr) return;
  fill_image(*target.image, 0xFF000000u);
  if (kit.draw.target != kBackBuffer) {
    if (Drawable* drawable = find_drawable(kit, kit.draw.target)) drawable->opaque = true;
  }
}

// ---------------------------------------------------------------------------
// Draws.

void draw_image(Kit& kit, int x, int y, int drawable_handle, bool use_alpha) {
  if (keep_draw(kit, {.kind = DrawCall::Kind::Image, .use_alpha = use_alpha, .drawable = drawable_handle, .v = {x, y}}))
    return;
  Drawable* drawable = find_drawable(kit, drawable_handle);
  if (drawable == nullptr) return;
  draw_span(kit, {x, y, 0, 0, drawable->image.width, drawable->image.height}, drawable_handle,
            use_alpha);
}

void draw_image_part(Kit& kit, int x, int y, int src_x, int src_y, int width, int height,
                     int drawable_handle, bool use_alpha) {
  if (width <= 0 || height <= 0) return;
  if (keep_draw(kit, {.kind = DrawCall::Kind::Part, .use_alpha = use_alpha, .drawable = drawable_handle,
                      .v = {x, y, src_x, src_y, width, height}}))
    return;
  draw_span(kit, {x, y, src_x, src_y, width, height}, drawable_handle, use_alpha);
}

// Nearest neighbour with centre sampling: target column i of a span of
// `count` columns reads source column ((2i + 1) * source_size) / (2 * count);
// a reversed rectangle (x2 < x1 or y2 < y1) mirrors the picture.
void draw_stretched(Kit& kit, int x1, int y1, int x2, int y2, int drawable_handle,
                    bool use_alpha) {
  if (keep_draw(kit, {.kind = DrawCall::Kind::Stretched, .use_alpha = use_alpha, .drawable = drawable_handle,
                      .v = {x1, y1, x2, y2}}))
    return;
  Target target = current_target(kit);
  Drawable* drawable = find_drawable(kit, drawable_handle);
  if (!target_ok(target.image) || !drawable_pixels_ok(drawable) || x1 == x2 || y1 == y2) return;
  if (target.image == &drawable->image) return;  // stretching an image into itself is refused
  const Image& source = drawable->image;
  bool mirror_x = x2 < x1, mirror_y = y2 < y1;
  long long left = std::min(x1, x2), top = std::min(y1, y2);
  long long width = std::llabs(static_cast<long long>(x2) - x1);
  long long height = std::llabs(static_cast<long long>(y2) - y1);
  long long clip_left = std::max(0LL, left), clip_top = std::max(0LL, top);
  long long clip_right = std::min<long long>(target.image->width, left + width);
  long long clip_bottom = std::min<long long>(target.image->height, top + height);
  if (clip_left >= clip_right || clip_top >= clip_bottom) return;

  auto source_index = [](long long i, long long count, int size, bool mirror) {
    long long s = ((2 * i + 1) * size) / (2 * count);
    return static_cast<int>(mirror ? size - 1 - s : s);
  };
  std::vector<int> columns(static_cast<std::size_t>(clip_right - clip_left));
  for (long long x = clip_left; x < clip_right; ++x) {
    columns[static_cast<std::size_t>(x - clip_left)] =
        source_index(x - left, width, source.width, mirror_x);
  }
  bool per_pixel_alpha = use_alpha && source.has_alpha && !drawable->opaque;
  std::uint32_t weight = draw_weight(kit);
  if (weight == 0) return;
  std::vector<std::uint32_t> row(columns.size());
  for (long long y = clip_top; y < clip_bottom; ++y) {
    int sy = source_index(y - top, height, source.height, mirror_y);
    const std::uint32_t* src = source.pixels.data() + static_cast<std::size_t>(sy) * source.width;
    for (std::size_t i = 0; i < columns.size(); ++i) row[i] = src[columns[i]];
    std::uint32_t* dst = target.image->pixels.data() +
                         static_cast<std::size_t>(y) * target.image->width + clip_left;
    blend_row(dst, row.data(), static_cast<int>(row.size()), weight, per_pixel_alpha,
              target.opaque && drawable->opaque);
  }
}

// Rule wipe. For rule level r, threshold t (0-255) and edge e (1-255) the
// picture's weight is
//   w = clamp((255 * (r + e) - t * (255 + e)) / e, 0, 255)
// i.e. a ramp e levels wide that slides from below level 0 (t = 0: all of the
// picture shows) to above level 255 (t = 255: none of it shows). A level above
// t by at least e/2 shows fully, one below t by e/2 is gone, and r = t weighs
// 255 - t. With e = 1 the edge is hard: r > t shows, r < t is gone. The weight
// is then scaled by the opacity (Blend::Alpha) and the picture's own alpha.
void draw_through_rule(Kit& kit, int x, int y, int drawable_handle, int rule, int threshold,
                       int edge) {
  Target target = current_target(kit);
  Drawable* picture = find_drawable(kit, drawable_handle);
  Drawable* levels = find_drawable(kit, rule);
  if (!target_ok(target.image) || !drawable_pixels_ok(picture) || levels == nullptr ||
      !levels->is_rule || levels->image.index.size() != pixel_count(levels->image)) {
    return;
  }
  int t = std::clamp(threshold, 0, 255);
  int e = std::clamp(edge, 1, 255);
  std::uint32_t weight = draw_weight(kit);
  std::uint32_t level_weight[256];
  for (int r = 0; r < 256; ++r) {
    int w = std::clamp((255 * (r + e) - t * (255 + e)) / e, 0, 255);
    level_weight[r] = weight == 255 ? static_cast<std::uint32_t>(w)
                                    : scale_alpha(weight, static_cast<std::uint32_t>(w));
  }
  const Image& source = picture->image;
  const Image& rule_image = levels->image;
  Span s{x, y, 0, 0, std::min(source.width, rule_image.width),
         std::min(source.height, rule_image.height)};
  if (!clip_span(s, s.width, s.height, target.image->width, target.image->height)) return;
  if (target.image == &source) return;
  bool per_pixel_alpha = source.has_alpha && !picture->opaque;
  std::vector<std::uint16_t> weights(static_cast<std::size_t>(s.width));
  for (int row = 0; row < s.height; ++row) {
    const std::uint32_t* src =
        source.pixels.data() + static_cast<std::size_t>(s.src_y + row) * source.width + s.src_x;
    const std::uint8_t* lvl = rule_image.index.data() +
                              static_cast<std::size_t>(s.src_y + row) * rule_image.width + s.src_x;
    std::uint32_t* dst = target.image->pixels.data() +
                         static_cast<std::size_t>(s.y + row) * target.image->width + s.x;
    for (int i = 0; i < s.width; ++i) {
      std::uint32_t a = level_weight[lvl[i]];
      if (per_pixel_alpha) a = scale_alpha(a, src[i] >> 24);
      weights[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(a);
    }
    blend_row_weights(dst, src, weights.data(), s.width);
  }
}

void copy_target_rect(Kit& kit, int x1, int y1, int x2, int y2, int drawable_handle) {
  Target target = current_target(kit);
  Drawable* drawable = find_drawable(kit, drawable_handle);
  if (!target_ok(target.image) || !drawable_pixels_ok(drawable)) return;
  drawable_touched(kit, *drawable, drawable_handle);
  Image& into = drawable->image;
  // The rectangle is read from the target; what lies outside it is left as it was.
  Span s{0, 0, x1, y1, x2 - x1, y2 - y1};
  if (!clip_span(s, target.image->width, target.image->height, into.width, into.height)) return;
  for (int row = 0; row < s.height; ++row) {
    const std::uint32_t* src = target.image->pixels.data() +
                               static_cast<std::size_t>(s.src_y + row) * target.image->width +
                               s.src_x;
    std::uint32_t* dst = into.pixels.data() + static_cast<std::size_t>(s.y + row) * into.width + s.x;
    std::memmove(dst, src, static_cast<std::size_t>(s.width) * sizeof(std::uint32_t));
  }
  drawable->opaque = !into.has_alpha || all_alpha_opaque(into.pixels);
}

void fill_rect(Kit& kit, int x1, int y1, int x2, int y2, std::uint32_t rgb) {
  if (keep_draw(kit, {.kind = DrawCall::Kind::Fill, .v = {x1, y1, x2, y2, static_cast<int>(rgb)}})) return;
  Target target = current_target(kit);
  if (!target_ok(target.image)) return;
  int left = std::max(x1, 0), top = std::max(y1, 0);
  int right = std::min(x2, target.image->width), bottom = std::min(y2, target.image->height);
  if (left >= right || top >= bottom) return;
  std::uint32_t weight = draw_weight(kit);
  if (weight == 0) return;
  std::vector<std::uint32_t> colour(static_cast<std::size_t>(right - left), 0xFF000000u | rgb);
  for (int y = top; y < bottom; ++y) {
    std::uint32_t* dst =
        target.image->pixels.data() + static_cast<std::size_t>(y) * target.image->width + left;
    if (weight == 255) {
      copy_row(dst, colour.data(), right - left, false);
    } else {
      blend_row_uniform(dst, colour.data(), right - left, weight);
    }
  }
}

// ---------------------------------------------------------------------------
// Internal helpers shared with the text drawer and the menu bar.

void blend_coverage(Image& target, int x, int y, const std::uint8_t* coverage, int width,
                    int height, int pitch, std::uint32_t rgb, std::uint32_t weight) {
  if (!target_ok(&target) || width <= 0 || height <= 0 || weight == 0) return;
  Span s{x, y, 0, 0, width, height};
  if (!clip_span(s, width, height, target.width, target.height)) return;
  std::uint32_t colour = rgb & 0x00FFFFFFu;
  for (int row = 0; row < s.height; ++row) {
    const std::uint8_t* cov = coverage + static_cast<std::size_t>(s.src_y + row) * pitch + s.src_x;
    std::uint32_t* dst = target.pixels.data() + static_cast<std::size_t>(s.y + row) * target.width + s.x;
    for (int i = 0; i < s.width; ++i) {
      if (cov[i] == 0) continue;
      std::uint32_t a = weight == 255 ? cov[i] : scale_alpha(weight, cov[i]);
      dst[i] = a == 255 ? colour | (dst[i] & 0xFF000000u) : blend_pixel(colour, dst[i], a);
    }
  }
}

void fill_image_rect(Image& target, int x1, int y1, int x2, int y2, std::uint32_t rgb) {
  if (!target_ok(&target)) return;
  int left = std::max(x1, 0), top = std::max(y1, 0);
  int right = std::min(x2, target.width), bottom = std::min(y2, target.height);
  for (int y = top; y < bottom; ++y) {
    std::uint32_t* dst = target.pixels.data() + static_cast<std::size_t>(y) * target.width;
    for (int x = left; x < right; ++x) dst[x] = (rgb & 0x00FFFFFFu) | (dst[x] & 0xFF000000u);
  }
}

Image* draw_target_image(Kit& kit) {
  Target target = current_target(kit);
  return target_ok(target.image) ? target.image : nullptr;
}

std::uint32_t draw_strength(const Kit& kit) { return draw_weight(kit); }

}  // namespace quor::kit
