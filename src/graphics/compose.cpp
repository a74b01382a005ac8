#include "graphics/compose.h"

#include <algorithm>

#include "core/engine.h"
#include "graphics/cache.h"
#include "graphics/image_ops.h"
#include "graphics/layers.h"
#include "graphics/objects.h"
#include "graphics/sets.h"
#include "graphics/transition.h"
#include "kit/sjis.h"
#include "script/debug.h"

namespace quor {
namespace {

constexpr int kSceneNone = 4;    // a scene mode that draws nothing of its own
constexpr int kSceneBlank = 8;   // nothing at all
constexpr int kObjectsOnly = 3;  // object layer mode that hides everything else

void run(Engine& e, void (*step)(Engine&)) {
  if (step != nullptr) step(e);
}

void draw_background(Engine& e) {
  const Layers& l = e.layers;
  int x0 = e.state.screen_offset_x + l.shake_x, y0 = e.state.screen_offset_y + l.shake_y;
  kit::draw_image(e.kit, x0, y0, l.background_drawable, false);
  for (int i = 0; i < l.part_count; ++i) {
    int entry = l.parts[i];
    if (entry < 0 || entry >= kBackgroundPartEntries) continue;
    const PartEntry& part = e.graphic_cache.background_parts[entry];
    kit::draw_image(e.kit, x0 + part.x, y0 + part.y, part.drawable, true);
  }
}

// A part whose drawable was lost is loaded and made again once.
void redraw_lost_part(Engine& e, PartEntry& part, int x, int y) {
  if (part.name.empty()) return;
  kit::report(e.kit.reporter, kit::sjis("描画リトライ:") + part.name);
  part.image = load_graphic(e, part.name, part.width, part.height);
  part.age = 9;
  kit::delete_drawable(e.kit, part.drawable);
  part.drawable = kit::make_drawable(e.kit, part.image);
  kit::draw_image(e.kit, x, y, part.drawable, true);
}

void draw_sprite(Engine& e, SpriteSlot& slot) {
  GraphicCache& c = e.graphic_cache;
  int body_entry = slot.entries[0];
  if (body_entry < 0 || body_entry >= kSpriteBodyEntries) return;
  PartEntry& body = c.sprite_bodies[body_entry];
  if (kit::find_drawable(e.kit, body.drawable) == nullptr) return;
  int x = e.state.screen_offset_x + e.layers.shake_x + slot.x + slot.dx;
  int y = e.state.screen_offset_y + e.layers.shake_y + slot.y + slot.dy;
  kit::set_blend(e.kit, kit::Blend::Alpha, std::clamp(slot.opacity, 0, 255));
  kit::draw_image(e.kit, x, y, body.drawable, true);
  if (body.age != 0) body.age = 4;
  for (int j = 1; j < std::min(slot.entry_count, kSpriteEntries); ++j) {
    int entry = slot.entries[j];
    if (entry < 0 || entry >= kSpritePartEntries) continue;
    PartEntry& part = c.sprite_parts[entry];
    if (kit::find_drawable(e.kit, part.drawable) == nullptr) {
      redraw_lost_part(e, part, x + part.x, y + part.y);
      continue;
    }
    kit::draw_image(e.kit, x + part.x, y + part.y, part.drawable, true);
    if (part.age != 0) part.age = 8;
  }
  kit::set_blend(e.kit, kit::Blend::Alpha, 255);
}

void draw_sprites(Engine& e) {
  Layers& l = e.layers;
  int count = std::clamp(l.slot_count, 0, kSpriteSlots);
  for (int position = 0; position < count; ++position) {
    int i = sprite_draw_slot(e, count, position);
    if (i < 0 || i >= count || l.slots[i].entry_count == 0) continue;
    if (sprite_blinked_out(e.debug, i, e.state.frame_counter)) continue;  // the debug watch blinks it
    draw_sprite(e, l.slots[i]);
  }
}

// Background, objects below the sprites, sprites, overlay, each moved by the shake.
void draw_scene(Engine& e) {
  Layers& l = e.layers;
  advance_shake(e, l.shake_x, l.shake_y);
  draw_background(e);
  draw_objects(e, 1, l.shake_x, l.shake_y);
  draw_sprites(e);
  kit::draw_image(e.kit, e.state.screen_offset_x + l.shake_x, e.state.screen_offset_y + l.shake_y,
                  l.overlay_drawable, true);
}

// True when the frame will start with the background over the whole back
// buffer (it is drawn without transparency), which makes clearing it first a
// wasted pass.
bool background_covers_target(Engine& e) {
  const EngineState& s = e.state;
  if (s.overlay == kOverlayPanic || system_variable(e.vars, kObjectModeVariable) == kObjectsOnly) return false;
  if (s.scene_mode == kSceneClickMap || s.scene_mode == kSceneNone || s.scene_mode == kSceneViewer ||
      s.scene_mode == kSceneStaffRoll || s.scene_mode == kSceneBlank) {
    return false;
  }
  if (e.transition.shake.mode != 0 || s.screen_offset_x != 0 || s.screen_offset_y != 0) return false;
  if (kit::find_drawable(e.kit, e.objects.movie_drawable) != nullptr) return false;
  const kit::Drawable* background = kit::find_drawable(e.kit, e.layers.background_drawable);
  return background != nullptr && background->image.width >= e.kit.back_buffer.width &&
         background->image.height >= e.kit.back_buffer.height;
}

// A movie drawable is shown stretched over the screen until it stops. True
// when it took the frame.
bool movie_step(Engine& e) {
  ObjectLayer& o = e.objects;
  if (kit::find_drawable(e.kit, o.movie_drawable) == nullptr) return false;
  bool playing = e.graphics_hooks.movie_playing != nullptr && e.graphics_hooks.movie_playing(e);
  if (!playing) {
    kit::delete_drawable(e.kit, o.movie_drawable);
    o.movie_drawable = kit::kNoHandle;
    e.state.blocking_visual = 0;
    return false;
  }
  const EngineState& s = e.state;
  kit::draw_stretched(e.kit, s.screen_offset_x, s.screen_offset_y, s.screen_offset_x + s.screen_width,
                      s.screen_offset_y + s.screen_height, o.movie_drawable, false);
  return true;
}

// Overlay screen, dialog, panel and the transition, over whatever the scene drew.
void draw_screens_and_transition(Engine& e) {
  const GraphicsHooks& h = e.graphics_hooks;
  const EngineState& s = e.state;
  if (s.overlay == kOverlayBacklog || s.overlay == kOverlaySettings || s.overlay == kOverlaySaveLoad) {
    run(e, h.draw_overlay_screen);
  }
  if (s.dialog_kind != 0) run(e, h.draw_dialog);
  if (s.panel_kind != 0) run(e, h.draw_panel);
  transition_frame(e);
  kit::set_blend(e.kit, kit::Blend::Alpha, 255);
}

// Steps 6-11: the running scene, then the screens over it. False when the
// frame ends without them.
bool draw_running_scene(Engine& e) {
  const GraphicsHooks& h = e.graphics_hooks;
  switch (e.state.scene_mode) {
    case kSceneClickMap: run(e, h.draw_click_map); return true;
    case kSceneNone: return true;
    case kSceneViewer: run(e, h.draw_viewer); return true;
    case kSceneStaffRoll: run(e, h.draw_staff_roll); return false;
    case kSceneBlank: return false;
    default: break;
  }
  draw_scene(e);
  run(e, h.draw_message_window);
  draw_objects(e, 2, e.layers.shake_x, e.layers.shake_y);
  if (e.state.overlay == kOverlayWindowBacklog) return false;
  if (e.state.scene_mode == kSceneChoice) run(e, h.draw_choices);
  return true;
}

// The base picture of the background for a thumbnail, by its kind of name.
// A set's base is its first line's picture, not the set name; a colour has
// no cache entry at all.
int background_base_image(Engine& e) {
  Layers& l = e.layers;
  if (l.colour_picture != kit::kNoHandle && l.background_image == l.colour_picture) return l.colour_picture;
  if (l.background_source.empty()) return kit::kNoHandle;
  l.background_image = load_graphic(e, l.background_source);
  return l.background_image;
}

void blend_sprite_into(Engine& e, int image, const SpriteSlot& slot) {
  GraphicCache& c = e.graphic_cache;
  int body_entry = slot.entries[0];
  if (body_entry < 0 || body_entry >= kSpriteBodyEntries || c.sprite_bodies[body_entry].name.empty()) return;
  int x = slot.x + slot.dx, y = slot.y + slot.dy;
  blend_image(e.kit.images, image, x, y, load_graphic(e, c.sprite_bodies[body_entry].name));
  for (int j = 1; j < std::min(slot.entry_count, kSpriteEntries); ++j) {
    int entry = slot.entries[j];
    if (entry < 0 || entry >= kSpritePartEntries || c.sprite_parts[entry].name.empty()) continue;
    const PartEntry& part = c.sprite_parts[entry];
    blend_image(e.kit.images, image, x + part.x, y + part.y, load_graphic(e, part.name));
  }
}

void blend_overlay_into(Engine& e, int image) {
  const std::string& name = e.layers.overlay_name;
  if (name.empty()) return;
  if (is_overlay_colour_name(name)) {
    int colour = make_colour_picture(e, name);
    blend_image(e.kit.images, image, 0, 0, colour);
    kit::delete_image(e.kit.images, colour);
  } else {
    blend_image(e.kit.images, image, 0, 0, load_graphic(e, name));
  }
}

}  // namespace

void draw_frame(Engine& e) {
  const GraphicsHooks& h = e.graphics_hooks;
  EngineState& s = e.state;
  run(e, h.refresh_text_layer);
  kit::set_draw_target(e.kit, kit::kBackBuffer);
  if (!background_covers_target(e)) kit::clear_target(e.kit);
  kit::set_blend(e.kit, kit::Blend::Alpha, 255);
  if (movie_step(e)) {
    s.frame_skip = 0;
    return;
  }
  if (s.overlay == kOverlayPanic) {
    run(e, h.draw_panic_picture);
  } else if (system_variable(e.vars, kObjectModeVariable) == kObjectsOnly) {
    draw_objects(e, 1);
  } else if (draw_running_scene(e)) {
    draw_screens_and_transition(e);
  }
  s.frame_skip = 0;
}

int compose_background_image(Engine& e, std::string_view given) {
  std::string name = kit::sjis_upper(given);
  int image = kit::create_image(e.kit.images, e.state.screen_width, e.state.screen_height, true);
  if (name.empty()) return image;  // (loading the empty name would empty the graphic cache)
  if (name[0] != '#') {
    blend_image(e.kit.images, image, 0, 0, load_graphic(e, name));
    return image;
  }
  const std::vector<std::string>& list = e.graphic_cache.background_sets;
  int header = find_set(list, name);
  if (header < 0) {
    report_missing_set(e, name);
    kit::delete_image(e.kit.images, image);
    return kit::kNoHandle;
  }
  std::vector<SetEntry> entries = set_entries(list, header, kBackgroundEntries);
  for (std::size_t j = 0; j < entries.size(); ++j) {
    int x = j == 0 ? 0 : entries[j].x, y = j == 0 ? 0 : entries[j].y;
    blend_image(e.kit.images, image, x, y, load_named_graphic(e, entries[j].name));
  }
  return image;
}

int compose_scene_image(Engine& e) {
  Layers& l = e.layers;
  kit::delete_image(e.kit.images, l.scene_image);
  int image = kit::create_image(e.kit.images, e.state.screen_width, e.state.screen_height, true);
  l.scene_image = image;
  if (e.state.scene_mode == kSceneClickMap) {
    if (e.graphics_hooks.scene_image_click_map) e.graphics_hooks.scene_image_click_map(e, image);
    return image;
  }
  if (e.state.scene_mode == kSceneNone) return image;
  if (l.background_drawable != kit::kNoHandle) blend_image(e.kit.images, image, 0, 0, background_base_image(e));
  for (int i = 0; i < l.part_count; ++i) {
    int entry = l.parts[i];
    if (entry < 0 || entry >= kBackgroundPartEntries) continue;
    const PartEntry& part = e.graphic_cache.background_parts[entry];
    if (!part.name.empty()) blend_image(e.kit.images, image, part.x, part.y, load_graphic(e, part.name));
  }
  blend_overlay_into(e, image);
  int count = std::clamp(l.slot_count, 0, kSpriteSlots);
  for (int i = 0; i < count; ++i) {
    if (l.slots[i].entry_count != 0) blend_sprite_into(e, image, l.slots[i]);
  }
  if (e.graphics_hooks.scene_image_text) e.graphics_hooks.scene_image_text(e, image);
  return image;
}

}  // namespace quor
