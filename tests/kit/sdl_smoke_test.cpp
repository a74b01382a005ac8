// The SDL backend opens, presents, pumps and closes (ctest runs it with SDL's
// dummy video driver).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdio>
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
  // Presents are paced to the refresh rate: three of them span at least two
  // periods (less a millisecond of clock rounding), however busy the machine.
  EXPECT_GE(now_ms(kit) - start, 2 * 1000 / refresh_rate(kit) - 1);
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

// Events pushed into SDL's queue reach the kit as a window would send them.
namespace quor::kit {
namespace {

SDL_Window* open_window() {
  for (Uint32 id = 1; id < 1000; ++id) {
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
  }
  return nullptr;
}

void push_button(Uint32 type, int x, int y) {
  SDL_Event event{};
  event.type = type;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.button.x = x;
  event.button.y = y;
  SDL_PushEvent(&event);
}

void push_key(SDL_Scancode code, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = code;
  SDL_PushEvent(&event);
}

TEST(SdlBackend, WindowEventsReachTheInputState) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  Kit kit;
  kit.platform = make_sdl_platform();
  ASSERT_EQ(set_graphics_mode(kit, 320, 240), 0);
  menu_add(kit, "", "Menu");
  ASSERT_EQ(init(kit), 0);
  ASSERT_EQ(process_messages(kit), 0);

  // A click within one pump: the press shows for one pump, the release the next.
  push_button(SDL_MOUSEBUTTONDOWN, 50, 70);
  push_button(SDL_MOUSEBUTTONUP, 50, 70);
  ASSERT_EQ(process_messages(kit), 0);
  EXPECT_EQ(mouse_buttons(kit), kMouseLeft);
  int x = 0, y = 0;
  mouse_position(kit, x, y);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 50);  // 70 in the window, below the 20-pixel menu bar
  ASSERT_EQ(process_messages(kit), 0);
  EXPECT_EQ(mouse_buttons(kit), 0);

  push_button(SDL_MOUSEBUTTONDOWN, 5, 5);  // on the bar's only entry: the menu's
  ASSERT_EQ(process_messages(kit), 0);
  EXPECT_EQ(mouse_buttons(kit), 0);
  EXPECT_TRUE(menu_was_chosen(kit, "Menu"));
  push_button(SDL_MOUSEBUTTONUP, 5, 5);

  // Keys by DirectInput scan code; a quick tap lasts one pump.
  push_key(SDL_SCANCODE_A, true);
  push_key(SDL_SCANCODE_RCTRL, true);
  push_key(SDL_SCANCODE_A, false);
  ASSERT_EQ(process_messages(kit), 0);
  std::uint8_t keys[256];
  read_keys(kit, keys);
  EXPECT_EQ(keys[30], 1);
  EXPECT_EQ(keys[157], 1);
  ASSERT_EQ(process_messages(kit), 0);
  read_keys(kit, keys);
  EXPECT_EQ(keys[30], 0);
  EXPECT_EQ(keys[157], 1);

  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -2;
  SDL_PushEvent(&wheel);
  int field = make_input_field(kit, 8);
  activate_input_field(kit, field);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "名前");
  SDL_PushEvent(&text);
  SDL_Event drop{};
  drop.type = SDL_DROPFILE;
  drop.drop.file = SDL_strdup("/tmp/story.txt");
  SDL_PushEvent(&drop);
  ASSERT_EQ(process_messages(kit), 0);
  EXPECT_EQ(read_wheel(kit), -2);
  EXPECT_EQ(input_field_text(kit, field), sjis("名前"));
  ASSERT_EQ(dropped_files(kit).size(), 1u);
  EXPECT_EQ(dropped_files(kit)[0], "/tmp/story.txt");

  // The player drags the frame: the magnification follows, the picture keeps its aspect.
  SDL_Window* window = open_window();
  ASSERT_NE(window, nullptr);
  SDL_SetWindowSize(window, 700, 500);  // 480 under the bar: fits by height at 2.0
  ASSERT_EQ(process_messages(kit), 0);
  EXPECT_DOUBLE_EQ(window_scale(kit), 2.0);
  set_window_scale(kit, 1.0);  // set by the engine: no change reported back
  ASSERT_EQ(process_messages(kit), 0);
  EXPECT_DOUBLE_EQ(window_scale(kit), 1.0);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_EQ(process_messages(kit), -1);
}

}  // namespace
}  // namespace quor::kit

// A controller plugged in while the window is open: opened, its buttons
// and sticks reach the input state (a quick press lasting one pump), and
// unplugging it lets go of what it held.
namespace quor::kit {
namespace {

TEST(SdlBackend, ControllersArePluggedInAndOutWhileRunning) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  Kit kit;
  kit.platform = make_sdl_platform();
  ASSERT_EQ(set_graphics_mode(kit, 320, 240), 0);
  ASSERT_EQ(init(kit), 0);
  ASSERT_EQ(process_messages(kit), 0);
  EXPECT_EQ(kit.input.pads, 0);

  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");  // the dummy window never has the focus
  const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                               SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(device);
  ASSERT_NE(stick, nullptr) << SDL_GetError();
  ASSERT_EQ(process_messages(kit), 0);
  EXPECT_EQ(kit.input.pads, 1);

  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_RIGHTY, -30000);
  SDL_JoystickUpdate();
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
  SDL_JoystickUpdate();
  ASSERT_EQ(process_messages(kit), 0);
  EXPECT_EQ(pad_buttons(kit), pad_bit(kPadA) | pad_bit(kPadLeftShoulder));
  EXPECT_EQ(pad_axis(kit, kPadRightY), -30000);
  ASSERT_EQ(process_messages(kit), 0);
  EXPECT_EQ(pad_buttons(kit), pad_bit(kPadLeftShoulder));

  SDL_JoystickClose(stick);
  ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
  ASSERT_EQ(process_messages(kit), 0);
  EXPECT_EQ(kit.input.pads, 0);
  EXPECT_EQ(pad_buttons(kit), 0);
  EXPECT_EQ(pad_axis(kit, kPadRightY), 0);
  shutdown(kit);
}

}  // namespace
}  // namespace quor::kit
