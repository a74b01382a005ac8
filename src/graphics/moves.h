#pragma once
// Blocking effects that run their own frame loop: the sprite moves and the
// scroll of a large picture. Each frame of their loops is core's inner frame
// (input, sound and picture), so the music stream is fed and the window
// stays alive however long they last; the scroll's frames show only its
// picture until it ends or a mouse button is pressed.
#include <string_view>

#include "graphics/graphics_state.h"

namespace quor {

enum class SpriteMove { In = 0, Out = 1, Move = 2 };

// IN_SPR, OUT_SPR, MOV_SPR: moves slot `slot` over `duration` ms between its
// current offset and the point (x, y): in from there with rising opacity,
// out to there with falling opacity, or a plain move.
void move_sprite(Engine&, SpriteMove kind, int slot, int duration, int x, int y);

// SCROLL: direction 0 ends on the picture's top, 1 its left, 2 its bottom,
// 3 its right; speed 0-5 moves 1, 2, 4 ... 32 pixels a frame. The final view
// becomes the background at once.
void scroll_picture(Engine&, std::string_view name, int direction, int speed);
// The frame of a running scroll: its picture alone. False when none runs.
bool draw_scroll(Engine&);

}  // namespace quor
