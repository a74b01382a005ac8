/*
 * Drives the game frame by frame. Each pass of the loop stamps the start time, runs one frame
 * step, handles window messages, measures the skip count and presents. The step is a chain of
 * early exits that each still compose the picture, so input, timers, dialogs and overlay screens
 * can hold the scene back without freezing the display. The skip count travels through the engine
 * state and is used in the pass after the one that measured it.
 */
#include "core/main_loop.h"

#include "core/input.h"
#include "core/frame.h"
#include "player/backlog.h"
#include "player/settings_screen.h"
#include "screens/staff_roll.h"
#include "script/interpreter.h"
#include "sound/sound.h"
#include "text/typing.h"
#include "text/window.h"
#include "viewer/viewer.h"

namespace quor {
namespace {

// Called before the present, so time spent presenting does not count as lateness.
void measure_frame(Engine& e) {
  e.state.frame_skip = compute_frame_skip(kit::now_ms(e.kit) - e.state.frame_start);
}

// Story scene work of one frame: click waits that skip or auto mode end, the
// sound waits, the script's step loop, and one frame of message typing.
void story_frame(Engine& e) {
  EngineState& s = e.state;
  auto end_page = [&] { clear_page(e); };
  auto voice_playing = [&] { return is_voice_playing(e); };
  auto effect_playing = [&] { return is_effect_playing(e); };
  if (s.skip_mode) {
    // The page has to end while text_wait still names the page click; the next line clears it. The
    // switch below then sees no wait and runs the script in this same frame.
    if (s.text_wait == kWaitPageClick) end_page();
    if (s.text_wait == kWaitPageClick || s.text_wait == kWaitLineClick) s.text_wait = kWaitNone;
  }
  switch (s.text_wait) {
    case kWaitNone:
      run_story_steps(e);
      break;
    case kWaitPageClick:
    case kWaitLineClick:
      if (s.auto_mode) {
        if (s.auto_countdown != 0) {
          --s.auto_countdown;
          // A voice that outlasts the countdown holds it at 1, so it reaches 0 and is tested again
          // each frame until the voice stops.
          if (s.auto_countdown == 0 && voice_playing()) s.auto_countdown = 1;
        }
        if (s.auto_countdown == 0) {
          if (s.text_wait == kWaitPageClick) end_page();
          s.text_wait = kWaitNone;
        }
      }
      break;
    case kWaitVoice:
      if (!voice_playing()) s.text_wait = kWaitNone;
      break;
    case kWaitEffect:
      if (!effect_playing()) s.text_wait = kWaitNone;
      break;
    case kWaitVoiceAndEffect:
      if (!voice_playing() && !effect_playing()) s.text_wait = kWaitNone;
      break;
    default:
      break;
  }
  type_message_frame(e);
}

// Staff roll work of one frame: the script runs one step when the roll asks
// for its next line, then the lines and pictures move on.
void roll_scene_frame(Engine& e) {
  if (e.roll.line_wanted) interpreter_step(e);
  roll_frame(e);
}

}  // namespace

int compute_frame_skip(int elapsed_ms) {
  // 40 ms gives 2 and 143 ms gives 8, but 150 ms gives 9, which is past the ceiling and becomes 0,
  // so a long stall does not make animations jump.
  if (elapsed_ms < kSkipThresholdMs) return 0;
  int skip = elapsed_ms / kFramePeriodMs;
  return skip > kSkipCeiling ? 0 : skip;
}

void frame_step(Engine& e) {
  EngineState& s = e.state;
  if (read_input(e)) return compose_frame(e);
  sound_frame(e);
  if (s.wait_timer != 0) {
    // Skipped frames count as waited time: with a skip of 2, three periods or 48 ms come off. The
    // clamp matters because a value other than 0 means still waiting.
    s.wait_timer = std::max(0, s.wait_timer - kFramePeriodMs * (s.frame_skip + 1));
    return compose_frame(e);
  }
  if (s.blocking_visual != 0 || s.dialog_kind != 0) return compose_frame(e);
  // Must compare before the next line overwrites previous_overlay, or the closing of an overlay
  // would go unnoticed.
  if (s.overlay == kOverlayNone && s.previous_overlay != kOverlayNone) update_buttons(e);  // the window refresh
  s.previous_overlay = s.overlay;
  if (s.overlay == kOverlayBacklog) backlog_screen_frame(e);  // a held scroll button
  if (s.overlay == kOverlaySettings) settings_frame(e);
  if (s.overlay >= kOverlayWindowHidden && s.overlay <= kOverlaySaveLoad) return compose_frame(e);
  if (s.scene_mode == kSceneStory)
    story_frame(e);
  else if (s.scene_mode == kSceneStaffRoll)
    roll_scene_frame(e);
  else if (s.scene_mode == kSceneViewer)
    viewer_frame(e);
  compose_frame(e);
}

// Restarts the shared frame_start, so after a blocking effect the outer loop measures only from
// the start of the last inner frame. The skip count is returned and not stored in the state.
int inner_frame(Engine& e) {
  e.state.frame_start = kit::now_ms(e.kit);
  read_input(e);
  sound_frame(e);
  compose_frame(e);
  int skip = compute_frame_skip(kit::now_ms(e.kit) - e.state.frame_start);
  kit::present(e.kit);
  return skip;
}

void run_main_loop(Engine& e) {
  EngineState& s = e.state;
  while (s.quit_request == 0) {
    s.frame_start = kit::now_ms(e.kit);
    frame_step(e);
    if (kit::process_messages(e.kit) == -1) break;
    measure_frame(e);
    kit::present(e.kit);
    ++s.frame_counter;
  }
}

}  // namespace quor
