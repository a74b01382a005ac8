#include "text/text_module.h"

#include "core/engine.h"
#include "graphics/compose.h"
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

int compose_scene_image(Engine& e) {
  int image = new_scene_image(e);
  if (e.state.scene_mode == kSceneClickMap) {
    blend_click_map_into(e, image);
    return image;
  }
  if (e.state.scene_mode == kSceneNone) return image;
  blend_scene_layers(e, image);
  blend_window_into(e, image);
  blend_choices_into(e, image);
  return image;
}

}  // namespace quor
