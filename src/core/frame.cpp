#include "core/frame.h"

#include "graphics/compose.h"
#include "graphics/moves.h"
#include "graphics/objects.h"
#include "graphics/rebuild.h"
#include "graphics/transition.h"
#include "player/backlog.h"
#include "player/save_screen.h"
#include "player/settings_screen.h"
#include "screens/dialog.h"
#include "screens/panel.h"
#include "screens/staff_roll.h"
#include "text/choices.h"
#include "text/window.h"
#include "viewer/viewer.h"

namespace quor {
namespace {

// The running scene; false when the frame ends without the transition.
bool draw_running_scene(Engine& e) {
  const bool window_backlog = e.state.overlay == kOverlayWindowBacklog;
  switch (e.state.scene_mode) {
    case kSceneClickMap:
      if (window_backlog) break;  // past pages show in the window, over their own scene
      draw_click_map(e);
      return true;
    case kSceneNone: return true;
    case kSceneViewer: draw_viewer(e); return true;
    case kSceneStaffRoll:
      if (draw_roll(e)) rebuild_drawables(e, false);  // the roll has faded out and emptied the cache
      return false;
    case kSceneBlank: return false;
    default: break;
  }
  draw_scene(e);
  draw_window_block(e);
  draw_objects(e, 2, e.layers.shake_x, e.layers.shake_y);
  if (window_backlog) return false;
  if (e.state.scene_mode == kSceneChoice) draw_choices(e);
  return true;
}

// The dialog and the panel take the input wherever they are open, so they
// are drawn over every scene, the movie and the panic picture too.
void draw_system_screens(Engine& e) {
  draw_dialog(e);
  draw_panel(e);
}

}  // namespace

void compose_frame(Engine& e) {
  EngineState& s = e.state;
  refresh_text_layer(e);
  kit::set_draw_target(e.kit, kit::kBackBuffer);
  if (!background_covers_target(e)) kit::clear_target(e.kit);
  kit::set_blend(e.kit, kit::Blend::Alpha, 255);
  if (draw_movie(e) || draw_scroll(e)) {
    draw_system_screens(e);
    s.frame_skip = 0;  // a playing movie or a running scroll takes the whole frame
    return;
  }
  bool transition_runs = false;
  if (s.overlay == kOverlayPanic) {
    draw_panic_picture(e);
  } else if (system_variable(e.vars, kObjectModeVariable) == kObjectsOnly) {
    draw_objects(e, 1);
    end_scene_effects(e);  // nothing of the scene is drawn to run them
  } else {
    transition_runs = draw_running_scene(e);
    if (transition_runs) {  // the overlay screens: over the scene, under the dialog and the panel
      draw_backlog_screen(e);
      draw_save_screen(e);
      draw_settings(e);
    }
  }
  draw_system_screens(e);
  if (transition_runs) {
    transition_frame(e);
    kit::set_blend(e.kit, kit::Blend::Alpha, 255);
  }
  s.frame_skip = 0;
}

void rebuild_drawables(Engine& e, bool reapply_scene) {
  delete_every_drawable(e.kit);
  rebuild_window_drawables(e);
  forget_choice_drawables(e);
  forget_graphics_drawables(e);
  rebuild_object_drawables(e);
  rebuild_save_screen_drawables(e);
  rebuild_backlog_drawables(e);
  rebuild_viewer_drawables(e);
  rebuild_settings_drawables(e);
  rebuild_dialog_drawables(e);
  rebuild_panel_drawable(e);
  rebuild_roll_drawables(e);
  if (!reapply_scene) return;
  switch (e.state.scene_mode) {
    case kSceneStory:
      reapply_layers(e);
      reapply_face(e);
      break;
    case kSceneChoice:
      reapply_layers(e);
      rebuild_choice_drawables(e);
      break;
    case kSceneClickMap: rebuild_choice_drawables(e); break;
    default: break;
  }
}

}  // namespace quor
