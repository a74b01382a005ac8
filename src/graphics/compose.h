#pragma once
// The graphics part of every frame, and the scene composed into memory
// images for save thumbnails and the gallery. Core's compose_frame
// (core/frame.h) puts these in order with the other modules' parts.
#include <string_view>

#include "graphics/graphics_state.h"
#include "graphics/image_ops.h"

namespace quor {

// True when the frame will start with the background over the whole back
// buffer (it is drawn without transparency), which makes clearing it first a
// wasted pass.
bool background_covers_target(Engine&);
// A movie drawable is shown stretched over the screen while the movie plays;
// when it stops the drawable goes and the blocking state ends. True when it
// took the frame.
bool draw_movie(Engine&);
// The scene layers: background and its parts, objects below the sprites,
// sprites, overlay, each moved by the shake of this frame.
void draw_scene(Engine&);

// A new screen-sized memory image of a background name (plain or "#" set);
// -1 for an unknown set. The caller deletes it.
int compose_background_image(Engine&, std::string_view name);

// A new transparent screen-sized image kept as the scene image (the previous
// one is deleted); returns its handle.
int new_scene_image(Engine&);
// Blends the background with its parts, the overlay and the sprites onto
// the canvas, as a thumbnail shows them.
void blend_scene_layers(Engine&, Canvas&);

}  // namespace quor
