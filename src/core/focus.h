#pragma once
// A controller's focus: the controls of the screen in front, as rectangles,
// and the step from one to the next in a direction. The focus is where the
// mouse is: moving it warps the mouse to the next control's centre, so the
// hover rule of every screen (highlights, captions, the quick buttons'
// pictures) works as it does for the mouse, and A is a left click there.
//
// The list is read from the records the screens already keep for their own
// hit-testing (the dialog's buttons, the panel's entries, the save screen's
// layout, the settings regions, the backlog's voice buttons, the viewer's
// boxes, the choices and the quick buttons), in the order input offers a
// press to its owners: only the owner that would take the press lists its
// controls.
#include <vector>

#include "core/engine.h"

namespace quor {

enum FocusDirection : int { kFocusUp = 1, kFocusDown, kFocusLeft, kFocusRight };

// The controls that would take a press now, in screen coordinates (x2 and
// y2 exclusive); empty when no control takes one (a timed notice, a movie,
// the in-window backlog).
std::vector<Rect16> focus_targets(const Engine&);

// The index of the control to focus when moving `direction` from the point
// x, y: from the control holding the point, the nearest whose centre lies
// that way (distance along the direction plus twice the distance across it,
// the earlier in the list on a tie), itself when none does; from no control,
// the first. -1 for an empty list.
int next_focus(const std::vector<Rect16>& targets, int x, int y, int direction);

// Moves the focus and warps the mouse to the centre of the control found
// (a slider's knob, not its middle, so that A leaves its value). False when
// there was no control to go to.
bool move_focus(Engine&, int direction);
// Focuses the first control of the list, wherever the mouse is.
bool focus_first(Engine&);

}  // namespace quor
