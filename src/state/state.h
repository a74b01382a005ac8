#pragma once
// The engine's shared state: the frame clock, the screen geometry, the input
// snapshot of the frame, the mode fields that decide which screen runs and
// which takes the input, the play flags, and the paths and names set at
// start-up. One instance lives in the Engine; every part reads it, the parts
// named in each comment write it.
#include <array>
#include <cstdint>
#include <string>

#include "state/numbers.h"

namespace quor {

// Timing of the main loop.
constexpr int kFramePeriodMs = 16;
constexpr int kSkipThresholdMs = 16;
constexpr int kSkipCeiling = 8;
constexpr int kScriptBudgetMs = 10;
constexpr int kWorkAreaMargin = 64;

// The entry of the name table that holds the save title (TITLE sets it).
constexpr int kSaveTitleEntry = 9;

struct EngineState {
  // Frame clock (main loop).
  int frame_start = 0;     // kit clock at the start of the frame, ms
  int frame_counter = 0;   // frames presented by the main loop
  int frame_skip = 0;      // 0..8 extra steps for frame-driven animations
  int wait_timer = 0;      // ms left of a script wait; a click clears it

  // Screen geometry.
  int screen_width = 640, screen_height = 480;    // logical game screen
  int display_width = 640, display_height = 480;  // graphics mode in use
  int display_depth = 32;
  int screen_offset_x = 0, screen_offset_y = 0;   // logical screen in the surface
  int desktop_width = 0, desktop_height = 0;      // at start-up
  double window_scale = 1.0;

  // Input snapshot of the frame.
  int mouse_x = 0, mouse_y = 0;          // logical-screen coordinates
  int raw_mouse_x = 0, raw_mouse_y = 0;  // surface coordinates
  int mouse_buttons = 0, previous_mouse_buttons = 0;
  int wheel = 0;

  // Mode fields.
  int scene_mode = kSceneStopped;
  int overlay = kOverlayNone;
  int previous_overlay = kOverlayNone;
  int dialog_kind = 0;
  int panel_kind = 0;
  int text_wait = kWaitNone;
  int blocking_visual = kBlockingNone;  // BlockingVisual
  int step_again = 0;

  // Play flags.
  int skip_mode = 0;
  int unread_skip = 0;
  int auto_mode = 0;
  int auto_countdown = 0;
  int already_read = 0;
  int quit_request = 0;
  int names_changed = 0;

  // Paths and names (Shift_JIS).
  std::string game_title;
  std::string current_dir;    // every relative file name is taken from here
  std::string save_folder;
  std::string second_data_folder;
  std::string temp_folder;
  std::array<std::string, 4> default_names;
  // Entries 0-3 the current character names, kSaveTitleEntry the save title;
  // 4-8 stay empty.
  std::array<std::string, 10> name_table;
};

}  // namespace quor
