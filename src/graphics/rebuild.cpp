#include "graphics/rebuild.h"

#include "core/engine.h"
#include "graphics/cache.h"
#include "graphics/layers.h"
#include "graphics/objects.h"

namespace quor {
namespace {

void run(Engine& e, void (*step)(Engine&)) {
  if (step != nullptr) step(e);
}

// Deletes each drawable by itself: dropping them all through the kit would
// call the device-restore callback, which is what runs this rebuild.
void delete_every_drawable(kit::Kit& kit) {
  for (std::size_t i = 0; i < kit.drawables.used.size(); ++i) {
    if (kit.drawables.used[i]) kit::delete_drawable(kit, static_cast<int>(i));
  }
}

void forget_graphics_drawables(Engine& e) {
  e.layers.background_drawable = kit::kNoHandle;
  e.layers.overlay_drawable = kit::kNoHandle;
  e.transition.snapshot = kit::kNoHandle;
  e.transition.rule = kit::kNoHandle;
  e.objects.drawables.assign(e.objects.pictures.size(), kit::kNoHandle);
  e.objects.movie_drawable = kit::kNoHandle;
  forget_part_caches(e.graphic_cache);
}

void reapply_layers(Engine& e) {
  Layers& l = e.layers;
  l.background_image = kit::kNoHandle;
  l.background_source.clear();
  std::string background = l.background_name, overlay = l.overlay_name;
  set_background(e, background, -1);
  set_sprites(e, -1);
  set_overlay(e, overlay, -1);
}

}  // namespace

void rebuild_drawables(Engine& e, bool reapply_scene) {
  const GraphicsHooks& h = e.graphics_hooks;
  delete_every_drawable(e.kit);
  run(e, h.rebuild_window);
  run(e, h.forget_choice_drawables);
  forget_graphics_drawables(e);
  if (e.state.dialog_kind != 0) run(e, h.rebuild_dialog);
  rebuild_object_drawables(e);
  if (!reapply_scene) return;
  run(e, h.rebuild_overlay_screen);
  switch (e.state.scene_mode) {
    case kSceneStory:
      reapply_layers(e);
      run(e, h.reapply_face);
      break;
    case kSceneChoice:
      reapply_layers(e);
      run(e, h.rebuild_choices);
      break;
    case kSceneClickMap:
      run(e, h.rebuild_click_map);
      break;
    case kSceneViewer:
      run(e, h.rebuild_viewer);
      break;
    default:
      break;
  }
}

}  // namespace quor
