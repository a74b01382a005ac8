#pragma once
// The viewer (scene mode 5): the picture gallery, the scene recollection,
// display-only pages and the music room, as the game's "_view" rules lay
// them out (viewer_rules.h). Scripts open it with VIEWER n; its mode
// buttons switch between views; the right button or EXIT leaves it and the
// story goes on after the VIEWER command.
//
// Its look is the view's pictures: base, lit and hover (the lit and hover
// pictures are cut over the base where a cell or button is lit or under the
// mouse), the thumbnails "thm1_" + name (lit, hover) and "thm2_" + name
// (base), the plates over locked and partly seen cells, "sys_vw_pp" under
// the page buttons, the digit strip of the completion percentage and, for
// scene pages in the shared-picture mode, "vsc_scene", "vsc_frame" and the
// sliding band "vsc_bc01"-"vsc_bc20".
#include <string_view>

#include "viewer/viewer_state.h"

namespace quor {

struct Engine;

// Gallery marks. The index is built at start-up from "_view" (nothing when
// the game has none); a picture shown as a background, scrolled or named by
// GRA_ENTRY is marked seen by name, letter case aside.
void build_gallery_index(Engine&);
void mark_gallery_seen(Engine&, std::string_view name);

// Opens view n (1-255): nothing when "_view" or the view is missing. The
// story's place is remembered only by the VIEWER command (remember_story_place).
void open_viewer(Engine&, int view);
void remember_story_place(Engine&);
// Leaves the viewer for the story: pictures freed, save lock 2, scene mode
// 1, play state 0 (the state parts also when a replay, not the viewer,
// is running).
void close_viewer(Engine&);
bool viewer_open(const Engine&);

// Builds the pictures of the current page.
void build_viewer_page(Engine&);
// The rectangle of hover target `target` (ViewerTarget) of the open view,
// not present when the view has none or the mouse could not hover it there
// (a cell not seen yet).
ViewerBox viewer_hover_box(const Engine&, int target);
// Every mouse move in scene mode 5, and after the viewer changed.
void hover_viewer(Engine&);
// A press of the left or right button in scene mode 5.
void click_viewer(Engine&, int buttons);

// One frame of the viewer's own time: fades, the zoom, the pan, the sliding
// page; then its draw, and its drawables made again after a device loss.
void viewer_frame(Engine&);
void draw_viewer(Engine&);
void rebuild_viewer_drawables(Engine&);

// The completion percentage of the open view (0 when it counts nothing).
int viewer_percentage(const Viewer&);

// Scene recollection: the scene of cell `cell` is played, then the end of
// the replay (its script returns to call level 1 or jumps away, or the
// player confirms the question) brings the viewer back on the same page.
void start_scene_replay(Engine&, int cell);
void end_scene_replay(Engine&);

}  // namespace quor
