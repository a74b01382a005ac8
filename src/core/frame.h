#pragma once
// The picture of every frame, in the order the modules draw it, and the
// rebuild of every drawable after they were lost. Both are written out here,
// top to bottom, so that one place shows what is drawn over what.
#include "core/engine.h"

namespace quor {

// Draws the whole frame into the back buffer and sets the frame-skip count
// to 0:
//   the text layer's drawable brought up to date (typing changed it);
//   the back buffer cleared, unless the background covers it;
//   a playing movie, stretched, alone; or
//   the panic picture alone; or
//   objects alone (object mode ONLY); or
//   the running scene: a click map; nothing (scene modes 4, 5); nothing and
//   no screens (modes 7, 8); or the story: scene layers, the message window
//   block, objects above it, then the choices (not under the in-window
//   backlog);
//   then the running transition over everything.
void compose_frame(Engine&);

// Deletes all drawables and makes again the ones kept by name or memory
// image: the message window's, the choices' (forgotten), the layers' and the
// transition's (forgotten), the objects'. With `reapply_scene` the running
// scene is shown again too: the story's layers and face, a choice's layers
// and items, a click map's pictures. The graphic cache is kept.
void rebuild_drawables(Engine&, bool reapply_scene);

}  // namespace quor
