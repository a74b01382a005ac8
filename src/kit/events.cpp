// Delivery of platform events into the kit: the input snapshot, the menu bar
// and the typing of the active input field. Both backends pump through here,
// so a scripted headless run sees exactly what a window would produce.
#include <algorithm>
#include <optional>

#include "kit/kit_internal.h"
#include "kit/sjis.h"
#include "kit/utf8.h"

namespace quor::kit {

namespace {

constexpr int kScanEsc = 1, kScanBackspace = 14, kScanEnter = 28, kScanPadEnter = 156;

// Removes the last character (one byte, or both bytes of a double-byte one;
// every byte of a UTF-8 one).
void erase_last_character(std::string& text, bool utf8) {
  std::size_t last = 0;
  for (std::size_t i = 0; i < text.size();) {
    last = i;
    i += static_cast<std::size_t>(char_length(text, i, utf8));
  }
  if (!text.empty()) text.resize(last);
}

// The form the field keeps a typed character in: its Shift_JIS bytes, or its
// UTF-8 bytes in a UTF-8 field; nothing for a character the field cannot hold.
std::optional<std::string> field_form(const InputField& field, std::string_view utf8_character) {
  if (!field.utf8) return utf8_to_sjis(utf8_character);
  int length = 1;
  bool valid = true;
  const std::uint32_t code = utf8_at(utf8_character, 0, length, &valid);
  if (!valid || (code >= 0x80 && code < 0xA0)) return std::nullopt;  // not UTF-8, or a control character
  return std::string(utf8_character);
}

void edit_field(Kit& kit, int scan_code) {
  InputField* field = typing_field(kit);
  if (field == nullptr) return;
  if (scan_code == kScanBackspace && field->editing.empty()) {
    erase_last_character(field->text, field->utf8);
  } else if (scan_code == kScanEnter || scan_code == kScanPadEnter) {
    field->state = 1;
    field->editing.clear();
  } else if (scan_code == kScanEsc) {
    field->state = 2;
    field->editing.clear();
  }
}

}  // namespace

void deliver_mouse_move(Kit& kit, const PointerEvent& event) {
  kit.input.mouse_x = event.x;
  kit.input.mouse_y = event.y;
  menu_pointer(kit, event.window_x, event.window_y, PointerAction::Move, 0);
}

void deliver_button(Kit& kit, const PointerEvent& event, int button_bit, bool down) {
  kit.input.mouse_x = event.x;
  kit.input.mouse_y = event.y;
  auto action = down ? PointerAction::Press : PointerAction::Release;
  if (menu_pointer(kit, event.window_x, event.window_y, action, button_bit)) return;
  if (down) {
    kit.input.buttons |= button_bit;
  } else {
    kit.input.buttons &= ~button_bit;
  }
}

void deliver_wheel(Kit& kit, int steps) { kit.input.wheel += steps; }

void deliver_key(Kit& kit, int scan_code, bool down) {
  if (scan_code <= 0 || scan_code > 255) return;
  kit.input.keys[scan_code] = down ? 1 : 0;
  if (down) edit_field(kit, scan_code);
}

// Each character is appended while the whole of it still fits, so the text
// ends on a character boundary; a control character, a character with no
// Shift_JIS form (in a Shift_JIS field) and bytes that are not UTF-8 (in a
// UTF-8 field) are dropped.
void deliver_text(Kit& kit, std::string_view utf8) {
  InputField* field = typing_field(kit);
  if (field == nullptr) return;
  field->editing.clear();
  for (std::size_t pos = 0; pos < utf8.size();) {
    std::size_t start = pos;
    std::uint32_t code = next_code_point(utf8, pos);
    if (code < 0x20 || code == 0x7F) continue;
    std::optional<std::string> kept = field_form(*field, utf8.substr(start, pos - start));
    if (!kept || kept->empty()) continue;
    if (field->text.size() + kept->size() > static_cast<std::size_t>(field->max_bytes)) break;
    field->text += *kept;
  }
}

void deliver_editing(Kit& kit, std::string_view utf8) {
  if (InputField* field = typing_field(kit)) field->editing = std::string(utf8);
}

void deliver_pad_button(Kit& kit, int button, bool down) {
  if (button < 0 || button >= kPadButtons) return;
  const bool was_down = (kit.input.pad_buttons & pad_bit(button)) != 0;
  if (down) {
    kit.input.pad_buttons |= pad_bit(button);
  } else {
    kit.input.pad_buttons &= ~pad_bit(button);
  }
  if (!down || was_down) return;
  if (button == kPadA) edit_field(kit, kScanEnter);
  if (button == kPadB) edit_field(kit, kScanEsc);
}

void deliver_pad_axis(Kit& kit, int axis, int value) {
  if (axis < 0 || axis >= kPadAxes) return;
  const int low = axis == kPadLeftTrigger || axis == kPadRightTrigger ? 0 : -32768;
  kit.input.pad_axes[static_cast<std::size_t>(axis)] = std::clamp(value, low, 32767);
}

void deliver_pad_count(Kit& kit, int connected) {
  kit.input.pads = std::max(0, connected);
  if (kit.input.pads != 0) return;
  kit.input.pad_buttons = 0;
  kit.input.pad_axes.fill(0);
}

void deliver_drop(Kit& kit, std::string path) {
  if (!path.empty()) kit.input.dropped_files.push_back(std::move(path));
}

// Keys and buttons held when the window loses the focus would never see
// their release: they are let go.
void deliver_focus(Kit& kit, bool active) {
  kit.input.window_active = active;
  if (active) return;
  std::fill(std::begin(kit.input.keys), std::end(kit.input.keys), std::uint8_t{0});
  kit.input.buttons = 0;
  kit.input.pad_buttons = 0;
}

}  // namespace quor::kit
