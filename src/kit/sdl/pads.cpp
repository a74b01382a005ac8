#include "kit/sdl/pads.h"

#include "kit/kit_internal.h"

namespace quor::kit {

namespace {

// SDL's standard layout is the kit's, button by button and axis by axis.
// Buttons past the D-pad (paddles, touch pad) are not the kit's and are left out.
constexpr bool same(int sdl, int kit) { return sdl == kit; }
static_assert(same(SDL_CONTROLLER_BUTTON_A, kPadA) && same(SDL_CONTROLLER_BUTTON_START, kPadStart) &&
              same(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kPadRightShoulder) &&
              same(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadRight));
static_assert(same(SDL_CONTROLLER_AXIS_LEFTX, kPadLeftX) && same(SDL_CONTROLLER_AXIS_RIGHTY, kPadRightY) &&
              same(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kPadRightTrigger) && same(SDL_CONTROLLER_AXIS_MAX, kPadAxes));

}  // namespace

SdlPads::~SdlPads() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
  pads_.clear();
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlPads::start() {
  if (!started_) started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  return started_;
}

int SdlPads::held_by_any() const {
  int held = 0;
  for (const auto& [id, pad] : pads_) held |= pad.buttons;
  return held;
}

void SdlPads::release_deferred(Kit& kit) {
  const int held = held_by_any();
  for (int b = 0; b < kPadButtons; ++b) {
    if ((deferred_ & pad_bit(b)) != 0 && (held & pad_bit(b)) == 0) deliver_pad_button(kit, b, false);
  }
  pressed_ = deferred_ = 0;
}

void SdlPads::forget_buttons() {
  for (auto& [id, pad] : pads_) pad.buttons = 0;
  pressed_ = deferred_ = 0;
}

bool SdlPads::handle(Kit& kit, const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: added(kit, event.cdevice.which); return true;
    case SDL_CONTROLLERDEVICEREMOVED: removed(kit, event.cdevice.which); return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      button(kit, event.cbutton.which, event.cbutton.button, event.cbutton.state == SDL_PRESSED);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      if (pads_.count(event.caxis.which) != 0) deliver_pad_axis(kit, event.caxis.axis, event.caxis.value);
      return true;
    default: return false;
  }
}

// The added event names a device index; every later event its instance id.
void SdlPads::added(Kit& kit, int device_index) {
  SDL_GameController* controller = SDL_GameControllerOpen(device_index);
  if (controller == nullptr) return;
  SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (pads_.count(id) != 0) {  // reported twice (connected while SDL started)
    SDL_GameControllerClose(controller);
    return;
  }
  pads_[id] = Pad{controller, 0};
  deliver_pad_count(kit, static_cast<int>(pads_.size()));
}

void SdlPads::removed(Kit& kit, SDL_JoystickID id) {
  auto found = pads_.find(id);
  if (found == pads_.end()) return;
  const int buttons = found->second.buttons;
  SDL_GameControllerClose(found->second.controller);
  pads_.erase(found);
  const int held = held_by_any();
  for (int b = 0; b < kPadButtons; ++b) {
    if ((buttons & pad_bit(b)) != 0 && (held & pad_bit(b)) == 0) deliver_pad_button(kit, b, false);
  }
  deliver_pad_count(kit, static_cast<int>(pads_.size()));
}

// A press and its release within one pump would never be seen by the
// engine, which reads states once a frame: the release waits a pump.
void SdlPads::button(Kit& kit, SDL_JoystickID id, int sdl_button, bool down) {
  auto found = pads_.find(id);
  if (found == pads_.end() || sdl_button < 0 || sdl_button >= kPadButtons) return;
  const int bit = pad_bit(sdl_button);
  if (down) {
    found->second.buttons |= bit;
    deliver_pad_button(kit, sdl_button, true);
    pressed_ |= bit;
    return;
  }
  found->second.buttons &= ~bit;
  if ((held_by_any() & bit) != 0) return;  // another controller still holds it
  if ((pressed_ & bit) != 0) {
    deferred_ |= bit;
  } else {
    deliver_pad_button(kit, sdl_button, false);
  }
}

}  // namespace quor::kit
