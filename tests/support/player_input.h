#pragma once
// A player's hand on the kit's input, for tests that go through the
// engine's own input reading: the mouse and keys are set in the kit's
// snapshot and one frame of input is read, as the main loop reads it.
#include "core/input.h"
#include "support/engine_rig.h"

namespace quor::test {

struct PlayerInput {
  EngineRig& rig;

  // One frame of input; true when a handler took it.
  bool frame() { return read_input(rig.e); }
  // Surface coordinates, as the kit reports them.
  void mouse(int x, int y, int buttons = 0) {
    rig.kit.input.mouse_x = x;
    rig.kit.input.mouse_y = y;
    rig.kit.input.buttons = buttons;
  }
  void move(int x, int y) {
    mouse(x, y);
    frame();
  }
  // Pressed in one frame, let go in the next; whether the press was taken.
  bool press(int x, int y, int buttons) {
    mouse(x, y, buttons);
    bool taken = frame();
    mouse(x, y, 0);
    frame();
    return taken;
  }
  bool tap(int code) {
    rig.kit.input.keys[code] = 1;
    bool taken = frame();
    rig.kit.input.keys[code] = 0;
    frame();
    return taken;
  }
};

}  // namespace quor::test
