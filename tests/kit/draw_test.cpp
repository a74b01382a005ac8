// The software raster against hand-computed pixels.
#include <gtest/gtest.h>

#include <vector>

#include "kit/kit.h"

namespace quor::kit {
namespace {

// Draws tiny pictures through the raster calls and compares the resulting pixels, written as
// 0xAARRGGBB, with values worked out by hand. A test makes drawables from pictures, sets the blend
// mode and the target, draws, and reads the pixels back from the back buffer or from the drawable.
// The Kit holds the target and the blend state, so both stay in force until they are set again,
// and the order of those calls matters. Many source pixels carry their own index as colour, which
// makes a result name the source pixel it came from.
Image picture(int width, int height, std::vector<std::uint32_t> pixels, bool has_alpha = true) {
  Image image;
  image.width = width;
  image.height = height;
  image.has_alpha = has_alpha;
  image.pixels = std::move(pixels);
  return image;
}

// Pixels are stored row by row without padding; x and y must lie inside the image.
std::uint32_t at(const Image& image, int x, int y) {
  return image.pixels[static_cast<std::size_t>(y) * image.width + x];
}

// A kit whose back buffer is width x height opaque black.
struct Surface : ::testing::Test {
  Kit kit;
  // Call this before the first draw to the screen. Every test gets a new fixture object, so no
  // target or blend state leaks from one to the next.
  void use(int width, int height) { ASSERT_EQ(set_graphics_mode(kit, width, height), 0); }
  // A reference to the live buffer, so it shows later draws without being fetched again.
  const Image& screen() { return kit.back_buffer; }
};

constexpr std::uint32_t kBlack = 0xFF000000;

TEST_F(Surface, OpaqueCopyLandsExactlyAndLeavesTheRest) {
  use(6, 4);
  int d = make_drawable(kit, picture(2, 2, {0x00112233, 0x00445566, 0x00778899, 0x00AABBCC}, false));
  ASSERT_GE(d, 0);
  // The source alpha bytes are 00 and alpha is asked for, so if they were read despite has_alpha
  // being false, nothing would be drawn.
  draw_image(kit, 3, 1, d, true);
  EXPECT_EQ(at(screen(), 3, 1), 0xFF112233u);  // no alpha channel: drawn opaque, target alpha kept
  EXPECT_EQ(at(screen(), 4, 1), 0xFF445566u);
  EXPECT_EQ(at(screen(), 3, 2), 0xFF778899u);
  EXPECT_EQ(at(screen(), 4, 2), 0xFFAABBCCu);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      if ((x == 3 || x == 4) && (y == 1 || y == 2)) continue;
      EXPECT_EQ(at(screen(), x, y), kBlack) << x << "," << y;
    }
  }
}

TEST_F(Surface, OpacityAndSourceAlphaBlend) {
  use(4, 1);
  fill_rect(kit, 0, 0, 4, 1, 0x641010);  // dst channels 100, 16, 16
  int d = make_drawable(kit, picture(4, 1, {0xFFC84040, 0x00C84040, 0x80C84040, 0xFFC84040}));
  set_blend(kit, Blend::Alpha, 128);
  draw_image_part(kit, 0, 0, 0, 0, 1, 1, d, true);  // opacity 128 on an opaque pixel
  // (200*128 + 100*127 + 127) / 255 = 150; (64*128 + 16*127 + 127) / 255 = 40
  EXPECT_EQ(at(screen(), 0, 0), 0xFF962828u);
  set_blend(kit, Blend::None, 0);  // opacity ignored
  draw_image_part(kit, 1, 0, 1, 0, 1, 1, d, true);   // alpha 0: unchanged
  // Source alpha 128 at full strength weighs the same as opacity 128 on an opaque pixel, hence the
  // same 0x962828 as at x 0.
  draw_image_part(kit, 2, 0, 2, 0, 1, 1, d, true);   // alpha 128 at full strength
  draw_image_part(kit, 3, 0, 3, 0, 1, 1, d, false);  // alpha ignored: exact copy
  EXPECT_EQ(at(screen(), 1, 0), 0xFF641010u);
  EXPECT_EQ(at(screen(), 2, 0), 0xFF962828u);
  EXPECT_EQ(at(screen(), 3, 0), 0xFFC84040u);
  draw_image_part(kit, 1, 0, 1, 0, 1, 1, d, false);  // without alpha even alpha 0 copies
  EXPECT_EQ(at(screen(), 1, 0), 0xFFC84040u);
}

// The blend formula holds for every opacity and source alpha, on rows long
// enough for the four-pixel path and its tail.
TEST_F(Surface, BlendFormulaForEveryOpacityAndAlpha) {
  // Blocks of four: all transparent, all opaque, mixed; then a mixed tail.
  constexpr int n = 15;
  const std::uint32_t alphas[n] = {0, 0, 0, 0, 255, 255, 255, 255, 1, 128, 254, 77, 3, 200, 0};
  use(n, 1);
  std::vector<std::uint32_t> src(n), dst(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    // The factors keep every channel within a byte up to i = 14 (red ends at 226, green at 17,
    // blue at 98), so none spills into its neighbour.
    src[i] = alphas[i] << 24 | (0x10u + 15 * i) << 16 | (0xFFu - 17 * i) << 8 | (7 * i);
    dst[i] = 0xFF000000u | (250 - 16 * i) << 16 | (13 * i) << 8 | (0x80 + 8 * i);
  }
  int source = make_drawable(kit, picture(n, 1, src));
  int background = make_drawable(kit, picture(n, 1, dst));
  auto expect_row = [&](int opacity, bool use_alpha) {
    for (int x = 0; x < n; ++x) {
      std::uint32_t s = src[static_cast<std::size_t>(x)], d = dst[static_cast<std::size_t>(x)];
      std::uint32_t a = static_cast<std::uint32_t>(opacity);
      // Opacity and source alpha are first rounded into one weight, and only then are the channels
      // mixed. For 128 and 128 the weight is (16384 + 127) / 255 = 64. Joining the two roundings
      // would give other values for some inputs.
      if (use_alpha) a = (a * (s >> 24) + 127) / 255;
      std::uint32_t expected = 0xFF000000;
      for (int shift : {0, 8, 16}) {
        std::uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        expected |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
      }
      ASSERT_EQ(at(screen(), x, 0), expected) << "opacity " << opacity << " alpha " << use_alpha << " x " << x;
    }
  };
  for (int opacity = 0; opacity <= 255; ++opacity) {
    for (bool use_alpha : {false, true}) {
      // The background is copied back without blending before each case, otherwise the results
      // would build up from one opacity to the next.
      set_blend(kit, Blend::None, 255);
      draw_image(kit, 0, 0, background, false);
      set_blend(kit, Blend::Alpha, opacity);
      draw_image(kit, 0, 0, source, use_alpha);
      expect_row(opacity, use_alpha);
    }
  }
}

TEST_F(Surface, DrawIntoAnImageKeepsItsAlpha) {
  use(2, 1);
  // Alpha 0x40 differs from that of the source and of the fill, so the check tells a kept target
  // alpha from one that was overwritten or blended.
  int target = make_drawable(kit, picture(2, 1, {0x40000000, 0x40000000}));
  int src = make_drawable(kit, picture(2, 1, {0xFF123456, 0xFF654321}));
  set_draw_target(kit, target);
  set_blend(kit, Blend::Alpha, 255);
  draw_image(kit, 0, 0, src, true);
  fill_rect(kit, 1, 0, 2, 1, 0xFFFFFF);
  const Image& pixels = find_drawable(kit, target)->image;
  EXPECT_EQ(at(pixels, 0, 0), 0x40123456u);
  EXPECT_EQ(at(pixels, 1, 0), 0x40FFFFFFu);
  // The back buffer is still black, which shows that both draws went to the image alone.
  set_draw_target(kit, kBackBuffer);
  EXPECT_EQ(at(screen(), 0, 0), kBlack);
}

TEST_F(Surface, DrawsAreClippedOnEverySide) {
  use(3, 2);
  int row = make_drawable(kit, picture(4, 1, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004}));
  // Clipping on the left must skip source columns too: x = -2 drops the first two pixels, and the
  // third lands at 0.
  draw_image(kit, -2, 0, row, false);  // only the last two land, at 0 and 1
  EXPECT_EQ(at(screen(), 0, 0), 0xFF000003u);
  EXPECT_EQ(at(screen(), 1, 0), 0xFF000004u);
  EXPECT_EQ(at(screen(), 2, 0), kBlack);
  draw_image(kit, 2, 1, row, false);  // past the right edge: one pixel
  EXPECT_EQ(at(screen(), 2, 1), 0xFF000001u);
  EXPECT_EQ(at(screen(), 1, 1), kBlack);
  draw_image(kit, 0, -1, row, false);  // above the top: nothing
  draw_image(kit, 0, 2, row, false);   // below the bottom: nothing
  draw_image(kit, -100000, 0, row, false);
  EXPECT_EQ(at(screen(), 0, 1), kBlack);
}

TEST_F(Surface, DrawPartTakesTheRectangleAndClipsItToTheSource) {
  use(4, 4);
  std::vector<std::uint32_t> grid;
  // The pixel at (x, y) holds y * 4 + x, so the 9 expected below is source (1, 2).
  for (std::uint32_t i = 0; i < 16; ++i) grid.push_back(0xFF000000 | i);
  int d = make_drawable(kit, picture(4, 4, grid));
  draw_image_part(kit, 0, 0, 1, 2, 2, 2, d, true);  // source (1,2)-(3,4)
  EXPECT_EQ(at(screen(), 0, 0), 0xFF000009u);
  EXPECT_EQ(at(screen(), 1, 0), 0xFF00000Au);
  EXPECT_EQ(at(screen(), 0, 1), 0xFF00000Du);
  EXPECT_EQ(at(screen(), 1, 1), 0xFF00000Eu);
  EXPECT_EQ(at(screen(), 2, 0), kBlack);
  draw_image_part(kit, 2, 2, 3, 3, 5, 5, d, true);  // runs past the source: one pixel
  EXPECT_EQ(at(screen(), 2, 2), 0xFF00000Fu);
  EXPECT_EQ(at(screen(), 3, 3), kBlack);
  // Source column -1 has no pixel, and column 0 belongs at x = 4, off the screen. Clipping must
  // not slide column 0 over to x = 3.
  draw_image_part(kit, 3, 0, -1, 0, 2, 1, d, true);  // starts left of the source
  EXPECT_EQ(at(screen(), 3, 0), kBlack);
  EXPECT_EQ(at(screen(), 0, 3), kBlack);
}

TEST_F(Surface, StretchSamplesNearestPixelCentres) {
  use(4, 3);
  constexpr std::uint32_t A = 0xFF0000AA, B = 0xFF0000BB, C = 0xFF0000CC, D = 0xFF0000DD;
  int two = make_drawable(kit, picture(2, 1, {A, B}));
  int four = make_drawable(kit, picture(4, 1, {A, B, C, D}));
  struct Case {
    int x1, x2, drawable;
    std::vector<std::uint32_t> row;
  };
  // Target column x of a w wide rectangle reads source column floor((x + 0.5) * source width / w).
  // Halving four columns reads 1 and 3, thus B and D.
  const Case cases[] = {
      {0, 4, two, {A, A, B, B}},           // doubled
      {0, 3, two, {A, B, B, kBlack}},      // 3 columns: centres read 0, 1, 1
      {4, 0, two, {B, B, A, A}},           // reversed rectangle mirrors
      {0, 2, four, {B, D, kBlack, kBlack}},  // halved
      {-2, 2, four, {C, D, kBlack, kBlack}}, // clipped at the left edge
  };
  for (const Case& c : cases) {
    // Some cases leave columns uncovered, and these must read as black rather than as the previous
    // case.
    clear_target(kit);
    draw_stretched(kit, c.x1, 0, c.x2, 3, c.drawable, false);
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(at(screen(), x, 0), c.row[static_cast<std::size_t>(x)]) << c.x1 << ".." << c.x2 << " x " << x;
      // The source has a single row, so the last of the three target rows must repeat it.
      EXPECT_EQ(at(screen(), x, 2), c.row[static_cast<std::size_t>(x)]);
    }
  }
}

TEST_F(Surface, RuleThresholdWithHardAndSoftEdges) {
  const std::uint8_t levels[] = {0, 64, 112, 128, 160, 200, 255};
  constexpr int n = 7;
  use(n, 1);
  Image mask;
  mask.width = n;
  mask.height = 1;
  mask.indexed = true;
  // The index bytes themselves are the rule's levels; no palette is set.
  mask.index.assign(levels, levels + n);
  int rule = make_rule_drawable(kit, mask);
  // Full red over black makes the red channel equal to the weight, so the table can list weights
  // directly.
  int red = make_drawable(kit, picture(n, 1, std::vector<std::uint32_t>(n, 0xFFFF0000)));
  struct Case {
    int threshold, edge;
    std::uint8_t red[n];
  };
  // weight = clamp((255 * (r + e) - t * (255 + e)) / e, 0, 255); red = weight on black.
  const Case cases[] = {
      {128, 1, {0, 0, 0, 127, 255, 255, 255}},
      {128, 64, {0, 0, 63, 127, 254, 255, 255}},
      {0, 64, {255, 255, 255, 255, 255, 255, 255}},  // nothing has vanished yet
      {0, 1, {255, 255, 255, 255, 255, 255, 255}},
      {255, 1, {0, 0, 0, 0, 0, 0, 0}},  // all gone
      {255, 64, {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    clear_target(kit);
    draw_through_rule(kit, 0, 0, red, rule, c.threshold, c.edge);
    for (int x = 0; x < n; ++x) {
      EXPECT_EQ(at(screen(), x, 0), 0xFF000000u | static_cast<std::uint32_t>(c.red[x]) << 16)
          << "t " << c.threshold << " e " << c.edge << " level " << int(levels[x]);
    }
  }
}

TEST_F(Surface, CopyTargetRectangleIntoAnImage) {
  use(6, 4);
  std::vector<std::uint32_t> grid;
  for (std::uint32_t i = 0; i < 24; ++i) grid.push_back(0xFF000000 | i);
  int pattern = make_drawable(kit, picture(6, 4, grid));
  draw_image(kit, 0, 0, pattern, false);
  int snapshot = make_screen_drawable(kit, 4, 4);
  // The right and bottom edges are exclusive. Values are y * 6 + x, so the corner (2, 1) is 8 and
  // the last copied pixel, (4, 2), is 16.
  copy_target_rect(kit, 2, 1, 5, 3, snapshot);  // 3 x 2 at (2,1)
  const Image& copy = find_drawable(kit, snapshot)->image;
  EXPECT_EQ(at(copy, 0, 0), 0xFF000008u);
  EXPECT_EQ(at(copy, 2, 0), 0xFF00000Au);
  EXPECT_EQ(at(copy, 0, 1), 0xFF00000Eu);
  EXPECT_EQ(at(copy, 2, 1), 0xFF000010u);
  EXPECT_EQ(at(copy, 3, 0), kBlack);  // outside the rectangle: still blank
  EXPECT_EQ(at(copy, 0, 2), kBlack);
  // Clipped to the target this is 2 x 2, from 16 to 23. The rest of the snapshot keeps the first
  // copy.
  copy_target_rect(kit, 4, 2, 9, 9, snapshot);  // runs past the target: the part inside
  EXPECT_EQ(at(copy, 0, 0), 0xFF000010u);
  EXPECT_EQ(at(copy, 1, 1), 0xFF000017u);
  EXPECT_EQ(at(copy, 2, 0), 0xFF00000Au);  // columns past the target are kept
}

TEST_F(Surface, FillRectangleIsExclusiveAndBlended) {
  use(4, 3);
  fill_rect(kit, 1, 1, 3, 2, 0xFF00FF00);  // the alpha byte of the colour is ignored
  EXPECT_EQ(at(screen(), 1, 1), 0xFF00FF00u);
  EXPECT_EQ(at(screen(), 2, 1), 0xFF00FF00u);
  EXPECT_EQ(at(screen(), 3, 1), kBlack);
  EXPECT_EQ(at(screen(), 1, 2), kBlack);
  EXPECT_EQ(at(screen(), 1, 0), kBlack);
  set_blend(kit, Blend::Alpha, 64);
  // Negative corners are clipped, so this covers (0, 0) to (1, 1) and overlaps the green pixel.
  fill_rect(kit, -5, -5, 2, 2, 0xFFFFFF);  // (255*64 + 127) / 255 = 64 on black
  EXPECT_EQ(at(screen(), 0, 0), 0xFF404040u);
  EXPECT_EQ(at(screen(), 1, 1), 0xFF40FF40u);  // 0 -> 64, 255 stays 255
  // A reversed rectangle fills nothing, whereas a reversed stretch mirrors. Swapping the corners
  // would reach (2, 2).
  fill_rect(kit, 3, 3, 1, 1, 0xFFFFFF);  // empty
  EXPECT_EQ(at(screen(), 2, 2), kBlack);
}

TEST_F(Surface, IndexedPictureGoesThroughItsPalette) {
  use(2, 1);
  Image mask;
  mask.width = 2;
  mask.height = 1;
  mask.indexed = true;
  mask.has_alpha = false;
  mask.index = {3, 7};
  // The palette entry has alpha 00, but the picture has no alpha channel, so it must come out
  // opaque.
  mask.palette[3] = 0x00ABCDEF;
  mask.palette[7] = 0xFF010203;
  int d = make_drawable(kit, mask);
  draw_image(kit, 0, 0, d, true);
  EXPECT_EQ(at(screen(), 0, 0), 0xFFABCDEFu);
  EXPECT_EQ(at(screen(), 1, 0), 0xFF010203u);
}

}  // namespace
}  // namespace quor::kit

namespace quor::kit {
namespace {

// Copying rows from the top down in place would read row 1 after it was overwritten and give 1, 1,
// 1. The expected 1, 1, 2 needs the source as it was before the draw; the old last row falls off
// the end.
TEST(SelfDraw, AnImageDrawnIntoItselfReadsItsOldPixels) {
  Kit kit;
  Image column;
  column.width = 1;
  column.height = 3;
  column.pixels = {0xFF000001, 0xFF000002, 0xFF000003};
  int d = make_drawable(kit, column);
  set_draw_target(kit, d);
  draw_image(kit, 0, 1, d, false);  // shifts down by one
  const Image& result = find_drawable(kit, d)->image;
  EXPECT_EQ(result.pixels, (std::vector<std::uint32_t>{0xFF000001, 0xFF000001, 0xFF000002}));
}

}  // namespace
}  // namespace quor::kit
