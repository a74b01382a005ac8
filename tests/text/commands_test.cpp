// The message window's script commands run from compiled scripts, and the
// bitmap reader behind the panic picture on damaged files.
#include <gtest/gtest.h>

#include "kit/bytes.h"
#include "text/bmp.h"
#include "text_rig.h"

namespace quor {
namespace {

TEST(WindowScriptCommands, OpenCloseClearFaceAndFrame) {
  test::TextRig rig([](test::TextRig& r) {
    r.e.graphic_cache.sprite_sets = {"#F1", "FACE1"};
    r.add_picture("FACE1", 48, 60, 0xFF808080);
    r.add_picture("sys_tw2", 12, 12, 0xFF0000FF);
  });
  rig.sys(kWindowShownVariable) = 1;
  rig.run_script("@WIN_CLOSE\n@CLICK\n", 1);
  EXPECT_GT(rig.e.window.fade_out, 0);  // the frame already took its first step

  test::TextRig second([](test::TextRig& r) {
    r.e.graphic_cache.sprite_sets = {"#F1", "FACE1"};
    r.add_picture("FACE1", 48, 60, 0xFF808080);
    r.add_picture("sys_tw2", 12, 12, 0xFF0000FF);
  });
  second.run_script("@WIN_OPEN\n@CLICK\n", 1);
  EXPECT_GT(second.e.window.fade_in, 0);

  // FACE with effect 0 runs the next record at once; SPECIAL swaps the frame;
  // CLS ends the page.
  rig.e.window.fade_out = 0;
  rig.run_script("@FACE F1,0\n@SPECIAL 1\nあいう\\\n@CLS\n@CLICK\n", 3);
  EXPECT_EQ(rig.sys(kFrameChoiceVariable), 1);
  EXPECT_EQ(rig.e.window.frame.width, 12);
  EXPECT_TRUE(rig.e.typing.page_lines.empty());
  EXPECT_EQ(rig.e.window.face.shown, 0);  // the page end took the face away
  EXPECT_EQ(rig.e.backlog_lists.texts.back(), kit::sjis("あいう"));
}

std::vector<std::uint8_t> bitmap(int width, int height, int bits, std::size_t pixel_bytes, std::uint32_t palette = 0) {
  std::vector<std::uint8_t> b = {'B', 'M'};
  auto put = [&](std::uint32_t v, int n) { kit::append_le(b, v, n); };
  put(0, 4), put(0, 4), put(54 + palette * 4, 4);
  put(40, 4), put(static_cast<std::uint32_t>(width), 4), put(static_cast<std::uint32_t>(height), 4), put(1, 2),
      put(static_cast<std::uint32_t>(bits), 2);
  put(0, 4), put(0, 4), put(0, 4), put(0, 4), put(palette, 4), put(0, 4);
  for (std::uint32_t i = 0; i < palette; ++i) put(0x00102030 + i, 4);
  b.resize(b.size() + pixel_bytes, 0x11);
  return b;
}

TEST(Bitmap, ReadsPalettedAndTopDownAndRefusesDamage) {
  kit::Image image;
  std::string error;
  // 4 x 2 at 8 bits with a two-colour palette; pixel index 0x11 is past it: black.
  std::vector<std::uint8_t> ok = bitmap(4, -2, 8, 8, 2);
  ok[ok.size() - 8] = 1;  // top row first: the picture's top-left pixel
  ASSERT_TRUE(read_bmp(ok, image, error)) << error;
  EXPECT_EQ(image.width, 4);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.pixels[0], 0xFF102031u);
  EXPECT_EQ(image.pixels[1], 0xFF000000u);

  struct Case {
    const char* why;
    std::vector<std::uint8_t> bytes;
  } damaged[] = {
      {"empty", {}},
      {"not a bitmap", std::vector<std::uint8_t>(60, 'x')},
      {"pixels cut short", bitmap(16, 16, 24, 100)},
      {"zero width", bitmap(0, 4, 24, 64)},
      {"huge", bitmap(100000, 100000, 32, 16)},
      {"16 bits", bitmap(2, 2, 16, 16)},
      {"header cut short", std::vector<std::uint8_t>(ok.begin(), ok.begin() + 30)},
  };
  for (const auto& c : damaged) EXPECT_FALSE(read_bmp(c.bytes, image, error)) << c.why;
}

}  // namespace
}  // namespace quor
