#pragma once
// The few calls that must go up: a module below core asks a module above it.
//
// Everything else is called directly, downwards: core runs the frame and
// calls each module's draw, rebuild and frame functions in order
// (core/frame.cpp). What remains here is what the interpreter and the
// blocking effects cannot do without: the interpreter waits while the text
// module types, hands it message lines, speakers and choices; the blocking
// effects of graphics run core's inner frame.
//
// Every slot is set by the start-up list (core/start.cpp) before anything
// runs, so the callers call without checking. A build with QUOR_CHECKS
// refuses to start while a slot is unset (`missing_service`); tests replace
// a slot after the start-up list to watch what goes up.
#include <string_view>

namespace quor {

struct Engine;

struct Services {
  // Set by the text module (start_text).
  // A message is still being typed or the message window fades in or out:
  // the story waits (asked before every step that follows a command).
  bool (*text_holds_story)(Engine&) = nullptr;
  // A message line as the script holds it; the text module substitutes the
  // character names and makes it the pending message.
  void (*show_message)(Engine&, std::string_view text) = nullptr;
  // The speaker of the next message; an empty name ends the speaker (also
  // asked by the background commands: a new scene starts without one).
  void (*set_speaker)(Engine&, std::string_view name) = nullptr;
  void (*refresh_quick_buttons)(Engine&) = nullptr;  // the already-read state changed
  void (*show_choices)(Engine&) = nullptr;           // the offered options as a menu
  void (*show_click_map)(Engine&, std::string_view name) = nullptr;

  // Set by the system screens (start_screens). While the staff roll runs
  // (scene mode 7) it takes the message lines, as the script holds them (an
  // empty line as an empty text), and the background commands' picture names.
  void (*add_roll_line)(Engine&, std::string_view text) = nullptr;
  void (*set_roll_picture)(Engine&, std::string_view name) = nullptr;

  // Set by the saves (start_player). GAMECLR keeps the cleared flag in the
  // system save; opening a choice or a click map makes an automatic save.
  void (*write_system_save)(Engine&) = nullptr;
  void (*auto_save)(Engine&) = nullptr;

  // Set by the viewer (start_viewer). A picture shown as a background,
  // scrolled or named by GRA_ENTRY is marked seen in the gallery; a scene
  // replayed from the viewer ends where its script would return to call
  // level 1 or jump away.
  void (*mark_gallery_seen)(Engine&, std::string_view name) = nullptr;
  void (*end_scene_replay)(Engine&) = nullptr;

  // Set by core (start_core). A loaded game drops every drawable and makes
  // the kept ones again without showing the old scene, and closes every
  // open screen as a return to the story does.
  void (*rebuild_drawables)(Engine&, bool reapply_scene) = nullptr;
  void (*return_to_story)(Engine&) = nullptr;
  // The settings screen's window-mode radios and its cancel switch the
  // display (0 done or nothing to change, 1 refused).
  int (*switch_window_mode)(Engine&, int mode) = nullptr;
  // One frame of input, sound and picture while a
  // blocking effect waits in its own loop; returns the frame-skip count.
  int (*inner_frame)(Engine&) = nullptr;
};

// The name of the first unset slot, or nullptr when every slot is set.
const char* missing_service(const Services&);

// Sets the text module's, the staff roll's, the saves' and the viewer's
// slots as absent modules would answer them: nothing is typed, no window
// fades, message lines, speakers, choices, roll lines and roll pictures are
// dropped, nothing is saved, no gallery mark is kept and a replay's end does
// nothing. For running the interpreter alone (its fuzz target, its
// benchmark and its tests).
void set_idle_text_services(Services&);

}  // namespace quor
