/*
 * Turns an action number into calls on the window, sound, save and dialog code. One guard refuses
 * the action outright; past it, the cases for saving, loading and settings apply limits of their
 * own, and control ends in a shared tail that refreshes the buttons.
 */
#include "core/quick_actions.h"

#include "core/system_screens.h"
#include "player/backlog.h"
#include "player/save_screen.h"
#include "player/saves.h"
#include "player/settings_screen.h"
#include "screens/dialog.h"
#include "sound/sound.h"
#include "text/typing.h"
#include "text/window.h"

namespace quor {

// The numbered player actions of the quick buttons, keys and panels; none
// runs while an overlay screen is open or outside the story's scenes.
void run_quick_action(Engine& e, int n) {
  EngineState& s = e.state;
  if (s.overlay != kOverlayNone || s.scene_mode < kSceneStory || s.scene_mode > 4) return;
  // The lock works in levels: 0 allows everything, 1 stops saving, 2 stops loading as well, and 3
  // also keeps the settings closed.
  const int save_lock = system_variable(e.vars, kSaveLockVariable);
  const int play_state = system_variable(e.vars, kPlayStateVariable);
  switch (n) {
    case kActionSkip: toggle_skip(e); break;
    case kActionHide: hide_window_by_player(e); break;
    case kActionBacklog:  // always the screen, whatever view the wheel opens
      finish_typing(e);
      open_backlog_screen(e);
      break;
    case kActionAuto: toggle_auto(e); break;
    case kActionQuickSave:
      if (save_lock != 0 || play_state != kPlayStatePlaying) break;
      finish_typing(e);
      if (quick_save(e) == 0) ask(e, kDialogNotice);  // "セーブしました"
      break;
    case kActionQuickLoad:
      if (save_lock > 1) break;
      finish_typing(e);
      quick_load(e);
      break;
    case kActionSave:
      if (save_lock == 0) open_save_screen(e, kSaveScreenSave);
      break;
    case kActionLoad:
      finish_typing(e);
      if (save_lock <= 1) open_save_screen(e, kSaveScreenLoad);
      break;
    case kActionSettings:
      if (save_lock <= 2) open_settings(e);
      break;
    // Passes a copy, so the argument does not refer to the sound state's own field while the voice
    // starts.
    case kActionReplayVoice: play_voice(e, std::string(e.sound.last_voice_name)); break;
    case kActionExtra: finish_typing(e); break;
    case kActionPanic: show_panic(e); break;
    case kActionQuit:
    case kActionQuit + 1:
    case kActionQuit + 2:
    case kActionQuit + 3: ask_to_quit(e); break;
    default: break;
  }
  // Cases that break early come here too, so the hover is cleared even when the lock refused the
  // action.
  update_buttons(e);
  e.window.hovered_button = 0;
}

}  // namespace quor
