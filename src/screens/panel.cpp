/*
 * Keeps at most one panel open and paints it whole into a memory image, from which the drawable
 * for the screen is made. Opening settles the kind and the enabled entries before the first
 * painting. Mouse moves turn a position into an entry number, with a disabled entry counting as
 * none, and repaint only when that number changes. A press acts on the entry the last move left
 * hovered, not on its own position. Closing deletes both copies and resets kind and hover.
 */
#include "screens/panel.h"

#include <algorithm>

#include "core/engine.h"
#include "graphics/image_ops.h"
#include "kit/sjis.h"

namespace quor {
namespace {

constexpr std::uint32_t kPanelFill = 0xC0C0C0C0;  // light grey at opacity 192
constexpr std::uint32_t kBlack = 0xFF000000, kGrey = 0xFF808080, kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kPopUpHighlight = 0xFF3030FF, kBarHighlight = 0xFF3030C0;
constexpr int kLabelEm = 16;
constexpr int kPopUpLabelWidth = 118, kBarLabelWidth = 90;
constexpr int kBarLabelX = 16;
// The bar keeps its entry while the mouse is left of its first label or
// right of the sixth cell.
constexpr int kBarHoverLeft = 16, kBarHoverRight = 735;

// Places in the label lists below, counted from 1; reordering a list means changing these too.
enum PopUpEntry : int { kPopUpQuickSave = 5, kPopUpQuickLoad = 6, kPopUpSkip = 2 };
enum BarEntry : int { kBarSave = 3, kBarLoad = 4, kBarSettings = 5 };

constexpr const char* kPopUpLabels[kPanelEntries] = {"窓消", "スキップ", "オート", "ログ", "Ｑセーブ", "Ｑロード"};
constexpr const char* kBarLabels[kPanelEntries] = {"ゲーム終了", "タイトルヘ", "セーブ", "ロード", "設定", "ウィンドウ"};
constexpr const char* kEndRecollectionLabel = "鑑賞終了";

bool in_recollection(const Engine& e) {
  return system_variable(e.vars, kPlayStateVariable) == kPlayStateRecollection;
}

// The caller must pass 1 to 6, as the index is not checked here.
void disable(SystemPanel& p, int entry) { p.enabled[static_cast<std::size_t>(entry - 1)] = false; }

// Entry 0 and numbers past the sixth are refused before the array is touched, so hover code can
// pass its raw result.
bool entry_enabled(const SystemPanel& p, int entry) {
  return entry >= 1 && entry <= kPanelEntries && p.enabled[static_cast<std::size_t>(entry - 1)];
}

// Save lock 1 stops saving, 2 also loading, 3 also the settings screen
// (the pop-up has no settings entry).
void apply_save_lock(Engine& e, int kind) {
  SystemPanel& p = e.panel;
  const int lock = system_variable(e.vars, kSaveLockVariable);
  // The levels add up: lock 2 disables quick save and quick load. Entries are only ever switched
  // off here, so all must be on beforehand.
  if (kind == kPanelPopUp) {
    if (lock >= 1) disable(p, kPopUpQuickSave);
    if (lock >= 2) disable(p, kPopUpQuickLoad);
    if (e.state.already_read == 0 && setting(e.vars, kSettingSkip) < 2) disable(p, kPopUpSkip);
    return;
  }
  if (lock >= 1) disable(p, kBarSave);
  if (lock >= 2) disable(p, kBarLoad);
  if (lock >= 3) disable(p, kBarSettings);
}

// Draws the whole panel image: background, frame, highlight, labels.
void paint_panel(Engine& e) {
  SystemPanel& p = e.panel;
  kit::Image* image = kit::find_image(e.kit.images, p.image);
  if (image == nullptr) return;
  const int kind = e.state.panel_kind;
  // Refilling everything wipes the previous highlight, which is why a hover change needs no
  // separate erasing.
  kit::fill_image(*image, kPanelFill);
  for (int i = 0; i < kPanelEntries; ++i) {
    const int entry = i + 1;
    const bool hovered = entry == p.hovered;
    std::uint32_t colour = hovered ? kWhite : entry_enabled(p, entry) ? kBlack : kGrey;
    std::string label = kit::sjis(panel_label(e, kind, entry));
    if (kind == kPanelPopUp) {
      // Six rows of 20 and a border row above and below make the height of 122: entry 6 is filled
      // from 101 to 121.
      if (hovered) fill_image_rect(e.kit.images, p.image, 1, kPopUpRow * i + 1, kPopUpWidth - 1, kPopUpRow * i + 21, kPopUpHighlight);
      kit::draw_text_into(e.kit, *image, 8, kPopUpRow * i + 4, kLabelEm, label, colour, kPopUpLabelWidth);
    } else {
      if (hovered) fill_image_rect(e.kit.images, p.image, kBarCell * i, 0, kBarCell * (i + 1), kBarHeight, kBarHighlight);
      kit::draw_text_into(e.kit, *image, kBarCell * i + kBarLabelX, 4, kLabelEm, label, colour, kBarLabelWidth);
    }
  }
  if (kind == kPanelPopUp) outline_image_rect(e.kit.images, p.image, 0, 0, kPopUpWidth, kPopUpHeight, kBlack);
}

void show_panel_image(Engine& e) {
  paint_panel(e);
  // The drawable is a copy that does not follow the image, so each repaint replaces it; the old
  // one goes first, before its handle is overwritten.
  kit::delete_drawable(e.kit, e.panel.drawable);
  e.panel.drawable = kit::make_drawable(e.kit, e.panel.image);
}

void set_hovered(Engine& e, int entry) {
  if (entry == e.panel.hovered) return;
  e.panel.hovered = entry;
  show_panel_image(e);
}

void hover_pop_up(Engine& e) {
  const SystemPanel& p = e.panel;
  const int x = e.state.mouse_x - p.x, y = e.state.mouse_y - p.y;
  int entry = 0;
  // At y 45 the entry is 45 / 20 + 1 = 3. Outside the rows it is 0, which clears the hover but
  // leaves the pop-up open.
  if (x >= 0 && x < kPopUpWidth && y >= 0 && y < kPopUpRow * kPanelEntries) entry = y / kPopUpRow + 1;
  set_hovered(e, entry_enabled(p, entry) ? entry : 0);
}

void hover_bar(Engine& e) {
  const EngineState& s = e.state;
  if (s.raw_mouse_y >= kBarHeight) return close_panel(e);
  if (s.raw_mouse_x < kBarHoverLeft || s.raw_mouse_x > kBarHoverRight) return;
  // Left of a bar placed further right (a wide display) counts as the
  // first entry, as the division rounds toward zero.
  const int entry = (s.raw_mouse_x - s.screen_offset_x) / kBarCell + 1;
  // With no screen offset, raw x 300 gives 300 / 120 + 1 = 3, while 720 to 735 gives 7, which is
  // refused and clears the hover.
  set_hovered(e, entry_enabled(e.panel, entry) ? entry : 0);
}

}  // namespace

std::string_view panel_label(const Engine& e, int kind, int entry) {
  if (entry < 1 || entry > kPanelEntries) return {};
  if (kind == kPanelPopUp) return kPopUpLabels[entry - 1];
  // Chosen at each call, so a bar already open shows a changed state only at its next painting.
  if (entry == 2 && in_recollection(e)) return kEndRecollectionLabel;
  return kBarLabels[entry - 1];
}

void open_panel(Engine& e, int kind) {
  EngineState& s = e.state;
  SystemPanel& p = e.panel;
  // Must come before the kind is set, since closing resets it to none.
  close_panel(e);
  s.panel_kind = kind;
  p.enabled.fill(true);
  p.hovered = 0;
  apply_save_lock(e, kind);
  if (kind == kPanelPopUp) {
    p.image = kit::create_image(e.kit.images, kPopUpWidth, kPopUpHeight, true);
    // On a screen 800 wide, a mouse at 790 puts the corner at 720. The inner max keeps the upper
    // bound from falling below 0, where std::clamp would be undefined.
    p.x = std::clamp(s.mouse_x, 0, std::max(0, s.screen_width - kPopUpWidth));
    p.y = std::clamp(s.mouse_y, 0, std::max(0, s.screen_height - kPopUpHeight));
  } else {
    p.image = kit::create_image(e.kit.images, s.screen_width, kBarHeight, true);
    p.x = p.y = 0;
  }
  show_panel_image(e);
}

void close_panel(Engine& e) {
  SystemPanel& p = e.panel;
  kit::delete_drawable(e.kit, p.drawable);
  kit::delete_image(e.kit.images, p.image);
  // Forgetting the handles keeps a second close, such as the one at every opening, from deleting
  // them again.
  p.drawable = p.image = kit::kNoHandle;
  p.hovered = 0;
  e.state.panel_kind = kPanelNone;
}

void hover_panel(Engine& e) {
  const EngineState& s = e.state;
  switch (s.panel_kind) {
    case kPanelNone:
      // This move only opens the bar; an entry is hovered from the next move on.
      if (s.raw_mouse_y < kBarHeight && setting(e.vars, kSettingWindowMode) != 0) open_panel(e, kPanelTopBar);
      break;
    case kPanelPopUp: hover_pop_up(e); break;
    case kPanelTopBar: hover_bar(e); break;
    default: break;
  }
}

PanelPress press_open_panel(Engine& e, int buttons) {
  // Both values are read before close_panel resets them.
  const int kind = e.state.panel_kind;
  const int entry = e.panel.hovered;
  PanelPress press{kind, 0, false};
  if (kind == kPanelPopUp) {
    close_panel(e);
    if (buttons & kit::kMouseRight) {
      press.taken = true;
    } else if (entry != 0) {
      press.entry = entry;
      press.taken = true;
    }
  } else if (kind == kPanelTopBar && !(buttons & kit::kMouseRight) && entry != 0) {
    // A left press on the third cell returns the bar's kind, entry 3 and taken false.
    close_panel(e);
    press.entry = entry;
  }
  return press;
}

void draw_panel(Engine& e) {
  const EngineState& s = e.state;
  const SystemPanel& p = e.panel;
  if (s.panel_kind == kPanelNone || p.drawable == kit::kNoHandle) return;
  kit::set_blend(e.kit, kit::Blend::Alpha, 255);
  // The pop-up's corner is in screen coordinates and needs both offsets; the bar sits at the
  // display's top edge, so its y stays 0.
  if (s.panel_kind == kPanelPopUp)
    kit::draw_image(e.kit, s.screen_offset_x + p.x, s.screen_offset_y + p.y, p.drawable, false);
  else
    kit::draw_image(e.kit, s.screen_offset_x, 0, p.drawable, false);
}

// The old handle is overwritten without being deleted, so this is only for use once the drawables
// are gone.
void rebuild_panel_drawable(Engine& e) { e.panel.drawable = kit::make_drawable(e.kit, e.panel.image); }

}  // namespace quor
