/*
 * Finds a callback slot that is still null, and fills the slots of absent modules with functions
 * that do nothing. Both are plain lists over Services, so a slot added there needs its own test in
 * missing_service, or leaving it unset goes unreported.
 */
#include "script/services.h"

namespace quor {

// Stops at the first null slot in declaration order, so once that one is set the next call may
// name another.
const char* missing_service(const Services& s) {
  if (!s.text_holds_story) return "text_holds_story";
  if (!s.show_message) return "show_message";
  if (!s.set_speaker) return "set_speaker";
  if (!s.refresh_quick_buttons) return "refresh_quick_buttons";
  if (!s.show_choices) return "show_choices";
  if (!s.show_click_map) return "show_click_map";
  if (!s.add_roll_line) return "add_roll_line";
  if (!s.set_roll_picture) return "set_roll_picture";
  if (!s.write_system_save) return "write_system_save";
  if (!s.auto_save) return "auto_save";
  if (!s.mark_gallery_seen) return "mark_gallery_seen";
  if (!s.end_scene_replay) return "end_scene_replay";
  if (!s.rebuild_drawables) return "rebuild_drawables";
  if (!s.return_to_story) return "return_to_story";
  if (!s.switch_window_mode) return "switch_window_mode";
  if (!s.inner_frame) return "inner_frame";
  return nullptr;
}

// The four slots that core sets stay as they are: on a fresh Services, missing_service then
// answers "rebuild_drawables".
void set_idle_text_services(Services& s) {
  s.text_holds_story = [](Engine&) { return false; };
  s.show_message = [](Engine&, std::string_view) {};
  s.set_speaker = [](Engine&, std::string_view) {};
  s.refresh_quick_buttons = [](Engine&) {};
  s.show_choices = [](Engine&) {};
  s.show_click_map = [](Engine&, std::string_view) {};
  s.add_roll_line = [](Engine&, std::string_view) {};
  s.set_roll_picture = [](Engine&, std::string_view) {};
  s.write_system_save = [](Engine&) {};
  s.auto_save = [](Engine&) {};
  s.mark_gallery_seen = [](Engine&, std::string_view) {};
  s.end_scene_replay = [](Engine&) {};
}

}  // namespace quor
