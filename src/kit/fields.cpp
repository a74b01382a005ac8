// Text-input fields: the player types Shift_JIS text (UTF-8 in a UTF-8
// field) into the active field until Enter confirms it or Esc cancels it. Typing arrives from the backend
// (events.cpp); the engine draws the field and a blinking cursor itself.
#include <algorithm>

#include "kit/kit_internal.h"
#include "kit/sjis.h"

namespace quor::kit {

namespace {

constexpr int kMaxFieldBytes = 4096;
constexpr std::uint32_t kFieldColour = 0xFFFFFF;
constexpr int kBlinkMs = 500;

InputField* find_field(Kit& kit, int field) {
  if (field < 0 || static_cast<std::size_t>(field) >= kit.fields.used.size()) return nullptr;
  auto slot = static_cast<std::size_t>(field);
  return kit.fields.used[slot] ? &kit.fields.slots[slot] : nullptr;
}

}  // namespace

int make_input_field(Kit& kit, int max_bytes, bool utf8) {
  if (max_bytes <= 0) return kNoHandle;
  InputField field;
  field.max_bytes = std::min(max_bytes, kMaxFieldBytes);
  field.utf8 = utf8;
  auto free_slot = std::find(kit.fields.used.begin(), kit.fields.used.end(), false);
  if (free_slot != kit.fields.used.end()) {
    auto slot = static_cast<std::size_t>(free_slot - kit.fields.used.begin());
    kit.fields.slots[slot] = std::move(field);
    kit.fields.used[slot] = true;
    return static_cast<int>(slot);
  }
  kit.fields.slots.push_back(std::move(field));
  kit.fields.used.push_back(true);
  return static_cast<int>(kit.fields.slots.size() - 1);
}

// Makes one field the typing target (any other stops) and starts it typing
// again; -1 stops them all.
void activate_input_field(Kit& kit, int field) {
  for (InputField& f : kit.fields.slots) f.active = false;
  InputField* target = find_field(kit, field);
  if (target == nullptr) return;
  target->active = true;
  target->state = 0;
  target->editing.clear();
}

int input_field_state(Kit& kit, int field) {
  InputField* f = find_field(kit, field);
  return f == nullptr ? -1 : f->state;
}

std::string input_field_text(Kit& kit, int field) {
  InputField* f = find_field(kit, field);
  return f == nullptr ? std::string() : f->text;
}

// The text in white at x, y (top of the line) with the default font, and the
// IME composition after it, underlined.
void draw_input_field(Kit& kit, int field, int x, int y) {
  InputField* f = find_field(kit, field);
  Image* target = draw_target_image(kit);
  if (f == nullptr || target == nullptr) return;
  int em = kit.draw.default_font_size;
  f->drawn_x = x;
  f->drawn_y = y;
  std::string text = f->utf8 ? f->text : sjis_to_utf8(f->text);
  draw_text_utf8(kit, *target, x, y, em, text, kFieldColour, draw_strength(kit));
  if (f->editing.empty()) return;
  int editing_x = x + text_width_utf8(kit, em, text);
  draw_text_utf8(kit, *target, editing_x, y, em, f->editing, kFieldColour, draw_strength(kit));
  int underline_y = y + default_line_height(kit, em);
  fill_image_rect(*target, editing_x, underline_y, editing_x + text_width_utf8(kit, em, f->editing),
                  underline_y + 1, kFieldColour);
}

// A 2-pixel bar one em high, shown for 500 ms and hidden for 500 ms.
void draw_input_cursor(Kit& kit, int x, int y) {
  Image* target = draw_target_image(kit);
  if (target == nullptr || (now_ms(kit) / kBlinkMs) % 2 != 0) return;
  fill_image_rect(*target, x, y, x + 2, y + kit.draw.default_font_size, kFieldColour);
}

void delete_input_field(Kit& kit, int field) {
  if (find_field(kit, field) == nullptr) return;
  auto slot = static_cast<std::size_t>(field);
  kit.fields.slots[slot] = InputField{};
  kit.fields.used[slot] = false;
}

bool text_input_wanted(Kit& kit) {
  for (std::size_t i = 0; i < kit.fields.slots.size(); ++i) {
    const InputField& f = kit.fields.slots[i];
    if (kit.fields.used[i] && f.active && f.state == 0) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Typing, called by event delivery.

InputField* typing_field(Kit& kit) {
  for (std::size_t i = 0; i < kit.fields.slots.size(); ++i) {
    InputField& f = kit.fields.slots[i];
    if (kit.fields.used[i] && f.active && f.state == 0) return &f;
  }
  return nullptr;
}

}  // namespace quor::kit
