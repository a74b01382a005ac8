#pragma once
// Making every drawable again after they were lost (a device loss, a display
// mode change) or when a loaded game replaces the scene.
#include "graphics/graphics_state.h"

namespace quor {

// Deletes all drawables and makes again the ones kept by name or memory
// image. With `reapply_scene` the open overlay screen and the running scene
// are re-applied too (the layers from their names, without transitions).
// The graphic cache is kept.
void rebuild_drawables(Engine&, bool reapply_scene);

}  // namespace quor
