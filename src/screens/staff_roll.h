#pragma once
// The staff roll (scene mode 7): text lines rise from below the screen,
// fading in as they come up and out near the top, over one or two pictures
// that cross-fade. `ROLLMODE` starts and ends it; while it runs, the story
// script feeds it one line at a time: the frame step runs one interpreter
// step whenever the roll asks for a line, and the message lines, empty lines
// and background commands that step meets come here instead of going to the
// message window and the background layer.
//
// Time is counted in tenths of a millisecond: each step of the roll adds
// 10000 / refresh rate to the pace clock, and the roll asks for its next line
// once the clock passes the line interval (61 frames for 1000 ms at 60 Hz).
//
// Lifecycle: off -> rolling (start_roll) -> ending (end_roll: 255 frames of
// fade-out) -> off; the draw of the last fade frame reports the end, and core
// then rebuilds the drawables (the graphic cache has been emptied).
#include <string_view>

#include "script/commands.h"

namespace quor {

struct Engine;

// Empties the roll, makes its ring of screen height / 40 + 10 slots, and
// switches to scene mode 7 (53017 := 1). The interval is in milliseconds.
void start_roll(Engine&, int centre_x, int interval_ms);
// Begins the fade-out: the pictures' and lines' memory images go, their
// drawables stay until the fade has ended. Nothing while no roll runs.
void end_roll(Engine&);
// A line as the script holds it (the names are substituted here); an empty
// text takes the place and the time of a line but shows nothing.
void add_roll_line(Engine&, std::string_view text);
// The picture of a graphic name becomes the one fading in; the other fades out.
void set_roll_picture(Engine&, std::string_view name);

// One frame of the roll: 1 + the frame-skip count steps (30 in fast mode).
void roll_frame(Engine&);
// Draws the roll. Returns true on the frame its fade-out ends: the roll has
// then emptied itself and the graphic cache and set the scene mode back to
// the story, and the caller must rebuild the drawables.
bool draw_roll(Engine&);
// A press while the roll runs: fast mode, once the game was cleared (E999).
void roll_click(Engine&, int bits);
// Makes the drawables of the lines and pictures again from their memory
// images, after every drawable was deleted.
void rebuild_roll_drawables(Engine&);

// ROLLMODE on, centre x, interval: stops the voice, then starts (on not 0) or
// ends the roll.
int rollmode_command(Engine&, const CommandRecord&);

}  // namespace quor
