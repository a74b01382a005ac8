// A game controller in a real X server: a virtual controller plugged in
// through SDL moves the focus to a choice, which warps the server's pointer
// there, and its A chooses it. Run through ctest (with_xvfb.sh), as the
// display-mode test is; run any other way it skips.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <functional>

#include "core/main_loop.h"
#include "graphics/transition.h"
#include "kit/backend.h"
#include "text/text_rig.h"

namespace quor {
namespace {

constexpr int kRounds = 300;  // frames to wait for the server and SDL, at most

// One frame of the main loop until `done`, a bounded number of times.
bool run_until(test::TextRig& rig, const std::function<bool()>& done) {
  for (int round = 0; round < kRounds; ++round) {
    rig.e.state.frame_start = kit::now_ms(rig.kit);
    frame_step(rig.e);
    if (kit::process_messages(rig.kit) != 0) return false;
    kit::present(rig.kit);
    if (done()) return true;
  }
  return false;
}

TEST(RealController, AVirtualControllerChoosesAChoice) {
  if (std::getenv("QUOR_XVFB_SCREEN") == nullptr)
    GTEST_SKIP() << "run through ctest: it starts an Xvfb of its own for this test";
  setenv("SDL_VIDEODRIVER", "x11", 1);
  test::TextRig rig;
  // The rig starts headless; the same engine goes on in a real window.
  kit::shutdown(rig.kit);
  rig.kit.platform = kit::make_sdl_platform();
  ASSERT_EQ(kit::init(rig.kit), 0) << SDL_GetError();
  SDL_Window* window = nullptr;
  for (Uint32 id = 1; window == nullptr && id < 100; ++id) window = SDL_GetWindowFromID(id);
  ASSERT_NE(window, nullptr);

  rig.sys(kWindowShownVariable) = 1;
  rig.run_script("@SELECT\n{\n<one\n\t!V1=1\n<two\n\t!V1=2\n}\n@CLICK\n", 1);
  ASSERT_EQ(rig.e.state.scene_mode, kSceneChoice);
  end_transition(rig.e);

  const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                               SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(device);
  ASSERT_NE(stick, nullptr) << SDL_GetError();
  ASSERT_TRUE(run_until(rig, [&] { return rig.kit.input.pads == 1; })) << "the controller was never opened";

  auto held = [&](int button) { return (kit::pad_buttons(rig.kit) & kit::pad_bit(button)) != 0; };
  auto tap = [&](SDL_GameControllerButton button) {
    SDL_JoystickSetVirtualButton(stick, button, 1);
    EXPECT_TRUE(run_until(rig, [&] { return held(button); }));
    SDL_JoystickSetVirtualButton(stick, button, 0);
    EXPECT_TRUE(run_until(rig, [&] { return !held(button); }));
  };
  tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  ASSERT_TRUE(run_until(rig, [&] { return rig.e.choices.hovered == 2; }));
  // The server's pointer went there too (no menu bar, magnification 1).
  const ChoiceItem& second = rig.e.choices.items[1];
  int x = 0, y = 0;
  ASSERT_TRUE(run_until(rig, [&] {
    SDL_GetMouseState(&x, &y);
    return x == (second.x1 + second.x2) / 2 && y == (second.y1 + second.y2) / 2;
  })) << "the pointer is at " << x << "," << y;

  tap(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(run_until(rig, [&] { return rig.e.state.scene_mode == kSceneStory && rig.var(1) != 0; }));
  EXPECT_EQ(rig.var(1), 2);

  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(device);
  ASSERT_TRUE(run_until(rig, [&] { return rig.kit.input.pads == 0; }));
  kit::shutdown(rig.kit);
}

}  // namespace
}  // namespace quor
