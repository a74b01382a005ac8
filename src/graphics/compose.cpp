/*
 * Draws the scene layers to the screen from drawables, and blends much the same layers into memory
 * images for thumbnails and the gallery. draw_scene works out the frame's shake first, since the
 * background, objects, sprites and overlay all read it. The blending functions instead fetch
 * pictures again by name through the graphic cache, at their unshaken positions. Both paths find
 * parts through entry indices kept in the layers, so those are range-checked before use.
 */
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

void draw_background(Engine& e) {
  const Layers& l = e.layers;
  int x0 = e.state.screen_offset_x + l.shake_x, y0 = e.state.screen_offset_y + l.shake_y;
  // Drawn without transparency, which background_covers_target relies on when it reports that no
  // clear is needed.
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
  // Loading an empty name would empty the whole graphic cache.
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
  // Both early returns come before set_blend, so a skipped sprite leaves the blend state
  // untouched.
  if (body_entry < 0 || body_entry >= kSpriteBodyEntries) return;
  PartEntry& body = c.sprite_bodies[body_entry];
  if (kit::find_drawable(e.kit, body.drawable) == nullptr) return;
  int x = e.state.screen_offset_x + e.layers.shake_x + slot.x + slot.dx;
  int y = e.state.screen_offset_y + e.layers.shake_y + slot.y + slot.dy;
  // The blend stays set for the parts too, so body and parts fade together. An opacity of 300
  // draws as 255, and -20 as 0.
  kit::set_blend(e.kit, kit::Blend::Alpha, std::clamp(slot.opacity, 0, 255));
  kit::draw_image(e.kit, x, y, body.drawable, true);
  // Drawing renews the age of an entry in use; age 0 marks a free entry and must stay 0.
  if (body.age != 0) body.age = 4;
  // With an entry_count of 3 this visits entries 1 and 2; the limit keeps the index inside the
  // array.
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
  // Back to full opacity, or the next things drawn, such as the overlay, would inherit this
  // sprite's fade.
  kit::set_blend(e.kit, kit::Blend::Alpha, 255);
}

void draw_sprites(Engine& e) {
  Layers& l = e.layers;
  int count = std::clamp(l.slot_count, 0, kSpriteSlots);
  for (int position = 0; position < count; ++position) {
    // Later positions are painted over earlier ones, so the slot order given here decides which
    // sprite is in front.
    int i = sprite_draw_slot(e, count, position);
    if (i < 0 || i >= count || l.slots[i].entry_count == 0) continue;
    if (sprite_blinked_out(e.debug, i, e.state.frame_counter)) continue;  // the debug watch blinks it
    draw_sprite(e, l.slots[i]);
  }
}

// The base picture of the background for a thumbnail, by its kind of name.
// A set's base is its first line's picture, not the set name; a colour has
// no cache entry at all.
int background_base_image(Engine& e) {
  Layers& l = e.layers;
  if (l.colour_picture != kit::kNoHandle && l.background_image == l.colour_picture) return l.colour_picture;
  if (l.background_source.empty()) return kit::kNoHandle;
  // The cache replaces images round-robin, so the stored handle may be stale; loading by name
  // gives a current one.
  l.background_image = load_graphic(e, l.background_source);
  return l.background_image;
}

void blend_sprite_into(Engine& e, Canvas& canvas, const SpriteSlot& slot) {
  GraphicCache& c = e.graphic_cache;
  int body_entry = slot.entries[0];
  if (body_entry < 0 || body_entry >= kSpriteBodyEntries || c.sprite_bodies[body_entry].name.empty()) return;
  int x = slot.x + slot.dx, y = slot.y + slot.dy;
  // Loaded by name rather than taken from the entry's image handle, which the cache may have
  // replaced since. The slot's opacity is not applied here.
  blend_image(e.kit.images, canvas, x, y, load_graphic(e, c.sprite_bodies[body_entry].name));
  for (int j = 1; j < std::min(slot.entry_count, kSpriteEntries); ++j) {
    int entry = slot.entries[j];
    if (entry < 0 || entry >= kSpritePartEntries || c.sprite_parts[entry].name.empty()) continue;
    const PartEntry& part = c.sprite_parts[entry];
    blend_image(e.kit.images, canvas, x + part.x, y + part.y, load_graphic(e, part.name));
  }
}

void blend_overlay_into(Engine& e, Canvas& canvas) {
  const std::string& name = e.layers.overlay_name;
  if (name.empty()) return;
  if (is_overlay_colour_name(name)) {
    int colour = make_colour_picture(e, name);
    blend_image(e.kit.images, canvas, 0, 0, colour);
    // A colour picture is made new for this call and must be deleted, while the image in the other
    // branch belongs to the cache.
    kit::delete_image(e.kit.images, colour);
  } else {
    blend_image(e.kit.images, canvas, 0, 0, load_graphic(e, name));
  }
}

}  // namespace

void draw_scene(Engine& e) {
  Layers& l = e.layers;
  advance_shake(e, l.shake_x, l.shake_y);
  draw_background(e);
  draw_objects(e, 1, l.shake_x, l.shake_y);
  draw_sprites(e);
  kit::draw_image(e.kit, e.state.screen_offset_x + l.shake_x, e.state.screen_offset_y + l.shake_y,
                  l.overlay_drawable, true);
}

bool background_covers_target(Engine& e) {
  const EngineState& s = e.state;
  if (s.overlay == kOverlayPanic || system_variable(e.vars, kObjectModeVariable) == kObjectsOnly) return false;
  if (s.scene_mode == kSceneClickMap || s.scene_mode == kSceneNone || s.scene_mode == kSceneViewer ||
      s.scene_mode == kSceneStaffRoll || s.scene_mode == kSceneBlank) {
    return false;
  }
  // Any shift would uncover a strip: an x offset of 8 leaves 8 columns at the left with old
  // pixels. The shake mode is tested because draw_scene computes this frame's shake offsets only
  // later.
  if (e.transition.shake.mode != 0 || s.screen_offset_x != 0 || s.screen_offset_y != 0) return false;
  if (kit::find_drawable(e.kit, e.objects.movie_drawable) != nullptr) return false;
  const kit::Drawable* background = kit::find_drawable(e.kit, e.layers.background_drawable);
  return background != nullptr && background->image.width >= e.kit.back_buffer.width &&
         background->image.height >= e.kit.back_buffer.height;
}

bool draw_movie(Engine& e) {
  ObjectLayer& o = e.objects;
  if (kit::find_drawable(e.kit, o.movie_drawable) == nullptr) return false;
  // When the movie has no further frame it is stopped and false is returned, so the caller can
  // draw something else in this frame.
  if (!movie_frame(e)) {
    stop_movie(e);
    return false;
  }
  const EngineState& s = e.state;
  // The last two coordinates are the far corner, not a size: offset 10 with a width of 640 ends at
  // 650.
  kit::draw_stretched(e.kit, s.screen_offset_x, s.screen_offset_y, s.screen_offset_x + s.screen_width,
                      s.screen_offset_y + s.screen_height, o.movie_drawable, false);
  return true;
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
    report_missing_set(e, name, kBackgroundSetScript);
    // The caller receives no handle on this path, so the canvas has to be released here.
    kit::delete_image(e.kit.images, image);
    return kit::kNoHandle;
  }
  std::vector<SetEntry> entries = set_entries(list, header, kBackgroundEntries);
  for (std::size_t j = 0; j < entries.size(); ++j) {
    const bool base = j == 0;  // the base picture lies at the corner whatever its line says
    blend_image(e.kit.images, image, base ? 0 : entries[j].part_x, base ? 0 : entries[j].part_y,
                load_named_graphic(e, entries[j].name));
  }
  return image;
}

int new_scene_image(Engine& e) {
  Layers& l = e.layers;
  // Only one scene image exists at a time; a handle kept from an earlier call is invalid after
  // this.
  kit::delete_image(e.kit.images, l.scene_image);
  l.scene_image = kit::create_image(e.kit.images, e.state.screen_width, e.state.screen_height, true);
  return l.scene_image;
}

void blend_scene_layers(Engine& e, Canvas& canvas) {
  Layers& l = e.layers;
  if (l.background_drawable != kit::kNoHandle) blend_image(e.kit.images, canvas, 0, 0, background_base_image(e));
  for (int i = 0; i < l.part_count; ++i) {
    int entry = l.parts[i];
    if (entry < 0 || entry >= kBackgroundPartEntries) continue;
    const PartEntry& part = e.graphic_cache.background_parts[entry];
    if (!part.name.empty()) blend_image(e.kit.images, canvas, part.x, part.y, load_graphic(e, part.name));
  }
  // The overlay goes on before the sprites here, so it does not cover them, whereas draw_scene
  // draws it last.
  blend_overlay_into(e, canvas);
  int count = std::clamp(l.slot_count, 0, kSpriteSlots);
  // Slots are blended in index order, so where sprites overlap the higher slot ends up in front.
  for (int i = 0; i < count; ++i) {
    if (l.slots[i].entry_count != 0) blend_sprite_into(e, canvas, l.slots[i]);
  }
}

}  // namespace quor
