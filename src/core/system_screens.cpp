/*
 * Turns presses on the system panel, answers to dialogs and three script commands into actions. A
 * panel press comes back as a kind and an entry number, which pick either a quick-button action or
 * one of the bar's own; a right click with no panel open goes by a setting instead. Quitting,
 * going back to the title and ending a recollection are asked through a dialog here, and the work
 * itself is done in answer_yes once press_on_dialog has the answer.
 */
#include "core/system_screens.h"

#include "core/display_mode.h"
#include "core/input.h"
#include "core/quick_actions.h"
#include "kit/sjis.h"
#include "player/save_screen.h"
#include "player/saves.h"
#include "player/settings_screen.h"
#include "screens/dialog.h"
#include "screens/panel.h"
#include "script/commands.h"
#include "script/compiled.h"
#include "script/debug.h"
#include "script/interpreter.h"
#include "script/record_format.h"
#include "text/window.h"
#include "viewer/viewer.h"

namespace quor {
namespace {

constexpr const char* kTitleScript = "stitle";

bool in_recollection(const Engine& e) {
  return system_variable(e.vars, kPlayStateVariable) == kPlayStateRecollection;
}

// The pop-up's entries are quick-button actions.
constexpr int kPopUpActions[kPanelEntries] = {kActionHide, kActionSkip, kActionAuto, kActionBacklog,
                                              kActionQuickSave, kActionQuickLoad};

enum BarEntry : int { kBarQuit = 1, kBarTitle = 2, kBarSave = 3, kBarLoad = 4, kBarSettings = 5, kBarWindow = 6 };

void run_bar_entry(Engine& e, int entry) {
  switch (entry) {
    case kBarQuit: ask(e, kDialogQuit); break;
    case kBarTitle: ask(e, in_recollection(e) ? kDialogEndRecollection : kDialogBackToTitle); break;
    case kBarSave: open_save_screen(e, kSaveScreenSave); break;
    case kBarLoad: open_save_screen(e, kSaveScreenLoad); break;
    case kBarSettings: open_settings(e); break;
    case kBarWindow: switch_window_mode(e, 0); break;
    default: break;
  }
}

// Entries count from 1, so the pop-up's table is read at entry - 1: entry 1 gives kActionHide,
// entry 6 kActionQuickLoad. A number outside 1 to kPanelEntries runs nothing, which also keeps the
// table index in range.
void run_panel_entry(Engine& e, const PanelPress& press) {
  if (press.entry < 1 || press.entry > kPanelEntries) return;
  if (press.kind == kPanelPopUp)
    run_quick_action(e, kPopUpActions[press.entry - 1]);
  else
    run_bar_entry(e, press.entry);
}

// The right click with no panel open, by the right-click setting.
void run_right_click_action(Engine& e) {
  // A value other than 0 to 4 does nothing, but press_on_panel still counts the click as taken.
  switch (setting(e.vars, kSettingRightClick)) {
    case 0: open_panel(e, kPanelPopUp); break;
    case 1: run_quick_action(e, kActionHide); break;
    case 2: run_quick_action(e, kActionSkip); break;
    case 3: run_quick_action(e, kActionAuto); break;
    case 4: run_quick_action(e, kActionSettings); break;
    default: break;
  }
}

}  // namespace

bool press_on_panel(Engine& e, int buttons) {
  const EngineState& s = e.state;
  // While a movie drawable exists the press is left to the caller, even with a panel open.
  if (e.objects.movie_drawable != kit::kNoHandle) return false;
  if (s.panel_kind != kPanelNone) {
    PanelPress press = press_open_panel(e, buttons);
    run_panel_entry(e, press);
    // The panel decides whether the press ends here, whatever the entry did, so the right-click
    // action below is not reached while a panel is open.
    return press.taken;
  }
  if (system_variable(e.vars, kPlayStateVariable) != kPlayStateOutside && (buttons & kit::kMouseRight) &&
      s.overlay == kOverlayNone) {
    run_right_click_action(e);
    return true;
  }
  return false;
}

void press_on_dialog(Engine& e, int buttons) {
  if (int kind = press_dialog(e, buttons); kind != kDialogNone) answer_yes(e, kind);
}

// Each way out calls return_to_story before it makes its own change. The four slot questions share
// one handler, which gets the kind to tell them apart; other kinds, such as the name entry, do
// nothing here.
void answer_yes(Engine& e, int kind) {
  switch (kind) {
    case kDialogQuit:
      return_to_story(e);
      e.state.quit_request = 1;
      break;
    case kDialogBackToTitle:
      return_to_story(e);
      // From here on press_on_panel ignores right clicks when no panel is open.
      system_variable(e.vars, kPlayStateVariable) = kPlayStateOutside;
      change_script(e, kTitleScript, false);
      break;
    case kDialogEndRecollection:
      return_to_story(e);
      end_scene_replay(e);  // back to the viewer, on the page it showed
      break;
    case kDialogOverwriteSlot:
    case kDialogDeleteSlot:
    case kDialogLoadSlot:
    case kDialogOverwriteCopy: save_screen_confirmed(e, kind); break;
    default: break;
  }
}

void ask_to_quit(Engine& e) { ask(e, in_recollection(e) ? kDialogEndRecollection : kDialogQuit); }

namespace {

int exit_game(Engine& e, const CommandRecord&) {
  // Written before the question is asked, so the system save is updated even when the player then
  // decides not to quit.
  write_system_save(e);
  ask(e, kDialogQuit);
  return kStepYield;
}

int set_name(Engine& e, const CommandRecord&) {
  ask(e, kDialogNameEntry);
  return kStepYield;
}

// WEB: full screen gives way to the window first, so the page or file opens
// where the player sees it. The text goes to the desktop's handler as one
// argument; no shell reads it.
int open_web_address(Engine& e, const CommandRecord& r) {
  const int mode = setting(e.vars, kSettingWindowMode);
  if (mode == kModeFullScreen || mode == kModeFullScreen1280) switch_window_mode(e, kModeWindow);
  const std::string address(r.text(e, 0));
  // An empty address is skipped without a report. The desktop gets the address in UTF-8, while the
  // report keeps the script's own text.
  if (!address.empty() && !kit::open_address(e.kit, kit::sjis_to_utf8(address)))
    report_script_error(e, "WEB:", address, " を開けない");
  return kStepYield;
}

}  // namespace

void register_system_screen_commands(CommandTable& table) {
  set_handler(table, RecordKind::exitgame, exit_game);
  set_handler(table, RecordKind::setname, set_name);
  set_handler(table, RecordKind::web, open_web_address);
}

}  // namespace quor
