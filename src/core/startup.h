#pragma once
// Start-up: the first stage (configuration file and registry, before the
// window exists), the window set-up, the second stage (kit, folders, system
// data, archives, scripts, fonts ...), the text font choice, the game-state
// initialisation shared with the GAMEINIT command, and the fatal start-up
// message.
#include <string>
#include <string_view>
#include <vector>

#include "core/engine.h"
#include "text/glyphs.h"  // choose_default_face

namespace quor {

// Window magnification at start-up: the display's density factor (1 on an
// ordinary display), made smaller when the window would not fit the work
// area: by work-area height / (screen height x density + 64) when the work
// area is lower than that, and to work-area width / screen width when it is
// narrower than the magnified screen.
double window_scale_for(int work_area_width, int work_area_height, int screen_width, int screen_height,
                        double density);
// The magnification the standard window size stands for: one game pixel per
// density unit, so the game has the size on a high-density display that it
// has on an ordinary one (kit/density.h).
double standard_window_scale(Engine&);
// window_scale_for with the kit's work area, screen size and density.
double fitting_window_scale(Engine&);

// Reads the registry and "_CONFIG.QRX"; 0 ok, 1 when the file cannot be opened.
int first_startup_stage(Engine&);

// Text font name, text size and glyph cell size from the settings record;
// the font list is kept for the settings screen.
void choose_text_font(Engine&, const std::vector<std::string>& font_list);

// Standard x positions of character sprites, system variables 53070-53084.
void set_standard_sprite_positions(VariableBanks&, int screen_width);
void initialise_game_state(Engine&);

void setup_window(Engine&);
// The window mode of the settings record (G60) taken up by the opened kit;
// the window stays when a Shift key is held.
void restore_window_mode(Engine&);
// Runs the second stage; the quit request is set when the game cannot start.
void second_startup_stage(Engine&);

// Shows `message` (Shift_JIS) on a black screen and waits for a key or button.
void fatal_startup_message(Engine&, std::string_view message);

}  // namespace quor
