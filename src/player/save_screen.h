#pragma once
// The save and load screen (overlay screen 5): ten slots a page on ten
// pages, saving, loading, deleting, copying and moving saves, and switching
// between save and load mode without leaving it. Pages 0-7 hold the
// player's slots 1-80; page 8 the quick saves (81-90) and page 9 the
// automatic saves (91-100), which the screen can show, load, copy from and
// delete, but never save into.
//
// Its look is five pictures from the archives and the save layout block of
// the game configuration, so every game arranges it its own way:
//   "sys_sv1" / "sys_ld1"    the whole screen in save / load mode
//   "sys_sv2" / "sys_ld2"    the lit screen: the current tab, the current
//                            mode's button and the active tool are cut from it
//   "sys_sv3", "sys_sv4"     a slot's frame, and the frame under the mouse
//   "sys_sv_on" / "sys_ld_on" the hovered buttons and tabs (the lit screen
//                            stands in when it is missing)
// A slot shows its summary in the dot font, cut to the slot's width, and its
// thumbnail either inside the slot or as one large thumbnail of the slot
// last under the mouse.
#include "player/save_screen_state.h"
#include "resources/config.h"

namespace quor {

struct Engine;
struct CommandTable;

// The layout block of the game configuration, by name. Rectangles are
// x1, y1, x2, y2 with x2 and y2 exclusive; a copy, move, page or mode
// button whose x1 is 0 or less does not exist.
struct SaveLayout {
  int slot_width = 0, slot_height = 0;
  int slot_x = 0, slot_y = 0;          // slot 0 of the page
  int column_step = 0, row_step = 0;   // two columns, five rows
  int text_x = 0, text_y = 0;          // the summary inside a slot
  int tab_width = 0, tab_height = 0;
  int tab_x = 0, tab_y = 0, tab_step_x = 0, tab_step_y = 0;
  bool thumbnails_in_slots = false;
  int thumbnail_width = 0, thumbnail_height = 0;
  int thumbnail_x = 0, thumbnail_y = 0;  // inside the slot, or on the screen
  Rect16 close, remove, copy, move, previous, next, to_save, to_load;
};

SaveLayout save_layout(const GameConfig&);
// Slot i (0-9) and page tab p (0-9) of the layout, in screen pixels.
Rect16 slot_rect(const SaveLayout&, int i);
Rect16 tab_rect(const SaveLayout&, int page);
// The rectangle of button target 21-28; an empty one for others.
Rect16 button_rect(const SaveLayout&, int target);
bool button_present(const Rect16&);

// Opens the screen in save or load mode on the page remembered for the
// mode; refused (nothing happens) in save mode while the save lock is on.
void open_save_screen(Engine&, int mode);
// Releases every picture and returns to overlay 0; nothing when not open.
void close_save_screen(Engine&);
bool save_screen_open(const Engine&);

// Every mouse move while the screen is open.
void hover_save_screen(Engine&);
// A press while the screen is open: a right press ends the tool or closes
// the screen, a left press acts on what the last mouse move found.
void click_save_screen(Engine&, int buttons);
// The yes answer to the screen's questions (dialog kinds 4, 5, 7 and 9).
void save_screen_confirmed(Engine&, int dialog_kind);

// Shows `page`: reads the slots' exists flags and summaries again and
// builds the ten slot images.
void show_save_page(Engine&, int page);
// Builds the image of slot i (0-9) of the page shown from what the saves
// record holds.
void build_slot_image(Engine&, int i);

void draw_save_screen(Engine&);
// Makes the screen's drawables again from its images, after every drawable
// was deleted.
void rebuild_save_screen_drawables(Engine&);

// LOAD: opens the load screen.
void register_save_screen_commands(CommandTable&);

}  // namespace quor
