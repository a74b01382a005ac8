// The staff roll compared with a stored picture in tests/fixtures/golden:
// four lines on their way up (the top one fading out near the top, the
// bottom one coming in below the screen's edge) over two pictures in the
// middle of their cross-fade. A differing picture is written to
// golden-actual/ in the build folder. Run with QUOR_UPDATE_GOLDEN=1 to write
// the stored picture anew (that run fails; the next one checks it); a stored
// picture changes only with an explanation in the commit that changes it.
#include <gtest/gtest.h>

#include <filesystem>

#include "resources/png_io.h"
#include "roll_rig.h"
#include "support/golden.h"
#include "support/paths.h"
#include "support/pinned_font.h"

namespace quor {
namespace {

std::uint32_t opaque(int r, int g, int b) {
  return 0xFF000000u | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
         static_cast<std::uint32_t>(b);
}


TEST(StaffRollGolden, LinesRisingOverACrossFade) {
  test::RollRig rig;
  SKIP_UNLESS_PINNED_FONT(rig.kit, rig.e.atlas.font);
  rig.add_painted("DUSK", 640, 480, [](int x, int y) { return opaque(60 + x / 8, 40 + y / 6, 90); });
  rig.add_painted("DAWN", 640, 480, [](int x, int y) { return opaque(20, 60 + y / 4, (x / 40) % 2 ? 200 : 140); });
  rig.e.state.name_table[0] = kit::sjis("遥");
  start_roll(rig.e, 320, 100000);
  set_roll_picture(rig.e, "DUSK");
  for (const char* line : {"スタッフ", "シナリオ　$0", "Quor Engine"}) {
    add_roll_line(rig.e, kit::sjis(line));
    rig.roll_frames(120);
  }
  add_roll_line(rig.e, kit::sjis("音楽・効果音"));
  rig.roll_frames(80);
  set_roll_picture(rig.e, "DAWN");
  rig.roll_frames(80);
  ASSERT_EQ(rig.line_ys(), (std::vector<int>{80, 200, 320, 440}));
  rig.frame();
  test::expect_golden(rig.kit, "staff_roll");
}

}  // namespace
}  // namespace quor
