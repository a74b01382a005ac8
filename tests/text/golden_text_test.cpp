// Typed pages compared with stored pictures in tests/fixtures/golden: the
// window frame built from its parts, the name plate, ruby, the hanging
// indent, a face, and the choice menu. A differing picture is written to
// golden-actual/ in the build folder. Run with QUOR_UPDATE_GOLDEN=1 to write
// the stored pictures anew (that run fails; the next one checks them); a
// stored picture changes only with an explanation in the commit that
// changes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/frame.h"
#include "graphics/layers.h"
#include "resources/png_io.h"
#include "support/golden.h"
#include "support/paths.h"
#include "support/pinned_font.h"
#include "text/choices.h"
#include "text_rig.h"

namespace quor {
namespace {

std::uint32_t opaque(int r, int g, int b) {
  return 0xFF000000u | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
         static_cast<std::uint32_t>(b);
}

// A dusk gradient behind a window whose parts have a light border.
void add_scene(test::TextRig& r) {
  r.add_painted("DUSK", 640, 480, [](int x, int y) { return opaque(60 + x / 8, 40 + y / 6, 90); });
  r.add_painted("win_parts", 30, 30, [](int x, int y) {
    bool border = x < 3 || y < 3 || x >= 27 || y >= 27;
    return border ? 0xFFE0E0F0u : 0xC0102040u;
  });
  r.add_painted("FACE1", 96, 120, [](int x, int y) {
    int dx = x - 48, dy = y - 50;
    return dx * dx + dy * dy < 1600 ? opaque(240, 200, 170) : (y > 90 ? opaque(80, 90, 160) : 0u);
  });
  r.e.graphic_cache.sprite_sets = {"#F1", "FACE1"};
  r.e.config.hanging_indent = true;
  r.e.config.layout_a = {24, 30, 20, 4, 600, 150, 20, 320, 560, 130, 20, 10};
  r.e.config.name_plate = {140, 34, 16, -40, 120, 26, 10, 4};
  r.e.config.dialog_offsets[4] = 5;
}

void show_window(test::TextRig& rig) {
  set_background(rig.e, "DUSK", -1);
  rig.sys(kWindowShownVariable) = 1;
}

TEST(GoldenText, PageWithNamePlateRubyAndHangingIndent) {
  test::TextRig rig(add_scene);
  SKIP_UNLESS_PINNED_FONT(rig.kit, rig.e.atlas.font, rig.e.atlas.ruby_font);
  show_window(rig);
  set_speaker_name(rig.e, kit::sjis("遥"));
  rig.type("「坂の上の郵便受けには、今朝もまた[~さしだしにん]差出人のない手紙が入っていた」");
  rig.type("風が吹くたび、並木の葉がさらさらと鳴った。");
  rig.e.state.text_wait = kWaitPageClick;
  compose_frame(rig.e);
  test::expect_golden(rig.kit, "text_page_plate_ruby");
}

TEST(GoldenText, PageBesideAFaceInTheReadColour) {
  test::TextRig rig(add_scene);
  SKIP_UNLESS_PINNED_FONT(rig.kit, rig.e.atlas.font, rig.e.atlas.ruby_font);
  show_window(rig);
  rig.e.state.already_read = 1;
  set_face(rig.e, "F1", -1);
  rig.type("押し花は、小さな青い花だった。名前は知らない。けれど、どこかで見たことがあるような気がした。");
  compose_frame(rig.e);
  test::expect_golden(rig.kit, "text_page_face");
}

TEST(GoldenText, ChoiceMenuWithTheSecondItemHovered) {
  test::TextRig rig(add_scene);
  SKIP_UNLESS_PINNED_FONT(rig.kit, rig.e.atlas.font, rig.e.atlas.ruby_font);
  show_window(rig);
  rig.type("どうする？");
  rig.run_script("@SELECT\n{\n<坂を上る\n<家に帰る\n<図書室へ行く\n}\n@CLICK\n", 1);
  ASSERT_EQ(rig.e.state.scene_mode, kSceneChoice);
  rig.e.state.mouse_x = 320;
  rig.e.state.mouse_y = 150;
  hit_test(rig.e);
  ASSERT_EQ(rig.e.choices.hovered, 2);
  rig.e.transition.kind = 0;
  compose_frame(rig.e);
  test::expect_golden(rig.kit, "text_choices");
}

}  // namespace
}  // namespace quor
