#pragma once
// The settings screen's font list (region 30): the usable fonts found at
// start-up, at most 48, in columns of 16 names over a dark pane, with a top
// row for bold ("太字"), the three sizes ("普", "大", "小") and "適用", all in
// the built-in dot font. Bold and the sizes change G52, G53 and the text size
// at once, but only "適用" makes the glyph atlas again (with the chosen face);
// any other way out puts the three back as they were when the list opened.
#include "player/settings_state.h"

namespace quor {

struct Engine;

constexpr int kMaxListedFonts = 48;
constexpr int kFontListColumnWidth = 200;
constexpr int kFontListRowHeight = 20;
constexpr int kFontListTopRow = 32;  // the top row's height, above the names
constexpr int kFontsPerColumn = 16;

void open_font_list(Engine&);
// Closes the list; unless `keep`, G52, G53 and the text size go back to their
// values at opening.
void close_font_list(Engine&, bool keep);
bool font_list_open(const Engine&);

// What lies at screen position x, y: a 1-based font entry, a top-row target
// (100-104), or 0.
int font_list_target(const FontList&, int x, int y);
void hover_font_list(Engine&);
void click_font_list(Engine&, int buttons);
void draw_font_list(Engine&);

}  // namespace quor
