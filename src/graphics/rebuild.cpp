/*
 * Brings the graphics back after their drawables were lost. forget_graphics_drawables clears the
 * stale handles, and reapply_layers shows the scene again from the names the layers still hold.
 */
#include "graphics/rebuild.h"

#include "core/engine.h"
#include "graphics/cache.h"
#include "graphics/layers.h"

namespace quor {

void delete_every_drawable(kit::Kit& kit) {
  for (std::size_t i = 0; i < kit.drawables.used.size(); ++i) {
    if (kit.drawables.used[i]) kit::delete_drawable(kit, static_cast<int>(i));
  }
}

void forget_graphics_drawables(Engine& e) {
  e.layers.background_drawable = kit::kNoHandle;
  e.layers.overlay_drawable = kit::kNoHandle;
  e.layers.scroll.drawable = kit::kNoHandle;  // a running scroll makes it again from its picture
  e.transition.snapshot = kit::kNoHandle;
  e.transition.rule = kit::kNoHandle;
  // One empty slot per picture keeps this list in step with the picture list.
  e.objects.drawables.assign(e.objects.pictures.size(), kit::kNoHandle);
  e.objects.movie_drawable = kit::kNoHandle;
  forget_part_caches(e.graphic_cache);
}

void reapply_layers(Engine& e) {
  Layers& l = e.layers;
  l.background_image = kit::kNoHandle;
  l.background_source.clear();
  // Copied first because the calls below work on the same layers and may replace these names.
  std::string background = l.background_name, overlay = l.overlay_name;
  set_background(e, background, -1);
  set_sprites(e, -1);
  set_overlay(e, overlay, -1);
}

}  // namespace quor
