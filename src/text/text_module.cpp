#include "text/text_module.h"

#include "core/engine.h"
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
bool typing_busy_hook(Engine& e) { return typing_busy(e); }
bool window_fading_hook(Engine& e) { return window_fading(e); }

void draw_message_window(Engine& e) { draw_window_block(e); }

void scene_image_text(Engine& e, int image) {
  blend_window_into(e, image);
  blend_choices_into(e, image);
}

void rebuild_choices(Engine& e) { rebuild_choice_drawables(e); }
void rebuild_click_map(Engine& e) { rebuild_choice_drawables(e); }

}  // namespace

void register_text_commands(CommandTable& table) {
  set_handler(table, RecordKind::win_open, win_open);
  set_handler(table, RecordKind::win_close, win_close);
  set_handler(table, RecordKind::cls, cls);
  set_handler(table, RecordKind::special, special);
  set_handler(table, RecordKind::face, face);
}

void start_text_module(Engine& e) {
  ScriptHooks& s = e.script_hooks;
  s.typing_busy = typing_busy_hook;
  s.window_fading = window_fading_hook;
  s.show_message = show_message;
  s.set_speaker = set_speaker;
  s.refresh_quick_buttons = update_buttons;
  s.end_page = clear_page;
  s.type_message_frame = type_message_frame;
  s.show_choices = show_choices;
  s.show_click_map = show_click_map;

  GraphicsHooks& g = e.graphics_hooks;
  g.refresh_text_layer = refresh_text_layer;
  g.draw_panic_picture = draw_panic_picture;
  g.draw_click_map = draw_click_map;
  g.draw_message_window = draw_message_window;
  g.draw_choices = draw_choices;
  g.scene_image_click_map = blend_click_map_into;
  g.scene_image_text = scene_image_text;
  g.rebuild_window = rebuild_window_drawables;
  g.forget_choice_drawables = forget_choice_drawables;
  g.reapply_face = reapply_face;
  g.rebuild_choices = rebuild_choices;
  g.rebuild_click_map = rebuild_click_map;

  register_text_commands(e.commands);
}

}  // namespace quor
