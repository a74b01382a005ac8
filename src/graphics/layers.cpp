#include "graphics/layers.h"

#include <algorithm>

#include "core/engine.h"
#include "graphics/cache.h"
#include "graphics/sets.h"
#include "graphics/transition.h"

namespace quor {
namespace {

constexpr int kCutEffect = 4;
constexpr int kSpritePartUseAge = 9;  // the age a sprite part lookup gives

// Offsets from the screen centre by slot count; an 800-pixel screen packs
// the sprites closer.
constexpr int kCentres800[5][5] = {
    {0}, {-150, 150}, {-250, 0, 250}, {-250, -100, 100, 250}, {-300, -150, 0, 150, 300}};
constexpr int kCentresOther[5][5] = {
    {0}, {-200, 200}, {-320, 0, 320}, {-450, -150, 150, 450}, {-500, -250, 0, 250, 500}};

// Draw order by slot count (rows) and draw-order setting 0-4; later is on top.
constexpr int kDrawOrders[5][5][5] = {
    {{0}, {0}, {0}, {0}, {0}},
    {{0, 1}, {1, 0}, {0, 1}, {1, 0}, {0, 1}},
    {{0, 2, 1}, {2, 1, 0}, {0, 1, 2}, {2, 1, 0}, {0, 1, 2}},
    {{0, 3, 1, 2}, {0, 3, 2, 1}, {0, 3, 1, 2}, {3, 2, 1, 0}, {0, 1, 2, 3}},
    {{0, 4, 1, 3, 2}, {0, 4, 3, 2, 1}, {0, 4, 1, 2, 3}, {4, 3, 2, 1, 0}, {0, 1, 2, 3, 4}},
};

bool tint_set(const Engine& e) { return system_variable(e.vars, kTintColour) != 0; }

void replace_background_drawable(Engine& e, int image) {
  Layers& l = e.layers;
  kit::delete_drawable(e.kit, l.background_drawable);
  l.background_drawable = kit::make_drawable(e.kit, image);
}

// Handles are reused after a delete, so an image is the same picture only
// when its handle and the name it was loaded under both match.
bool same_base(const Layers& l, int image, std::string_view source) {
  return image == l.background_image && source == l.background_source;
}

void show_colour_background(Engine& e, const std::string& name) {
  Layers& l = e.layers;
  l.colour_picture = make_colour_picture(e, name);
  // A colour picture is made anew every time, so its drawable is too.
  clear_background_parts(e);
  replace_background_drawable(e, l.colour_picture);
  l.background_image = l.colour_picture;
  l.background_source = name;
}

// False when the set is unknown (reported; nothing changes).
bool show_background_set(Engine& e, const std::string& name) {
  Layers& l = e.layers;
  int header = find_set(e.graphic_cache.background_sets, name);
  if (header < 0) {
    report_missing_set(e, name);
    return false;
  }
  std::vector<SetEntry> entries = set_entries(e.graphic_cache.background_sets, header, kBackgroundEntries);
  if (entries.empty()) {
    // A set with no lines shows nothing.
    clear_background_parts(e);
    replace_background_drawable(e, kit::kNoHandle);
    l.background_image = kit::kNoHandle;
    l.background_source.clear();
    return true;
  }
  int image = load_named_graphic(e, entries[0].name);
  if (!same_base(l, image, entries[0].name) || tint_set(e)) replace_background_drawable(e, image);
  l.background_image = image;
  l.background_source = entries[0].name;
  for (std::size_t j = 1; j < entries.size(); ++j) {
    const SetEntry& part = entries[j];
    int entry = get_background_part(e, part.name);
    l.parts[j - 1] = entry;
    if (entry >= 0) {
      e.graphic_cache.background_parts[entry].x = part.part_x;
      e.graphic_cache.background_parts[entry].y = part.part_y;
    }
    l.part_count = static_cast<int>(j);
  }
  return true;
}

void show_plain_background(Engine& e, const std::string& name) {
  Layers& l = e.layers;
  int image = load_graphic(e, name);
  if (!same_base(l, image, name)) {
    clear_background_parts(e);
    replace_background_drawable(e, image);  // a missing picture leaves the background black
  }
  l.background_image = image;
  l.background_source = name;
}

int placed_y(const Engine& e, int body_height, int offset_y) {
  int screen_height = e.state.screen_height;
  switch (e.config.sprite_placement) {
    case 1:
      return offset_y;
    case 2: {
      int baseline = e.config.sprite_baseline * screen_height / 100;
      return offset_y + baseline - body_height * e.config.sprite_height_percent / 100;
    }
    default:
      return screen_height - body_height + offset_y;
  }
}

void show_sprite_slot(Engine& e, int i) {
  SpriteSlot& slot = e.layers.slots[i];
  std::string name = normalise_graphic_name(NameKind::Sprite, slot.name);
  if (name.empty()) {
    slot.entry_count = 0;
    return;
  }
  int centre = sprite_centre(e.state.screen_width, e.layers.slot_count, i);
  slot.x = centre;
  slot.y = 0;
  slot.opacity = 255;
  int header = find_set(e.graphic_cache.sprite_sets, name);
  if (header < 0) {
    report_missing_set(e, name);
    return;
  }
  std::vector<SetEntry> entries = set_entries(e.graphic_cache.sprite_sets, header, kSpriteEntries);
  slot.entry_count = 0;
  if (entries.empty()) return;
  int body = get_sprite_body(e, entries[0].name);
  if (body < 0) return;
  const PartEntry& body_entry = e.graphic_cache.sprite_bodies[body];
  slot.x = centre - body_entry.width / 2;
  slot.y = placed_y(e, body_entry.height, entries[0].body_y);
  slot.entries[0] = body;
  slot.entry_count = 1;
  for (std::size_t j = 1; j < entries.size(); ++j) {
    int part = get_sprite_part(e, entries[j].name);
    slot.entries[j] = part;
    slot.entry_count = static_cast<int>(j) + 1;
    if (part >= 0) {
      e.graphic_cache.sprite_parts[part].x = entries[j].part_x;
      e.graphic_cache.sprite_parts[part].y = entries[j].part_y;
    }
  }
}

// Every part lookup ages the whole part cache, and a sprite command of five
// slots makes up to thirty of them before any frame draws (and so refreshes)
// the parts. Giving the parts of the slots done so far their age of use again
// after each slot keeps them from being freed, or handed to another picture,
// by the lookups of the later slots.
void keep_parts_of_slots(Engine& e, int last_slot) {
  for (int i = 0; i <= last_slot; ++i) {
    const SpriteSlot& slot = e.layers.slots[i];
    for (int j = 1; j < slot.entry_count && j < kSpriteEntries; ++j) {
      int part = slot.entries[j];
      if (part < 0 || part >= kSpritePartEntries) continue;
      PartEntry& entry = e.graphic_cache.sprite_parts[part];
      if (entry.age > 0) entry.age = kSpritePartUseAge;
    }
  }
}

}  // namespace

int sprite_centre(int screen_width, int count, int slot) {
  if (count < 1 || count > kSpriteSlots || slot < 0 || slot >= count) return screen_width / 2;
  const auto& table = screen_width == 800 ? kCentres800 : kCentresOther;
  return screen_width / 2 + table[count - 1][slot];
}

int sprite_draw_slot(const Engine& e, int count, int position) {
  if (count < 1 || count > kSpriteSlots || position < 0 || position >= count) return -1;
  int order = system_variable(e.vars, kSpriteDrawOrder);
  if (order >= 5) {
    int slot = system_variable(e.vars, kCustomSpriteOrder + position);
    return slot >= 0 && slot < kSpriteSlots ? slot : -1;
  }
  if (order < 0) order = 0;
  return kDrawOrders[count - 1][order][position];
}

void set_background(Engine& e, std::string_view given, int effect) {
  Layers& l = e.layers;
  std::string name = normalise_graphic_name(NameKind::Background, given);
  l.background_name = name;
  if (name.empty()) return;
  kit::delete_image(e.kit.images, l.colour_picture);
  if (l.background_image == l.colour_picture) l.background_image = kit::kNoHandle;
  l.colour_picture = kit::kNoHandle;
  e.services.mark_gallery_seen(e, name);
  l.part_count = 0;
  if (is_background_colour_name(name)) {
    show_colour_background(e, name);
  } else if (name[0] == '#') {
    if (!show_background_set(e, name)) return;
  } else {
    show_plain_background(e, name);
  }
  if (effect >= 0) start_transition(e, effect);
}

bool background_command(Engine& e, std::string_view name, int effect, bool keep_sprites) {
  if (setting(e.vars, kSettingFastEffects) != 0 && effect != 0 &&
      system_variable(e.vars, kEffectsWhileSkipping) == 0) {
    effect = kCutEffect;
  }
  if (!keep_sprites) {
    clear_sprites(e, 0);
    if (effect > 1) system_variable(e.vars, kWindowShownVariable) = 0;
  }
  set_background(e, name, effect);
  return effect != 0;
}

void set_sprites(Engine& e, int effect) {
  int count = std::clamp(e.layers.slot_count, 0, kSpriteSlots);
  for (int i = 0; i < count; ++i) {
    show_sprite_slot(e, i);
    keep_parts_of_slots(e, i);
  }
  if (effect >= 0) start_transition(e, effect);
  // A transition started by a sprite change is not cut by a click.
  if (e.state.blocking_visual != kBlockingNone) e.state.blocking_visual = kBlockingSpriteTransition;
}

void set_sprite_names(Engine& e, std::span<const std::string_view> names) {
  int count = std::min<int>(static_cast<int>(names.size()), kSpriteSlots);
  for (int i = 0; i < count; ++i) {
    if (names[i] == "-") continue;
    e.layers.slots[i].name = std::string(names[i]);
  }
  e.layers.slot_count = count;
}

void sprite_command(Engine& e, std::span<const std::string_view> names, int effect) {
  set_sprite_names(e, names);
  set_sprites(e, effect);
}

void clear_sprites(Engine& e, int effect) {
  clear_sprite_caches(e);
  e.layers.slot_count = 0;
  if (effect >= 0) start_transition(e, effect);
}

void set_overlay(Engine& e, std::string_view given, int effect) {
  Layers& l = e.layers;
  // "OFF" is how a script removes the overlay.
  std::string name = given == "OFF" ? std::string() : std::string(given);
  l.overlay_name = name;
  if (!name.empty()) {
    int drawable = kit::kNoHandle;
    if (is_overlay_colour_name(name)) {
      int picture = make_colour_picture(e, name);
      drawable = kit::make_drawable(e.kit, picture);
      kit::delete_image(e.kit.images, picture);
    } else {
      int image = load_graphic(e, name);
      if (image == kit::kNoHandle) return;
      drawable = kit::make_drawable(e.kit, image);
    }
    kit::delete_drawable(e.kit, l.overlay_drawable);
    l.overlay_drawable = drawable;
  } else {
    kit::delete_drawable(e.kit, l.overlay_drawable);
    l.overlay_drawable = kit::kNoHandle;
  }
  if (effect >= 0) start_transition(e, effect);
}

void position_sprite(Engine& e, int slot, int x, int y) {
  if (slot < 0 || slot >= kSpriteSlots) return;
  e.layers.slots[slot].x = x;
  e.layers.slots[slot].y = y;
}

void bring(Engine& e, int speed, std::span<const int> factors) {
  Layers& l = e.layers;
  l.zoom_speed = speed;
  system_variable(e.vars, kBringCount) = static_cast<int>(factors.size());
  if (factors.empty()) l.zoom.fill(256);
  for (std::size_t i = 0; i < factors.size() && i < l.zoom.size(); ++i) l.zoom[i] = factors[i] * 64 + 256;
}

}  // namespace quor
