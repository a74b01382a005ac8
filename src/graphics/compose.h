#pragma once
// The picture of every frame, and the scene composed into memory images for
// save thumbnails and the gallery.
#include <string_view>

#include "graphics/graphics_state.h"

namespace quor {

// Draws the whole frame into the back buffer: background, objects below the
// sprites, sprites, overlay, the message window block and objects above it,
// choices, the overlay screen, the dialog and the panel, and last the running
// transition. Sets the frame-skip count to 0 at the end.
void draw_frame(Engine&);

// A new screen-sized memory image of a background name (plain or "#" set);
// -1 for an unknown set. The caller deletes it.
int compose_background_image(Engine&, std::string_view name);

// The scene as a memory image for a save thumbnail; the image is kept (the
// previous one is deleted) and its handle returned.
int compose_scene_image(Engine&);

}  // namespace quor
