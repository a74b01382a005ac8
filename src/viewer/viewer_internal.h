#pragma once
// What the viewer's files share among themselves.
#include "core/engine.h"
#include "viewer/viewer.h"
#include "viewer/viewer_rules.h"

namespace quor {

// Loads "_view" into the rule slot and reads it into e.viewer.rules,
// reporting every problem line; false when the script cannot be loaded.
bool read_rules(Engine&);
// The cell states of every page of `view` and the percentage's counts; a
// gallery without PLATE2 marks every picture of a partly seen entry seen.
void compute_cell_states(Engine&, const ViewRules& view);
bool picture_seen(const Engine&, int mark);

const ViewRules& open_view(const Engine&);
// The rectangle of a hover target of the open view (not present when the
// view has none).
ViewerBox target_box(const Engine&, int target);
int cell_state(const Engine&, int cell);  // of the current page, 0 outside 1-50
// Redraws the caption line with the hovered scene's caption.
void draw_caption(Engine&);
void free_viewer_pictures(Engine&);
void close_enlarged(Engine&);

}  // namespace quor
