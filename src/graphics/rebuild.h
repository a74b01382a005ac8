#pragma once
// The graphics share of making every drawable again after they were lost (a
// device loss, a display mode change) or when a loaded game replaces the
// scene. Core's rebuild_drawables (core/frame.h) runs the whole rebuild.
#include "graphics/graphics_state.h"
#include "kit/kit.h"

namespace quor {

// Deletes every drawable one by one: dropping them all through the kit would
// call the device-restore callback, which is what runs the rebuild.
void delete_every_drawable(kit::Kit&);
// Forgets the handles of the layers, the transition, the objects, the movie
// and the part caches (their drawables are gone).
void forget_graphics_drawables(Engine&);
// Shows the background, the sprites and the overlay again from their names,
// without transitions.
void reapply_layers(Engine&);

}  // namespace quor
