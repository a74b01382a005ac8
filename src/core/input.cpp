#include "core/input.h"

#include <filesystem>

#include "core/display_mode.h"
#include "core/gamepad.h"
#include "core/quick_actions.h"
#include "core/screenshot.h"
#include "core/startup.h"
#include "core/system_screens.h"
#include "graphics/objects.h"
#include "graphics/transition.h"
#include "kit/sjis.h"
#include "player/backlog.h"
#include "player/save_screen.h"
#include "player/settings_screen.h"
#include "screens/dialog.h"
#include "screens/panel.h"
#include "screens/staff_roll.h"
#include "script/interpreter.h"
#include "sound/sound.h"
#include "text/choices.h"
#include "text/typing.h"
#include "text/window.h"
#include "viewer/viewer.h"

namespace quor {
namespace {


int play_state(const Engine& e) { return system_variable(e.vars, kPlayStateVariable); }

bool mouse_outside_screen(const EngineState& s) {
  return s.mouse_x >= s.screen_width || s.mouse_y >= s.screen_height;
}

void stop_voice_on_click(Engine& e) {
  if (setting(e.vars, kSettingVoiceOnClick) == 0) stop_voice(e);
}

// A dropped file starts the script of its name from the beginning.
void start_dropped_script(Engine& e, const std::string& path) {
  std::string stem = std::filesystem::path(path).stem().string();
  std::optional<std::string> name = kit::utf8_to_sjis(stem);
  if (!name || name->empty()) return;
  return_to_story(e);
  // The story leaves a running roll for good: it must not keep the music
  // falling silent at its first wrap.
  if (e.state.scene_mode == kSceneStaffRoll) stop_roll(e);
  e.state.scene_mode = kSceneStory;
  change_script(e, *name, false);
}

// The window menu's commands, in the order they are asked for.
bool read_window_menu(Engine& e) {
  struct Command {
    const char* caption;
    int question;     // the dialog it opens, or 0
    int save_screen;  // the save screen's mode it opens, or -1
    bool settings;    // opens the settings screen
  };
  static constexpr Command kCommands[] = {
      {"セーブ", 0, kSaveScreenSave, false}, {"ロード", 0, kSaveScreenLoad, false}, {"設定", 0, -1, true},
      {"回想終了", kDialogEndRecollection, -1, false}, {"タイトルへ戻る", kDialogBackToTitle, -1, false},
      {"ゲーム終了", kDialogQuit, -1, false},
  };
  for (const Command& command : kCommands) {
    if (!kit::menu_was_chosen(e.kit, kit::sjis(command.caption))) continue;
    if (command.question != 0) ask(e, command.question);
    if (command.save_screen >= 0) open_save_screen(e, command.save_screen);
    if (command.settings) open_settings(e);
    return true;
  }
  return false;
}

bool read_size_menu(Engine& e) {
  if (kit::menu_was_chosen(e.kit, kit::sjis("標準サイズ"))) {
    kit::menu_remove(e.kit, kit::sjis("標準サイズ"));
    e.state.window_scale = standard_window_scale(e);
    e.input.standard_size_menu = false;
    kit::set_window_scale(e.kit, e.state.window_scale);
  }
  if (!kit::menu_was_chosen(e.kit, kit::sjis("最大化"))) return false;
  switch_window_mode(e, kModeMaximised);
  return true;
}

// The player dragged the window frame: offer the way back to the standard size.
void track_window_scale(Engine& e) {
  double scale = kit::window_scale(e.kit);
  if (scale == e.state.window_scale) return;
  if (scale != standard_window_scale(e) && !e.input.standard_size_menu) {
    kit::menu_add(e.kit, "", kit::sjis("標準サイズ"));
    e.input.standard_size_menu = true;
  }
  e.state.window_scale = scale;
}

bool read_mouse_and_buttons(Engine& e) {
  EngineState& s = e.state;
  int x = 0, y = 0;
  kit::mouse_position(e.kit, x, y);
  s.raw_mouse_x = x;
  s.raw_mouse_y = y;
  if (x - s.screen_offset_x != s.mouse_x || y - s.screen_offset_y != s.mouse_y) {
    s.mouse_x = x - s.screen_offset_x;
    s.mouse_y = y - s.screen_offset_y;
    on_mouse_moved(e);
  }
  int now = kit::mouse_buttons(e.kit) | pad_mouse_buttons(e);
  int before = s.mouse_buttons;
  s.previous_mouse_buttons = before;
  s.mouse_buttons = now;
  system_variable(e.vars, kMouseButtonsVariable) = now;
  if (now == before) return false;
  int pressed = (now ^ before) & now;
  if (pressed != 0 && on_button_pressed(e, pressed)) return true;
  int released = (now ^ before) & before;
  return released != 0 && on_button_released(e, released);
}

bool read_keys(Engine& e) {
  const auto& previous = e.input.key_buffers[static_cast<std::size_t>(e.input.key_buffer_index)];
  e.input.key_buffer_index ^= 1;
  auto& current = e.input.key_buffers[static_cast<std::size_t>(e.input.key_buffer_index)];
  kit::read_keys(e.kit, current.data());
  // Ascending scan: the first handler that takes a change ends the frame's
  // scan, and later changes of this frame are not delivered.
  for (int code = 0; code < 256; ++code) {
    auto k = static_cast<std::size_t>(code);
    if (current[k] == previous[k]) continue;
    bool taken = current[k] ? on_key_pressed(e, code) : on_key_released(e, code);
    if (taken) return true;
  }
  return false;
}

// A click on a hidden window shows it again at the step it was hidden with.
bool show_hidden_window(Engine& e) {
  if (window_fading(e)) return false;
  start_window_fade_in(e, e.window.fade_style);
  e.state.overlay = kOverlayNone;
  return true;
}

// Blocking visual states: a movie stops (the click does nothing else), a
// timed picture ends and takes the click. Returns 1 taken, 0 not taken, -1
// when the press goes on.
int press_on_blocking_visual(Engine& e) {
  EngineState& s = e.state;
  if (s.blocking_visual == kBlockingUncuttable) {
    if (e.objects.movie_drawable != kit::kNoHandle) stop_movie(e);  // (its sound too, at once)
    return 0;
  }
  if (s.blocking_visual == kBlockingTransition) {
    system_variable(e.vars, kEffectCut) = 1;
    end_transition(e);
    return 1;
  }
  return -1;
}

// The overlay screen's share of a press; -1 when it goes on to the scene.
int press_on_overlay(Engine& e, int bits) {
  EngineState& s = e.state;
  switch (s.overlay) {
    case kOverlayWindowHidden: return show_hidden_window(e) ? 1 : 0;
    case kOverlayBacklog:
      click_backlog_screen(e, bits);
      return 1;
    case kOverlayWindowBacklog:
      click_window_backlog(e, bits);
      return 1;
    case kOverlaySettings:
      click_settings(e, bits);
      return 1;
    case kOverlaySaveLoad:
      click_save_screen(e, bits);
      return 1;
    case kOverlayPanic:
      s.overlay = kOverlayNone;
      apply_sound_volumes(e);
      close_panic_picture(e);
      return 1;
    default: return -1;
  }
}

// A left click in the story: finish the message, end the page or the line wait.
bool story_click(Engine& e, int bits) {
  EngineState& s = e.state;
  if (!(bits & kit::kMouseLeft)) return false;
  switch (s.text_wait) {
    case kWaitNone: finish_typing(e); return true;
    case kWaitPageClick:
      clear_page(e);
      s.text_wait = kWaitNone;
      return true;
    case kWaitLineClick: s.text_wait = kWaitNone; return true;
    default: return false;
  }
}

bool press_in_story(Engine& e, int bits) {
  EngineState& s = e.state;
  if (mouse_outside_screen(s)) return false;
  if (s.skip_mode != 0) {
    s.skip_mode = 0;
    s.unread_skip = 0;
    update_buttons(e);
    return true;
  }
  if (s.auto_mode != 0) {
    s.auto_mode = 0;
    update_buttons(e);
    return true;
  }
  if (int action = click_button(e)) {
    run_quick_action(e, action);
    return true;
  }
  return story_click(e, bits);
}


bool space_key(Engine& e) {
  if (e.state.overlay == kOverlayWindowHidden) {
    if (e.window.fade_out != 0) return false;
    start_window_fade_in(e, e.window.fade_style);
    e.state.overlay = kOverlayNone;
    return true;
  }
  if (window_shown(e)) run_quick_action(e, kActionHide);
  return true;
}

bool arrow_key(Engine& e, int movement) {
  e.state.wheel = movement;
  return on_wheel(e);
}

}  // namespace

bool read_input(Engine& e) {
  const auto& dropped = kit::dropped_files(e.kit);
  if (!dropped.empty()) {
    std::string path = dropped.back();
    kit::clear_dropped_files(e.kit);
    start_dropped_script(e, path);
    return true;
  }
  if (!kit::window_active(e.kit)) return false;
  if (read_window_menu(e) || read_size_menu(e)) return true;
  track_window_scale(e);
  if (read_pad(e)) return true;
  if (read_mouse_and_buttons(e)) return true;
  e.state.wheel = kit::read_wheel(e.kit);
  if (e.state.wheel != 0 && on_wheel(e)) return true;
  return read_keys(e);
}

bool on_button_pressed(Engine& e, int bits) {
  EngineState& s = e.state;
  // An open dialog is above everything, the panel included: a right click on
  // a question answers no rather than opening the pop-up.
  const bool in_panel_scene = s.scene_mode >= kSceneStory && s.scene_mode <= kSceneViewer;
  if (s.dialog_kind == kDialogNone && in_panel_scene && press_on_panel(e, bits)) return true;
  if (s.mouse_y < 0) return false;
  if (s.dialog_kind != kDialogNone) {
    press_on_dialog(e, bits);
    return true;
  }
  if (int taken = press_on_blocking_visual(e); taken >= 0) return taken == 1;
  s.wait_timer = 0;
  stop_voice_on_click(e);
  if (int taken = press_on_overlay(e, bits); taken >= 0) return taken == 1;
  switch (s.scene_mode) {
    case kSceneStory: return press_in_story(e, bits);
    case kSceneChoice:
      if (int action = click_button(e))
        run_quick_action(e, action);
      else
        choose(e);
      return true;
    case kSceneClickMap: choose(e); return true;
    case kSceneStaffRoll: roll_click(e, bits); return true;
    case kSceneViewer: click_viewer(e, bits); return true;
    default: return story_click(e, bits);
  }
}

// The backlog screen takes a release (its held buttons look at the button
// state every frame, so the release itself has nothing to do).
bool on_button_released(Engine& e, int) { return e.state.overlay == kOverlayBacklog; }

void on_mouse_moved(Engine& e) {
  const EngineState& s = e.state;
  if (s.dialog_kind != kDialogNone) return hover_dialog(e);
  if (s.overlay == kOverlaySaveLoad) return hover_save_screen(e);
  if (s.overlay == kOverlaySettings) return hover_settings(e);
  if (s.overlay == kOverlayBacklog) return hover_backlog_screen(e);
  switch (s.scene_mode) {
    case kSceneStory:
      hover_panel(e);
      update_buttons(e);
      break;
    case kSceneChoice:
      hover_panel(e);
      update_buttons(e);
      hit_test(e);
      break;
    case kSceneClickMap:
      hover_panel(e);
      hit_test(e);
      break;
    case kSceneViewer:
      hover_panel(e);
      hover_viewer(e);
      break;
    default: break;
  }
}

bool on_wheel(Engine& e) {
  EngineState& s = e.state;
  if (s.dialog_kind != 0) return true;
  if (play_state(e) == 0) return false;
  switch (s.overlay) {
    case kOverlayBacklog: wheel_backlog_screen(e, s.wheel); return true;
    case kOverlayWindowBacklog: wheel_window_backlog(e, s.wheel); return true;
    // The panic picture hides the game: the wheel must not open the backlog over it.
    case kOverlayPanic:
    case kOverlayWindowHidden:
    case kOverlaySettings:
    case kOverlaySaveLoad: return false;
    default: break;
  }
  if (s.scene_mode >= kSceneStory && s.scene_mode <= kSceneClickMap) {
    if (mouse_outside_screen(s)) return false;
    if (s.wheel < 0) {
      stop_voice_on_click(e);
      switch (s.text_wait) {
        case kWaitNone: finish_typing(e); break;
        case kWaitPageClick:
          clear_page(e);
          s.text_wait = kWaitNone;
          break;
        case kWaitLineClick: s.text_wait = kWaitNone; break;
        default: break;
      }
      return true;
    }
    // The wheel away from the player opens the backlog (setting 56 picks the view).
    if (s.wheel > 0 && e.typing.state == kTypingIdle) {
      open_backlog(e);
      return true;
    }
  }
  return false;
}

bool on_key_pressed(Engine& e, int code) {
  EngineState& s = e.state;
  if (s.dialog_kind == kDialogNameEntry) return true;  // the dialog's text field gets the typing
  const bool playing = play_state(e) != 0;
  switch (code) {
    case kKeyEsc: return on_button_pressed(e, kit::kMouseRight);
    case kKeyEnter: return on_button_pressed(e, kit::kMouseLeft);
    case kKeyBackspace:
      if (!playing) return false;
      run_quick_action(e, kActionBacklog);
      return true;
    case kKeyW:
      switch_window_mode(e, setting(e.vars, kSettingWindowMode) == kModeMaximised ? kModeWindow : kModeMaximised);
      return true;
    case kKeyR:
      if (!playing) return false;
      run_quick_action(e, kActionReplayVoice);
      return true;
    case kKeyLeftCtrl:
    case kKeyRightCtrl:
      if (s.already_read != 0 || setting(e.vars, kSettingSkip) == 2) s.skip_mode = 1;
      return true;
    case kKeyA:
      if (!playing) return false;
      run_quick_action(e, kActionAuto);
      return true;
    case kKeyS:
      if (play_state(e) != 1) return false;
      run_quick_action(e, kActionQuickSave);
      return true;
    case kKeyL: run_quick_action(e, kActionQuickLoad); return true;
    case kKeySpace: return playing && space_key(e);
    case kKeyUp: return playing && arrow_key(e, 2);
    case kKeyDown: return playing && arrow_key(e, -2);
    case kKeyF12:
      take_screenshot(e);
      return true;
    default: return false;
  }
}

bool on_key_released(Engine& e, int code) {
  if (code != kKeyLeftCtrl && code != kKeyRightCtrl) return false;
  e.state.skip_mode = 0;
  return true;
}

void return_to_story(Engine& e) {
  EngineState& s = e.state;
  // The settings screen keeps what the player chose.
  if (s.overlay == kOverlaySaveLoad) close_save_screen(e);
  if (s.overlay == kOverlaySettings) close_settings(e, false);
  close_backlog(e);
  if (s.overlay >= kOverlayWindowHidden && s.overlay <= kOverlaySettings) s.overlay = kOverlayNone;
  system_variable(e.vars, kTintColour) = 0;
  system_variable(e.vars, kWindowShownVariable) = 0;
  if (play_state(e) == kPlayStateRecollection) {
    close_viewer(e);
    system_variable(e.vars, kPlayStateVariable) = kPlayStateOutside;
  }
  switch (s.scene_mode) {
    case kSceneChoice:
      close_choices(e);
      s.scene_mode = kSceneStory;
      break;
    case kSceneClickMap:
      close_click_map(e);
      s.scene_mode = kSceneStory;
      break;
    case kSceneViewer:
      close_viewer(e);
      s.scene_mode = kSceneStory;
      break;
    default: break;
  }
  s.text_wait = kWaitNone;
  clear_page(e);
}

}  // namespace quor
