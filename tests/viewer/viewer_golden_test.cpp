// The viewer's pictures: a gallery page with its plates, the lit page
// button, a hovered cell and the percentage; a picture half-way through its
// zoom; the music room with its playing cell pulsing and PLAY lit. The
// scene view's caption in the message font.
#include <gtest/gtest.h>

#include "support/golden.h"
#include "text/text_rig.h"
#include "viewer/viewer_rig.h"

namespace quor {
namespace {

using test::ViewerRig;

// Pictures with a pattern, so that a cut from the wrong place shows.
void paint_screens(ViewerRig& rig) {
  rig.add_painted("G_BASE", 640, 480, [](int x, int y) { return 0xFF000000u | (x / 4) << 16 | (y / 4) << 8 | 0x30u; });
  rig.add_painted("G_LIT", 640, 480, [](int x, int y) { return 0xFF20E020u ^ (((x / 8 + y / 8) % 2) * 0x303030u); });
  rig.add_painted("G_HOVER", 640, 480, [](int x, int y) { return 0xFF2040F0u ^ (((x / 8 + y / 8) % 2) * 0x303030u); });
  rig.add_painted("THM2_P4", 100, 60, [](int x, int y) { return 0xFF000000u | (x * 2) << 16 | (y * 4) << 8 | 0x80u; });
  rig.add_painted("THM1_P4", 100, 60, [](int x, int y) { return 0xFF000000u | (y * 4) << 16 | (x * 2) << 8 | 0xF0u; });
  rig.add_painted("P4", 640, 480, [](int x, int y) { return 0xFF000000u | (x * 255 / 640) << 16 | (y * 255 / 480); });
}

TEST(ViewerGolden, AGalleryPage) {
  ViewerRig rig(test::gallery_rules(test::kTwoPages));
  paint_screens(rig);
  rig.seen("P2");  // cell 1 partly seen
  rig.seen("P4");  // cell 2 all seen
  open_viewer(rig.e, 1);
  rig.settle();
  rig.hand.move(150, 110);  // over cell 2
  rig.frame();
  test::expect_golden(rig.kit, "viewer_gallery_page");
}

TEST(ViewerGolden, AnEnlargedPictureHalfWayThroughItsZoom) {
  ViewerRig rig(test::gallery_rules(test::kTwoPages));
  paint_screens(rig);
  rig.seen("P4");
  open_viewer(rig.e, 1);
  rig.settle();
  rig.click(150, 110);
  rig.frames(7);
  ASSERT_EQ(rig.e.viewer.enlarged, 8);
  test::expect_golden(rig.kit, "viewer_enlarged_zoom_8");
}

TEST(ViewerGolden, TheMusicRoomWithItsNumberPlaying) {
  ViewerRig rig(std::string("#RULE_VIEWER\n:VIEW_0\n{\nM1:0,440,100,480\n}\n") + std::string(test::kMusicRoom));
  paint_screens(rig);
  open_viewer(rig.e, 3);
  rig.settle();
  rig.click(150, 110);                                       // number 2
  rig.e.sound.stream.state = WadyStreamState::Playing;       // as the music archive would play it
  rig.e.state.frame_counter = 16;                            // half-way up the pulse
  rig.hand.move(300, 320);                                   // over PAUSE
  rig.frame();
  test::expect_golden(rig.kit, "viewer_music_room");
}

// The caption of the hovered scene is drawn in the message font; cell 50
// has one like every other.
TEST(ViewerCaption, EveryHoveredSceneShowsItsCaptionCell50Too) {
  test::TextRig rig;
  test::add_viewer_pictures(rig);
  rig.add_script("_view", "#RULE_VIEWER\n:VIEW_0\n{\n}\n:VIEW_5\n{\nTYPE:1\nSET:1\nTHM_SIZE:40,40\nCAPTION:0,300,0,0\n"
                          "1:20,100\n50:300,100\n}\n{\n1:1,SC,あ,T\n50:2,SC,いいい,T\n}\n");
  write_variable(rig.e.vars, kCodeE + 1, 1);
  write_variable(rig.e.vars, kCodeE + 2, 1);
  open_viewer(rig.e, 5);
  auto inked = [&] {
    const kit::Image* caption = kit::find_image(rig.kit.images, rig.e.viewer.caption.image);
    int count = 0;
    for (std::uint32_t pixel : caption->pixels) count += (pixel >> 24) != 0;
    return count;
  };
  auto hover = [&](int x, int y) {
    rig.e.state.mouse_x = x;
    rig.e.state.mouse_y = y;
    hover_viewer(rig.e);
  };
  EXPECT_EQ(inked(), 0);
  hover(310, 110);
  EXPECT_EQ(rig.e.viewer.hovered, 50);
  const int three = inked();
  hover(30, 110);
  const int one = inked();
  EXPECT_GT(one, 0);
  EXPECT_GT(three, one);
  hover(5, 5);
  EXPECT_EQ(inked(), 0);
}

}  // namespace
}  // namespace quor
