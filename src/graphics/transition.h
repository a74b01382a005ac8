#pragma once
// Transitions between scenes, rule masks, and the screen shake.
//
// A scene change takes a snapshot of the last presented picture, changes the
// layers at once, and then each frame draws the snapshot over the new scene
// less and less: faded (kinds 1-3 and 127), wiped through a rule image
// (5-10, 14, 15, 126), by strips (11-13), interlaced columns (16) or a
// circle (17, 18). Effect codes: 0 snapshot only (the next change keeps it),
// 4 and 19-127 a cut (no transition has those numbers), 1-18 that kind,
// 128-255 a timed crossfade of (code - 127) x 100 progress units.
//
// Kinds 5-10 make their rule image from the mask image when they start, so
// they wipe through the pattern of the last MAKE_MASK or the picture of the
// last MASK; with no mask image they keep the rule image last made (by kind
// 14, 15 or MFADE), and with none at all they draw nothing for their time.
// The timed kinds 126 and 127 move 17 units a frame whatever the frame skip,
// and end in the frame that reaches 0 as well as one that would pass it.
#include <cstdint>
#include <string_view>

#include "graphics/graphics_state.h"

namespace quor {

void start_transition(Engine&, int code);
// Draws the running transition's frame and advances it; nothing when none runs.
void transition_frame(Engine&);
// A click: ends the transition at once and sets the cut flag S19.
void cut_transition(Engine&);
// Ends the transition: kind 0, no blocking, snapshot deleted, speed S11 0.
void end_transition(Engine&);
// Ends a running transition and a running shake at once. For frames that
// draw nothing of the scene (the objects-only mode): nothing would advance
// them, and the story they hold could never go on.
void end_scene_effects(Engine&);

// Fills a new screen-sized 8-bit mask with pattern 0-5 (no rule image).
void build_mask(Engine&, int pattern);
// Makes the rule drawable from the mask image (replacing the old one).
void make_rule_from_mask(Engine&);
// MASK: the named picture becomes the mask image; an empty name forgets it.
void set_mask(Engine&, std::string_view name);
// MFADE: wipes the snapshot away through the named picture over `duration`
// progress units, while the script goes on.
void rule_fade(Engine&, int duration, std::string_view name);

// SHAKE: mode 0 horizontal, 1 vertical, 2 random; amplitude and length in
// their low bytes (10 and 80 when 0).
void start_shake(Engine&, int mode, int amplitude, int length);
// The shake offsets of this frame; counts the shake down (three frames a step).
void advance_shake(Engine&, int& x, int& y);

// The random generator of masks and shakes: 0-32767, same sequence every run.
int next_random(Transition&);

}  // namespace quor
