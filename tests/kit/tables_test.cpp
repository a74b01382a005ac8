// Handle tables of memory images and drawables.
#include <gtest/gtest.h>

#include "kit/kit.h"

namespace quor::kit {
namespace {

// The order matters: the refused sizes run first on an empty table, so the handles checked
// afterwards also tell whether a refusal used up a slot.
TEST(ImageTable, RefusesBadSizesAndReusesFreedSlots) {
  ImageTable table;
  // A side past what a 16-bit size can state, or more pixels than the bound.
  const int bad[][2] = {{0, 5}, {5, 0}, {-1, 5}, {65536, 1}, {1, 65536}, {65535, 4097}, {4097, 65535}};
  // The last two pairs have sides that pass on their own; only their product, 65535 x 4097 =
  // 268,496,895 pixels, gets them refused.
  for (const auto& size : bad) {
    EXPECT_EQ(create_image(table, size[0], size[1]), kNoHandle) << size[0] << "x" << size[1];
    EXPECT_EQ(create_indexed_image(table, size[0], size[1]), kNoHandle);
  }
  int a = create_image(table, 3, 2);
  int b = create_indexed_image(table, 2, 2);
  // Still 0 and 1 after fourteen refused calls: a refusal leaves no empty slot behind.
  ASSERT_EQ(a, 0);
  ASSERT_EQ(b, 1);
  // One entry per pixel, in a different vector for each kind: 3 x 2 = 6 in pixels, 2 x 2 = 4 in
  // index.
  EXPECT_EQ(find_image(table, a)->pixels.size(), 6u);
  EXPECT_EQ(find_image(table, b)->index.size(), 4u);
  EXPECT_EQ(find_image(table, kNoHandle), nullptr);
  EXPECT_EQ(find_image(table, 7), nullptr);
  delete_image(table, a);
  EXPECT_EQ(find_image(table, a), nullptr);
  delete_image(table, a);  // twice is harmless
  delete_image(table, -1);
  EXPECT_EQ(create_image(table, 1, 1), a);  // the freed slot comes back
  // Slot 0 was just refilled and b still holds slot 1, so the table has to grow. Had the second
  // delete made slot 0 available twice, this would return 0 again.
  EXPECT_EQ(create_image(table, 1, 1), 2);
}

// Long strips and tall scrolling pictures: any side a 16-bit size can state
// is fine while the pixel count stays within the bound.
TEST(ImageTable, LongStripsAreImagesAndDrawables) {
  Kit kit;
  const int sizes[][2] = {{1, 32769}, {32769, 1}, {65535, 2}, {2, 65535}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
    int image = create_image(kit.images, size[0], size[1]);
    ASSERT_NE(image, kNoHandle);
    EXPECT_EQ(find_image(kit.images, image)->pixels.size(), static_cast<std::size_t>(size[0]) * size[1]);
    int indexed = create_indexed_image(kit.images, size[0], size[1]);
    EXPECT_NE(indexed, kNoHandle);
    int drawable = make_drawable(kit, image);
    int width = 0, height = 0;
    ASSERT_TRUE(drawable_size(kit, drawable, width, height));
    EXPECT_EQ(width, size[0]);
    EXPECT_EQ(height, size[1]);
    // A screen drawable has no memory image behind it, so its size is checked separately from the
    // image's.
    EXPECT_NE(make_screen_drawable(kit, size[0], size[1]), kNoHandle);
    delete_image(kit.images, image);
    delete_image(kit.images, indexed);
  }
}

TEST(ImageTable, AdoptTakesOnlyConsistentImages) {
  ImageTable table;
  EXPECT_EQ(adopt_image(table, Image{}), kNoHandle);
  Image short_pixels;
  short_pixels.width = 2;
  short_pixels.height = 2;
  // Three pixels where 2 x 2 needs four: the size alone is valid, the mismatch is what refuses it.
  short_pixels.pixels.resize(3);
  EXPECT_EQ(adopt_image(table, std::move(short_pixels)), kNoHandle);
  Image good;
  good.width = 2;
  good.height = 1;
  good.pixels = {1, 2};
  int handle = adopt_image(table, std::move(good));
  ASSERT_EQ(handle, 0);
  // Fills through the pointer into the table; reading pixel 1, the last one, then shows that the
  // stored image changed and to its end.
  fill_image(*find_image(table, handle), 0xFF123456);
  EXPECT_EQ(find_image(table, handle)->pixels[1], 0xFF123456u);
}

TEST(Drawables, HandlesAndTheDeviceLoss) {
  Kit kit;
  EXPECT_EQ(make_drawable(kit, kNoHandle), kNoHandle);
  int image = create_image(kit.images, 2, 2);
  int a = make_drawable(kit, image);
  int b = make_screen_drawable(kit, 4, 3);
  ASSERT_EQ(a, 0);
  ASSERT_EQ(b, 1);
  EXPECT_EQ(make_screen_drawable(kit, 0, 3), kNoHandle);
  int width = 0, height = 0;
  ASSERT_TRUE(drawable_size(kit, b, width, height));
  EXPECT_EQ(width, 4);
  EXPECT_EQ(height, 3);
  delete_drawable(kit, a);
  EXPECT_FALSE(drawable_size(kit, a, width, height));
  EXPECT_EQ(make_screen_drawable(kit, 1, 1), a);  // reused

  // Aims drawing at a drawable that is about to vanish, so the check for kBackBuffer below proves
  // the target was reset.
  set_draw_target(kit, b);
  int restored = 0;
  // Runs inside delete_all_drawables, before it returns; the counter shows it is called exactly
  // once.
  kit.on_restore = [&] {
    ++restored;
    EXPECT_EQ(find_drawable(kit, b), nullptr);  // the table is empty when the engine rebuilds
  };
  delete_all_drawables(kit);
  EXPECT_EQ(restored, 1);
  EXPECT_EQ(kit.draw.target, kBackBuffer);
  EXPECT_EQ(find_drawable(kit, a), nullptr);
  EXPECT_NE(find_image(kit.images, image), nullptr);  // memory images survive
  // Numbering starts over, so a handle kept from before the loss, such as a (also 0), would now
  // name a different drawable.
  EXPECT_EQ(make_screen_drawable(kit, 1, 1), 0);
}

TEST(Drawables, UpdateReplacesPixelsAndGraphicsModeKeepsThem) {
  Kit kit;
  Image one;
  one.width = one.height = 1;
  one.pixels = {0xFF111111};
  int d = make_drawable(kit, one);
  // Only the local picture changes here; the drawable gets the new colour through update_drawable.
  one.pixels = {0xFF222222};
  update_drawable(kit, d, one);
  ASSERT_EQ(set_graphics_mode(kit, 3, 2), 0);
  EXPECT_EQ(kit.back_buffer.width, 3);
  EXPECT_EQ(kit.back_buffer.pixels.size(), 6u);
  // Unlike delete_all_drawables, a mode change leaves drawables and their handles valid.
  EXPECT_EQ(find_drawable(kit, d)->image.pixels[0], 0xFF222222u);
  EXPECT_EQ(set_graphics_mode(kit, 0, 2), -1);
  EXPECT_EQ(set_graphics_mode(kit, 3, 2, 7), -1);
  // The refused 0 x 2 mode left the earlier width in place.
  EXPECT_EQ(kit.display.width, 3);
}

// An update reuses the drawable's pixels where it can; size, alpha and the
// opaque flag must all follow the new picture.
TEST(Drawables, UpdateTakesTheNewSizeAlphaAndOpacity) {
  Kit kit;
  Image opaque;
  opaque.width = 2;
  opaque.height = 1;
  opaque.pixels = {0xFF111111, 0xFF222222};
  const int d = make_drawable(kit, opaque);
  ASSERT_TRUE(find_drawable(kit, d)->opaque);
  Image wider;
  wider.width = 3;
  wider.height = 1;
  // One pixel more than before, so the storage must grow, and alphas of 0x80 and 0x00 must clear
  // the opaque flag.
  wider.pixels = {0x80333333, 0xFF444444, 0x00555555};
  update_drawable(kit, d, wider);
  // Fetched once and read again after the next update: updating changes the drawable in place, so
  // the pointer stays good.
  const Drawable* drawn = find_drawable(kit, d);
  EXPECT_EQ(drawn->image.width, 3);
  EXPECT_EQ(drawn->image.pixels, wider.pixels);
  EXPECT_FALSE(drawn->opaque);
  Image without_alpha;
  without_alpha.width = 1;
  without_alpha.height = 1;
  // Without alpha the top byte means nothing: 0x00666666 is stored as 0xFF666666 and counts as
  // opaque, not as fully transparent.
  without_alpha.has_alpha = false;
  without_alpha.pixels = {0x00666666};
  update_drawable(kit, d, without_alpha);
  EXPECT_EQ(drawn->image.pixels, std::vector<std::uint32_t>{0xFF666666});
  EXPECT_TRUE(drawn->opaque);
  EXPECT_FALSE(drawn->image.has_alpha);
}

}  // namespace
}  // namespace quor::kit
