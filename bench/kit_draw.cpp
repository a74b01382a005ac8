// The kit's software raster on a 1280x720 back buffer, each case beside a
// memcpy of the same bytes (the floor any full-screen draw costs).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "kit/kit.h"

namespace {

// Each benchmark builds its canvas before the timed loop, so mode setup and drawable creation stay
// out of the numbers. The loop then repeats one full-screen call on the same kit, changing only
// the draw path, the blend state set beforehand and the drawable used. Nothing is cleared between
// iterations, so blending cases draw over their own earlier output.
constexpr int kWidth = 1280, kHeight = 720;

// Channels wrap every 256 pixels, so neighbouring pixels differ and alpha takes every level. With
// alpha, x=300, y=200 gives alpha 500 & 0xFF = 244, red 44, green 200, blue 228: 0xF42CC8E4.
quor::kit::Image gradient_picture(bool with_alpha) {
  quor::kit::Image image;
  image.width = kWidth;
  image.height = kHeight;
  image.pixels.resize(static_cast<std::size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      std::uint32_t alpha = with_alpha ? static_cast<std::uint32_t>((x + y) & 0xFF) : 0xFF;
      image.pixels[static_cast<std::size_t>(y) * kWidth + x] =
          (alpha << 24) | static_cast<std::uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x ^ y) & 0xFF));
    }
  return image;
}

struct Canvas {
  Canvas() {
    quor::kit::set_graphics_mode(kit, kWidth, kHeight);
    opaque = quor::kit::make_drawable(kit, gradient_picture(false));
    translucent = quor::kit::make_drawable(kit, gradient_picture(true));
    quor::kit::Image mask;
    mask.width = kWidth;
    mask.height = kHeight;
    mask.indexed = true;
    mask.index.resize(static_cast<std::size_t>(kWidth) * kHeight);
    // The cast keeps the low byte, so i=37 stores 259 - 256 = 3. As 7 is odd, each run of 256
    // pixels holds every level once.
    for (std::size_t i = 0; i < mask.index.size(); ++i) mask.index[i] = static_cast<std::uint8_t>(i * 7);
    rule = quor::kit::make_rule_drawable(kit, mask);
  }
  quor::kit::Kit kit;
  int opaque = -1, translucent = -1, rule = -1;
};

void BM_MemcpyBaseline(benchmark::State& state) {
  std::vector<std::uint32_t> from(static_cast<std::size_t>(kWidth) * kHeight, 0x12345678),
      to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * 4);
    // Makes the copied buffer count as used, so the compiler cannot drop the memcpy.
    benchmark::DoNotOptimize(to.data());
  }
}

void BM_OpaqueCopy(benchmark::State& state) {
  Canvas c;
  for (auto _ : state) quor::kit::draw_image(c.kit, 0, 0, c.opaque, false);
}

void BM_AlphaBlend(benchmark::State& state) {
  Canvas c;
  quor::kit::set_blend(c.kit, quor::kit::Blend::Alpha, 255);
  for (auto _ : state) quor::kit::draw_image(c.kit, 0, 0, c.translucent, true);
}

void BM_OpacityBlend(benchmark::State& state) {
  Canvas c;
  // Opacity 128 makes even the fully opaque picture need mixing, unlike BM_OpaqueCopy.
  quor::kit::set_blend(c.kit, quor::kit::Blend::Alpha, 128);
  for (auto _ : state) quor::kit::draw_image(c.kit, 0, 0, c.opaque, false);
}

void BM_RuleWipe(benchmark::State& state) {
  Canvas c;
  for (auto _ : state) quor::kit::draw_through_rule(c.kit, 0, 0, c.opaque, c.rule, 100, 64);
}

void BM_FillRect(benchmark::State& state) {
  Canvas c;
  quor::kit::set_blend(c.kit, quor::kit::Blend::Alpha, 100);
  for (auto _ : state) quor::kit::fill_rect(c.kit, 0, 0, kWidth, kHeight, 0x336699);
}

BENCHMARK(BM_MemcpyBaseline);
BENCHMARK(BM_OpaqueCopy);
BENCHMARK(BM_AlphaBlend);
BENCHMARK(BM_OpacityBlend);
BENCHMARK(BM_RuleWipe);
BENCHMARK(BM_FillRect);

}  // namespace
