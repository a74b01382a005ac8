#pragma once
// The system panel: six common actions, either as a pop-up at the mouse (a
// right click) or as a bar along the top edge of the display (the mouse at
// the top edge in full-screen and maximised display, where no window menu
// exists). The panel only shows, hovers and reports the chosen entry; what
// an entry does is core's (core/input.cpp), since it reaches screens above
// this one (saves, settings, the display switch).
//
// Entries, 1 to 6:
//   pop-up: "窓消" "スキップ" "オート" "ログ" "Ｑセーブ" "Ｑロード"
//   bar:    "ゲーム終了" "タイトルヘ"/"鑑賞終了" "セーブ" "ロード" "設定" "ウィンドウ"
#include <string_view>

namespace quor {

struct Engine;

constexpr int kPopUpWidth = 80, kPopUpHeight = 122;
constexpr int kPopUpRow = 20;     // height of one pop-up entry
constexpr int kBarHeight = 24;    // the bar's height, and the top edge that opens it
constexpr int kBarCell = 120;     // width of one bar entry

// Opens the pop-up (at the mouse, kept inside the screen) or the bar, with
// the entries the save lock and the skip setting allow.
void open_panel(Engine&, int kind);
void close_panel(Engine&);
// The label of an entry as it stands now (UTF-8).
std::string_view panel_label(const Engine&, int kind, int entry);

// Every mouse move in the story, choice, click-map and viewer scenes: opens
// the bar at the top edge (not in windowed display), closes it when the
// mouse leaves, and follows the hovered entry.
void hover_panel(Engine&);

// What a press on the panel came to: the entry to run (0 none) of the panel
// kind it was chosen on, and whether the press ends there.
struct PanelPress {
  int kind = 0;
  int entry = 0;
  bool taken = false;
};
// A press while a panel is open. A pop-up closes on any press; a bar keeps
// a right press and a press on no entry, and passes a chosen entry's press
// on to the handlers after it.
PanelPress press_open_panel(Engine&, int buttons);

void draw_panel(Engine&);
// Makes the panel's drawable again from its image, after every drawable
// was deleted.
void rebuild_panel_drawable(Engine&);

}  // namespace quor
