#pragma once
// The settings screen (overlay screen 4): the player's choices of the
// settings record G52-G99 on one picture, through up to 82 regions of the
// game configuration laid over it: radio buttons, on/off switches, sliders
// (some with step buttons), a voice test, the font list, and buttons that
// close the screen keeping or discarding the changes.
//
// Its look is four pictures and the regions of the configuration:
//   "sys_cfg1"  the whole screen
//   "sys_cfg2"  the lit screen: chosen radios and switched-on switches are
//               cut from it at their own rectangles
//   "sys_cfg3"  a slider's knob; its width is taken from the travel
//   "sys_cfg4"  the control under the mouse (the lit picture at half
//               opacity stands in when it is missing)
//
// Region r's rectangle and state are e.config.settings_regions[r] and
// settings_region_state[r] (0 absent, 1 present, 2 a slider with step
// buttons). docs/settings.md has the table of regions and the fields they set.
#include "player/settings_state.h"
#include "resources/config.h"

namespace quor {

struct Engine;
struct CommandTable;

constexpr int kSettingsLockoutFrames = 10;  // after a window-mode radio
constexpr int kSliderStep = 16;             // a step button's change

bool settings_open(const Engine&);
// Opens the screen over the scene; nothing when another overlay screen is open.
void open_settings(Engine&);
// Closes the screen: with `cancel` G56-G99 go back to their values at
// opening (G55 keeps the new one) and the display follows the window mode
// put back. Either way the custom options go to their script variables, the
// text speed is chosen again and the system save is written.
void close_settings(Engine&, bool cancel);
// The defaults button: every field to its default but G59 and G60; the
// default text face, normal weight and size.
void reset_settings(Engine&);

// Every frame while open: counts the lock-out down.
void settings_frame(Engine&);
// Every mouse move while open: the hovered region and part, and a slider
// dragged with the left button held.
void hover_settings(Engine&);
// A press while open: a right press closes discarding the changes (or the
// font list, when open); a left press acts on the hovered region.
void click_settings(Engine&, int buttons);

void draw_settings(Engine&);
// Makes the screen's drawables again after every drawable was lost; an
// open font list closes as if cancelled.
void rebuild_settings_drawables(Engine&);

// A slider's value for the mouse at x: on a step button the current value
// 16 down or up (within 0-255); on the bar 0 left of the knob's half width,
// 255 from the knob's half width before the end, else the knob's centre's
// share of the travel x2 - x1 - knob width.
int slider_value(const Rect16& bar, int knob_width, int part, int current, int mouse_x);
// The settings field slider region `region` sets; -1 for other regions.
int slider_field(int region);
// Where the knob of a slider at `value` stands: value / 256 of the travel.
int knob_x(const Rect16& bar, int knob_width, int value);
// Rectangle of the minus (part 1) or plus (part 2) step button of `bar`.
Rect16 step_button_rect(const GameConfig&, const Rect16& bar, int part);

// CONFIG: opens the screen.
void register_settings_commands(CommandTable&);

}  // namespace quor
