/*
 * Builds, afresh on each call, the rectangles that the screen in front would react to, and moves
 * the mouse between them. focus_targets picks one owner and that owner's helper appends its
 * rectangles in a fixed order; next_focus then chooses an index from geometry alone, and
 * move_focus warps the mouse there. No focus is stored: the mouse position is the only record of
 * it, so a step starts from wherever the mouse is. The rectangles leave out the screen offset,
 * which is subtracted from the mouse before the search and added back before a warp.
 */
#include "core/focus.h"

#include <cstdlib>
#include <limits>

#include "kit/kit.h"
#include "player/backlog.h"
#include "player/save_screen.h"
#include "player/settings_screen.h"
#include "screens/panel.h"
#include "text/window.h"
#include "viewer/viewer.h"

namespace quor {
namespace {

bool has_area(const Rect16& r) { return r.x2 > r.x1 && r.y2 > r.y1; }

// Drops a box without area. With x2 and y2 exclusive it would hold no point, so after a warp to it
// next_focus would find no current control and start over at the first.
void add(std::vector<Rect16>& out, const Rect16& r) {
  if (has_area(r)) out.push_back(r);
}

Rect16 sized(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

void dialog_targets(const Engine& e, std::vector<Rect16>& out) {
  const Dialog& d = e.dialog;
  switch (e.state.dialog_kind) {
    case kDialogNotice: return;  // it closes itself and shows no buttons
    // These two kinds have a single button, which takes the place of the no button.
    case kDialogMessage:
    case kDialogNameEntry: return add(out, sized(d.no_x, d.no_y, d.button_width, d.button_height));
    default:
      add(out, sized(d.yes_x, d.yes_y, d.button_width, d.button_height));
      add(out, sized(d.no_x, d.no_y, d.button_width, d.button_height));
  }
}

void panel_targets(const Engine& e, std::vector<Rect16>& out) {
  const SystemPanel& p = e.panel;
  for (int i = 0; i < kPanelEntries; ++i) {
    // A disabled entry is skipped but keeps its place: with entry 1 disabled, entry 2 still lies
    // two rows down in the pop-up.
    if (!p.enabled[static_cast<std::size_t>(i)]) continue;
    if (e.state.panel_kind == kPanelPopUp) {
      add(out, sized(p.x, p.y + kPopUpRow * i, kPopUpWidth, kPopUpRow));
    } else {
      // The bar lies along the top edge of the surface, above a screen placed lower.
      add(out, sized(kBarCell * i, -e.state.screen_offset_y, kBarCell, kBarHeight));
    }
  }
}

void save_screen_targets(const Engine& e, std::vector<Rect16>& out) {
  const SaveLayout layout = save_layout(e.config);
  for (int i = 0; i < kSlotsPerPage; ++i) add(out, slot_rect(layout, i));
  for (int page = 0; page < kSlotsPerPage; ++page) add(out, tab_rect(layout, page));
  for (int target = kSaveTargetDelete; target <= kSaveTargetToLoad; ++target) {
    const Rect16 r = button_rect(layout, target);
    if (button_present(r)) add(out, r);
  }
}

void settings_targets(const Engine& e, std::vector<Rect16>& out) {
  if (e.settings.font_list.open) return;  // its names are not listed (docs/controllers.md)
  const int knob_width = e.settings.pictures[kSettingsPictureKnob].width;
  for (int region = 0; region < kSettingsRegions; ++region) {
    const Rect16& r = e.config.settings_regions[static_cast<std::size_t>(region)];
    const int state = e.config.settings_region_state[static_cast<std::size_t>(region)];
    // A region in state 0 is left out even when it has an area.
    if (state == 0 || !has_area(r)) continue;
    const int field = slider_field(region);
    // Only the knob's present place is listed for a slider, so its rectangle moves with the
    // setting. With a knob width of 0 the whole region stands in.
    if (field >= 0 && knob_width > 0) {
      const int x = knob_x(r, knob_width, setting(e.vars, field));
      add(out, {x, r.y1, x + knob_width, r.y2});
    } else {
      add(out, r);
    }
    if (state == 2) {
      add(out, step_button_rect(e.config, r, kSliderMinus));
      add(out, step_button_rect(e.config, r, kSliderPlus));
    }
  }
}

void backlog_targets(const Engine& e, std::vector<Rect16>& out) {
  const BacklogLayout l = backlog_layout(e.config);
  for (int n = 0; n < visible_lines(l); ++n) {
    if (e.backlog.line_voices[static_cast<std::size_t>(n)].empty()) continue;
    add(out, sized(l.voice_x, l.text_y + n * l.line_height, kVoiceButtonWidth, l.line_height));
  }
}

void quick_button_targets(const Engine& e, std::vector<Rect16>& out) {
  if (!window_shown(e) || e.state.blocking_visual != kBlockingNone) return;
  const bool absolute = e.config.absolute_buttons;
  // Button positions count from the window's corner unless the configuration makes them absolute.
  const int x0 = absolute ? 0 : e.window.layout.window_x, y0 = absolute ? 0 : e.window.layout.window_y;
  for (int n = 1; n <= kQuickButtons; ++n) {
    const QuickButton& b = e.window.buttons[static_cast<std::size_t>(n - 1)];
    // Buttons are numbered from 1 but stored from 0, so button 1 is buttons[0].
    if (b.state < 0 || !button_available(e, n)) continue;
    add(out, sized(x0 + b.x, y0 + b.y, b.pictures[0].width, b.pictures[0].height));
  }
}

void choice_targets(const Engine& e, std::vector<Rect16>& out) {
  for (int i = 0; i < e.choices.count && i < kMaxChoiceItems; ++i) {
    const ChoiceItem& item = e.choices.items[static_cast<std::size_t>(i)];
    add(out, {item.x1, item.y1, item.x2, item.y2});
  }
}

void viewer_targets(const Engine& e, std::vector<Rect16>& out) {
  if (e.viewer.enlarged != 0) return;  // A shows the next picture, B closes it
  for (int target = kViewerTargetCell; target < kViewerTargets; ++target) {
    const ViewerBox box = viewer_hover_box(e, target);
    if (box.present) add(out, {box.x1, box.y1, box.x2, box.y2});
  }
}

void scene_targets(const Engine& e, std::vector<Rect16>& out) {
  switch (e.state.scene_mode) {
    case kSceneStory: return quick_button_targets(e, out);
    case kSceneChoice:
      // The choices go in first, so a step from outside every control lands on a choice and not on
      // a quick button.
      choice_targets(e, out);
      return quick_button_targets(e, out);
    case kSceneClickMap: return choice_targets(e, out);
    case kSceneViewer: return viewer_targets(e, out);
    default: return;
  }
}

int centre_x(const Rect16& r) { return (r.x1 + r.x2) / 2; }
int centre_y(const Rect16& r) { return (r.y1 + r.y2) / 2; }

bool contains(const Rect16& r, int x, int y) { return x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2; }

}  // namespace

std::vector<Rect16> focus_targets(const Engine& e) {
  const EngineState& s = e.state;
  std::vector<Rect16> out;
  // The order matters: an open dialog hides the panel's controls, and either one is still listed
  // during a blocking visual, which empties the list for overlays and scenes.
  if (s.dialog_kind != kDialogNone) {
    dialog_targets(e, out);
  } else if (s.panel_kind != kPanelNone) {
    panel_targets(e, out);
  } else if (s.blocking_visual == kBlockingNone) {
    switch (s.overlay) {
      case kOverlayNone: scene_targets(e, out); break;
      case kOverlaySaveLoad: save_screen_targets(e, out); break;
      case kOverlaySettings: settings_targets(e, out); break;
      case kOverlayBacklog: backlog_targets(e, out); break;
      default: break;  // the hidden window, the in-window backlog, the panic picture
    }
  }
  return out;
}

int next_focus(const std::vector<Rect16>& targets, int x, int y, int direction) {
  if (targets.empty()) return -1;
  int current = -1;
  // Where rectangles overlap, the earliest in the list counts as the current one.
  for (std::size_t i = 0; i < targets.size() && current < 0; ++i)
    if (contains(targets[i], x, y)) current = static_cast<int>(i);
  if (current < 0) return 0;
  const Rect16& from = targets[static_cast<std::size_t>(current)];
  int best = current;
  long long best_score = std::numeric_limits<long long>::max();
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const long long dx = centre_x(targets[i]) - centre_x(from), dy = centre_y(targets[i]) - centre_y(from);
    long long along = 0, across = 0;
    switch (direction) {
      case kFocusUp: along = -dy, across = dx; break;
      case kFocusDown: along = dy, across = dx; break;
      case kFocusLeft: along = -dx, across = dy; break;
      case kFocusRight: along = dx, across = dy; break;
      default: return current;
    }
    // Skips what lies behind or exactly level, and the current control itself, whose distance is
    // 0.
    if (along <= 0) continue;
    // Going right from centre 100,100, a control at 150,130 scores 50 + 2 * 30 = 110 and one at
    // 200,100 scores 100, so the farther but straight one wins.
    const long long score = along + 2 * std::llabs(across);
    if (score < best_score) {
      best_score = score;
      best = static_cast<int>(i);
    }
  }
  // Still the current index when nothing lies that way: there is no wrap to the other side, and
  // move_focus then warps to the same control's centre and returns true.
  return best;
}

namespace {

void warp_to(Engine& e, const Rect16& to) {
  kit::warp_mouse(e.kit, centre_x(to) + e.state.screen_offset_x, centre_y(to) + e.state.screen_offset_y);
}

}  // namespace

bool move_focus(Engine& e, int direction) {
  const std::vector<Rect16> targets = focus_targets(e);
  int x = 0, y = 0;  // the kit's: a warp earlier in this frame is not read yet
  kit::mouse_position(e.kit, x, y);
  const int next = next_focus(targets, x - e.state.screen_offset_x, y - e.state.screen_offset_y, direction);
  if (next < 0) return false;
  warp_to(e, targets[static_cast<std::size_t>(next)]);
  return true;
}

// Leaves the mouse where it is when the list is empty.
bool focus_first(Engine& e) {
  const std::vector<Rect16> targets = focus_targets(e);
  if (targets.empty()) return false;
  warp_to(e, targets.front());
  return true;
}

}  // namespace quor
