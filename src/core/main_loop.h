#pragma once
// The frame loop: one frame step and one present per pass, a 16 ms frame
// clock and the frame-skip count that lets frame-driven animations catch up
// when frames run late.
#include "core/engine.h"

namespace quor {

// Extra animation steps for a frame that took `elapsed_ms`: 0 below 16 ms,
// elapsed / 16 up to 8, and 0 again from 144 ms on (no catch-up at all).
int compute_frame_skip(int elapsed_ms);

void run_main_loop(Engine&);
// One frame of game work: input, sound, the running screen, the picture.
void frame_step(Engine&);
// A reduced frame for blocking effects: input, sound, picture and present;
// returns the frame-skip count it measured.
int inner_frame(Engine&);

}  // namespace quor
