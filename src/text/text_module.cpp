#include "text/text_module.h"

#include "core/engine.h"
#include "graphics/compose.h"
#include "graphics/image_ops.h"
#include "script/compiled.h"
#include "text/choices.h"
#include "text/typing.h"
#include "text/window.h"

namespace quor {
namespace {

int win_open(Engine& e, const CommandRecord&) {
  open_window(e);
  return kStepYield;
}

int win_close(Engine& e, const CommandRecord&) {
  close_window(e);
  return kStepYield;
}

int cls(Engine& e, const CommandRecord&) {
  clear_page(e);
  return kStepYield;
}

int special(Engine& e, const CommandRecord& r) {
  set_frame_picture(e, r.number(0));
  return kStepContinue;
}

// FACE effect, name: effect 0 runs the next record at once.
int face(Engine& e, const CommandRecord& r) {
  int effect = r.number(0);
  std::string name(r.text(e, 1));
  set_face(e, name, effect);
  if (effect == 0) e.state.step_again = 1;
  return kStepContinue;
}

void show_message(Engine& e, std::string_view text) { hand_over_message(e, text); }
// An empty name ends the speaker (a new scene starts without one).
void set_speaker(Engine& e, std::string_view name) {
  if (name.empty())
    clear_speaker(e);
  else
    set_speaker_name(e, name);
}
bool text_holds_story(Engine& e) { return typing_busy(e) || window_fading(e); }

}  // namespace

void start_text(Engine& e) {
  CommandTable& table = e.commands;
  set_handler(table, RecordKind::win_open, win_open);
  set_handler(table, RecordKind::win_close, win_close);
  set_handler(table, RecordKind::cls, cls);
  set_handler(table, RecordKind::special, special);
  set_handler(table, RecordKind::face, face);

  Services& s = e.services;
  s.text_holds_story = text_holds_story;
  s.show_message = show_message;
  s.set_speaker = set_speaker;
  s.refresh_quick_buttons = update_buttons;
  s.show_choices = show_choices;
  s.show_click_map = show_click_map;
}

namespace {

void blend_scene_onto(Engine& e, Canvas& canvas) {
  if (e.state.scene_mode == kSceneClickMap) return blend_click_map_into(e, canvas);
  if (e.state.scene_mode == kSceneNone) return;
  blend_scene_layers(e, canvas);
  blend_window_into(e, canvas);
  blend_choices_into(e, canvas);
}

}  // namespace

int compose_scene_image(Engine& e) {
  const int image = new_scene_image(e);
  Canvas canvas{kit::find_image(e.kit.images, image)};
  blend_scene_onto(e, canvas);
  return image;
}

std::vector<std::uint32_t> compose_scene_points(Engine& e, std::span<const int> rows, std::span<const int> columns) {
  // The points start as a new scene image does: transparent black. A
  // screen too large for an image has no scene image either.
  kit::Image points;
  const bool drawn = kit::valid_image_size(e.state.screen_width, e.state.screen_height) && !rows.empty() &&
                     !columns.empty();
  if (drawn) {
    points.width = static_cast<int>(columns.size());
    points.height = static_cast<int>(rows.size());
    points.has_alpha = true;
    points.pixels.assign(columns.size() * rows.size(), 0u);
  }
  Canvas canvas{drawn ? &points : nullptr, rows, columns};
  blend_scene_onto(e, canvas);  // the pictures are loaded as for the whole image, drawn or not
  return std::move(points.pixels);
}

}  // namespace quor
