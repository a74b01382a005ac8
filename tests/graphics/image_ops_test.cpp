#include <gtest/gtest.h>

#include "graphics/image_ops.h"

namespace quor {
namespace {

kit::Image solid(int width, int height, std::uint32_t argb) {
  kit::Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<std::size_t>(width) * height, argb);
  return image;
}

std::uint32_t at(const kit::Image& image, int x, int y) {
  return image.pixels[static_cast<std::size_t>(y) * image.width + x];
}

TEST(BlendImage, ChannelsShiftBy8AndKeepTheDestinationAlpha) {
  struct Case {
    std::uint32_t source, destination, expected;
  } cases[] = {
      // a = 255: 255 * s >> 8, so white gives 254 and the destination is gone.
      {0xFFFFFFFF, 0x40102030, 0x40FEFEFE},
      {0xFF804020, 0x00FFFFFF, 0x007F3F1F},
      // a = 0 leaves the destination as it was (not 255 * d >> 8).
      {0x00FFFFFF, 0x80C8C8C8, 0x80C8C8C8},
      // a = 128: red (127 * 200 + 128 * 100) >> 8 = 149, green (127 * 10 + 128 * 250) >> 8 = 129,
      // blue (127 * 0 + 128 * 255) >> 8 = 127.
      {0x8064FAFF, 0x11C80A00, 0x1195817F},
  };
  for (const Case& c : cases) {
    kit::Image destination = solid(1, 1, c.destination);
    blend_image(destination, 0, 0, solid(1, 1, c.source));
    EXPECT_EQ(at(destination, 0, 0), c.expected) << std::hex << c.source << " over " << c.destination;
  }
}

TEST(BlendImage, NegativePositionSkipsSourceColumnsAndRowsAndClipsAtTheEdges) {
  kit::Image source = solid(20, 3, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 20; ++x) source.pixels[static_cast<std::size_t>(y) * 20 + x] = 0xFF000000u | (y << 8) | x;
  kit::Image destination = solid(8, 4, 0x7F000000);
  blend_image(destination, -10, -1, source);
  // Destination column 0 shows source column 10 (its 11th), row 0 source row 1; 255 * v >> 8 = v - 1 for v > 0.
  EXPECT_EQ(at(destination, 0, 0), 0x7F000009u);
  EXPECT_EQ(at(destination, 7, 1), 0x7F000110u);
  EXPECT_EQ(at(destination, 0, 2), 0x7F000000u);  // source rows ended: untouched
  kit::Image edge = solid(4, 4, 0xFF000000);
  blend_image(edge, 3, 3, solid(5, 5, 0xFF0000FF));
  EXPECT_EQ(at(edge, 3, 3), 0xFF0000FEu);
  EXPECT_EQ(at(edge, 2, 2), 0xFF000000u);
}

TEST(ImageRectangles, FillAndOutlineOrderAndClipTheirCorners) {
  kit::ImageTable images;
  int image = kit::create_image(images, 6, 5);
  fill_image_rect(images, image, 4, 9, -3, 1, 0x11223344);  // corners reversed and outside
  const kit::Image& filled = *kit::find_image(images, image);
  EXPECT_EQ(at(filled, 0, 1), 0x11223344u);
  EXPECT_EQ(at(filled, 3, 4), 0x11223344u);
  EXPECT_EQ(at(filled, 4, 1), 0u);  // x2 is exclusive
  EXPECT_EQ(at(filled, 0, 0), 0u);

  int frame = kit::create_image(images, 6, 5);
  outline_image_rect(images, frame, 5, 4, 1, 0, 0xFFFFFFFF);
  const kit::Image& outlined = *kit::find_image(images, frame);
  std::string rows;
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) rows += at(outlined, x, y) != 0 ? '#' : '.';
    rows += '/';
  }
  EXPECT_EQ(rows, ".####./.#..#./.#..#./.####./....../");
}

TEST(ImageRectangles, CopiesAreCutToBothImages) {
  kit::ImageTable images;
  int source = kit::adopt_image(images, solid(4, 4, 0xFF00FF00));
  int destination = kit::create_image(images, 5, 5);
  copy_image_rect(images, destination, 2, -1, -2, 0, 9, 9, source);  // partly outside both
  const kit::Image& d = *kit::find_image(images, destination);
  EXPECT_EQ(at(d, 4, 0), 0xFF00FF00u);  // source (0, 1) lands at (4, 0): each cut moved both corners
  EXPECT_EQ(at(d, 3, 0), 0u);           // source column -1 does not exist
  EXPECT_EQ(at(d, 4, 3), 0u);           // source rows end at 3 -> destination row 2
  EXPECT_EQ(at(d, 4, 2), 0xFF00FF00u);
  copy_image(images, destination, 0, 0, source);
  EXPECT_EQ(at(*kit::find_image(images, destination), 3, 3), 0xFF00FF00u);
  EXPECT_EQ(at(*kit::find_image(images, destination), 0, 4), 0u);
}

}  // namespace
}  // namespace quor
