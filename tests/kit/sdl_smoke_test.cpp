// The SDL backend opens, presents, pumps and closes (ctest runs it with SDL's
// dummy video driver).
#include <gtest/gtest.h>

#include <cstdlib>

#include "kit/backend.h"
#include "kit/sjis.h"

namespace quor::kit {
namespace {

TEST(SdlBackend, OpensPresentsPumpsAndCloses) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);  // keep a driver ctest or the caller chose
  Kit kit;
  kit.platform = make_platform(BackendKind::Sdl);
  ASSERT_EQ(set_graphics_mode(kit, 320, 240), 0);
  set_window_caption(kit, sjis("テスト"));
  menu_add(kit, "", sjis("終了"));
  ASSERT_EQ(init(kit), 0);
  int width = 0, height = 0;
  desktop_size(kit, width, height);
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);
  EXPECT_GT(refresh_rate(kit), 0);
  EXPECT_FALSE(display_modes(kit).empty());
  int start = now_ms(kit);
  for (int frame = 0; frame < 3; ++frame) {
    fill_rect(kit, 0, 0, 320, 240, 0x204080);
    present(kit);
    EXPECT_EQ(process_messages(kit), 0);
  }
  EXPECT_GE(now_ms(kit) - start, 30);  // presents are paced to the refresh rate
  set_window_scale(kit, 1.5);
  EXPECT_DOUBLE_EQ(window_scale(kit), 1.5);
  EXPECT_EQ(set_graphics_mode(kit, 400, 300), 0);
  present(kit);
  shutdown(kit);
  EXPECT_FALSE(kit.initialised);
  EXPECT_EQ(process_messages(kit), -1);
}

TEST(SdlBackend, HeadlessKindComesFromTheSameFactory) {
  Kit kit;
  kit.platform = make_platform(BackendKind::Headless);
  ASSERT_EQ(init(kit), 0);
  EXPECT_EQ(now_ms(kit), 0);
}

}  // namespace
}  // namespace quor::kit
