#include "graphics/cache.h"

#include <algorithm>

#include "core/engine.h"
#include "kit/sjis.h"

namespace quor {
namespace {

constexpr int kNoEntry = -1;

int size_kb(int width, int height) {
  return static_cast<int>((static_cast<long long>(width) * height * 4) >> 10);
}

void delete_slot_image(Engine& e, CacheEntry& slot) {
  kit::delete_image(e.kit.images, slot.image);
  e.graphic_cache.total_kb -= slot.size_kb;
  slot = CacheEntry{};
}

void clear_graphic_cache(Engine& e) {
  GraphicCache& c = e.graphic_cache;
  for (CacheEntry& slot : c.slots) {
    if (slot.image != kit::kNoHandle) delete_slot_image(e, slot);
  }
  c.total_kb = c.count = c.replace_index = 0;
}

int find_cached(const GraphicCache& c, std::string_view name) {
  for (int i = 0; i < c.count; ++i) {
    if (c.slots[i].name == name) return i;
  }
  return kNoEntry;
}

// Evicts the entry at the replacement index until the budget holds; the later
// entries move down so that the order stays oldest first.
void evict_over_budget(Engine& e) {
  GraphicCache& c = e.graphic_cache;
  int budget = cache_budget_kb(e);
  while (c.total_kb > budget && c.count > 0) {
    int victim = c.replace_index < c.count ? c.replace_index : 0;
    delete_slot_image(e, c.slots[victim]);
    for (int i = victim; i + 1 < c.count; ++i) c.slots[i] = std::move(c.slots[i + 1]);
    c.slots[c.count - 1] = CacheEntry{};
    --c.count;
    c.replace_index = std::min(c.replace_index, c.count);
  }
}

// Grey of each pixel coloured with the tint; alpha kept.
void apply_tint(kit::Image& image, std::uint32_t tint) {
  std::uint32_t tr = (tint >> 16) & 0xFF, tg = (tint >> 8) & 0xFF, tb = tint & 0xFF;
  for (std::uint32_t& p : image.pixels) {
    std::uint32_t grey = ((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) / 3;
    p = (p & 0xFF000000u) | ((grey * tr >> 8) << 16) | ((grey * tg >> 8) << 8) | (grey * tb >> 8);
  }
}

void store_and_advance(Engine& e, std::string name, int image, int width, int height) {
  GraphicCache& c = e.graphic_cache;
  CacheEntry& slot = c.slots[c.replace_index];
  if (slot.image != kit::kNoHandle) delete_slot_image(e, slot);
  slot = {std::move(name), image, size_kb(width, height), width, height};
  c.total_kb += slot.size_kb;
  if (c.replace_index == c.count) {
    // The table grows up to its findable slots; the extra slot after them is
    // written once per round and then the order starts again at slot 0.
    if (c.count < kCacheFindableSlots) {
      ++c.count;
      ++c.replace_index;
    } else {
      c.replace_index = 0;
    }
  } else {
    ++c.replace_index;
  }
}

void free_entry(Engine& e, PartEntry& entry) {
  kit::delete_drawable(e.kit, entry.drawable);
  entry = PartEntry{};
}

void age_entries(Engine& e, std::span<PartEntry> entries) {
  for (PartEntry& entry : entries) {
    if (entry.age != 0 && --entry.age == 0) free_entry(e, entry);
  }
}

int find_entry(std::span<PartEntry> entries, std::string_view name) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].name.empty() && entries[i].name == name) return static_cast<int>(i);
  }
  return kNoEntry;
}

// The entry with the smallest age; the lowest index wins ties.
int youngest_entry(std::span<PartEntry> entries) {
  int best = 0, best_age = 100;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].age < best_age) {
      best_age = entries[i].age;
      best = static_cast<int>(i);
    }
  }
  return best;
}

void fill_entry(Engine& e, PartEntry& entry, std::string_view name, int image, int width, int height,
                int age) {
  kit::delete_drawable(e.kit, entry.drawable);
  entry = PartEntry{};
  entry.name = std::string(name);
  entry.drawable = kit::make_drawable(e.kit, image);
  entry.image = image;
  entry.width = width;
  entry.height = height;
  entry.age = age;
}

// Background parts and sprite bodies: age, look up, else load into the
// entry with the smallest age.
int get_aged_entry(Engine& e, std::span<PartEntry> entries, std::string_view name) {
  age_entries(e, entries);
  if (name.empty()) return kNoEntry;  // an empty name would clear the graphic cache
  int hit = find_entry(entries, name);
  if (hit != kNoEntry) {
    entries[hit].age = 10;
    return hit;
  }
  int victim = youngest_entry(entries);
  int width = 0, height = 0;
  int image = load_graphic(e, name, width, height);
  if (image == kit::kNoHandle) return kNoEntry;
  fill_entry(e, entries[victim], name, image, width, height, 10);
  return victim;
}

// A picture the game asked for by name and no archive holds. (A picture
// that is there but does not decode was reported by the archive.)
void report_missing_picture(Engine& e, std::string_view name) {
  kit::report_missing(e.kit.reporter, "GRA:" + std::string(name) + kit::sjis(" がない"),
                      volumes_looked_in(e.archives.pictures));
}

}  // namespace

std::string normalise_graphic_name(NameKind kind, std::string_view name) {
  std::string upper = kit::sjis_upper(name);
  if (kind != NameKind::Background && !upper.empty() && upper[0] != '#') return "#" + upper;
  return upper;
}

int colour_digit(char c) {
  if (c >= '0' && c <= '9') return 16 * (c - '0');
  if (c >= 'A' && c <= 'F') return 16 * (c - 'A' + 10);
  return 255;
}

bool is_background_colour_name(std::string_view name) { return name.size() == 4 && name[0] == 'S'; }
bool is_overlay_colour_name(std::string_view name) { return name.size() == 5 && name[0] == 'S'; }

std::uint32_t colour_of_name(std::string_view name) {
  if (name.size() < 4) return 0xFF000000u;
  auto channel = [&](std::size_t i) { return static_cast<std::uint32_t>(colour_digit(name[i])); };
  std::uint32_t alpha = name.size() >= 5 ? channel(4) : 255;
  return alpha << 24 | channel(1) << 16 | channel(2) << 8 | channel(3);
}

int make_colour_picture(Engine& e, std::string_view name) {
  bool with_alpha = is_overlay_colour_name(name);
  if (!with_alpha && !is_background_colour_name(name)) return kit::kNoHandle;
  int image = kit::create_image(e.kit.images, e.state.screen_width, e.state.screen_height, with_alpha);
  if (kit::Image* pixels = kit::find_image(e.kit.images, image)) kit::fill_image(*pixels, colour_of_name(name));
  return image;
}

int cache_budget_kb(const Engine& e) {
  return setting(e.vars, kSettingSmallCache) == 0 ? kCacheBudgetKb : kSmallCacheBudgetKb;
}

int load_graphic(Engine& e, std::string_view name, int& width, int& height) {
  if (name.empty()) {
    clear_graphic_cache(e);
    return kit::kNoHandle;
  }
  GraphicCache& c = e.graphic_cache;
  auto tint = static_cast<std::uint32_t>(system_variable(e.vars, kTintColour));
  if (tint == 0) {
    // While a tint is set nothing is reused, so a tinted scene never shows an untinted picture.
    int hit = find_cached(c, name);
    if (hit != kNoEntry) {
      width = c.slots[hit].width;
      height = c.slots[hit].height;
      return c.slots[hit].image;
    }
  }
  evict_over_budget(e);
  int image = load_uncached_picture(e, name);
  if (image == kit::kNoHandle && !picture_in_archives(e.archives, name)) report_missing_picture(e, name);
  kit::Image* pixels = kit::find_image(e.kit.images, image);
  if (pixels == nullptr || pixels->indexed) {
    kit::delete_image(e.kit.images, image);
    return kit::kNoHandle;
  }
  if (tint != 0) apply_tint(*pixels, tint);
  width = pixels->width;
  height = pixels->height;
  store_and_advance(e, tint != 0 ? std::string(kTintedName) : std::string(name), image, width, height);
  return image;
}

int load_graphic(Engine& e, std::string_view name) {
  int width = 0, height = 0;
  return load_graphic(e, name, width, height);
}

int load_named_graphic(Engine& e, std::string_view name) {
  return name.empty() ? kit::kNoHandle : load_graphic(e, name);
}

int load_uncached_picture(Engine& e, std::string_view name) {
  GraphicCache& c = e.graphic_cache;
  if (c.picture_source) return c.picture_source(e.kit.images, name);
  return load_picture(e.archives, name, e.kit.images, e.kit.reporter);
}

int get_background_part(Engine& e, std::string_view name) {
  if (name.empty()) {
    clear_background_parts(e);
    return 0;
  }
  return get_aged_entry(e, e.graphic_cache.background_parts, name);
}

int get_sprite_body(Engine& e, std::string_view name) {
  return get_aged_entry(e, e.graphic_cache.sprite_bodies, name);
}

// Sprite parts are never replaced while in use: a new part needs a free
// entry, and a full cache means a fault in the engine. A part already held is
// found first, so a scene that fills the cache can be shown again.
int get_sprite_part(Engine& e, std::string_view name) {
  std::span<PartEntry> entries = e.graphic_cache.sprite_parts;
  age_entries(e, entries);
  if (name.empty()) return kNoEntry;
  int hit = find_entry(entries, name);
  if (hit != kNoEntry) {
    entries[hit].age = 9;
    return hit;
  }
  auto free = std::find_if(entries.begin(), entries.end(), [](const PartEntry& p) { return p.age == 0; });
  if (free == entries.end()) {
    kit::report(e.kit.reporter, kit::sjis("エンジンの設計ミス"));
    return kNoEntry;
  }
  int width = 0, height = 0;
  int image = load_graphic(e, name, width, height);
  if (image == kit::kNoHandle) return kNoEntry;
  fill_entry(e, *free, name, image, width, height, 9);
  return static_cast<int>(free - entries.begin());
}

void clear_part_cache(Engine& e, std::span<PartEntry> entries) {
  for (PartEntry& entry : entries) free_entry(e, entry);
}

void clear_background_parts(Engine& e) { clear_part_cache(e, e.graphic_cache.background_parts); }

void clear_sprite_caches(Engine& e) {
  clear_part_cache(e, e.graphic_cache.sprite_bodies);
  clear_part_cache(e, e.graphic_cache.sprite_parts);
}

void forget_part_caches(GraphicCache& c) {
  for (PartEntry& entry : c.background_parts) entry = PartEntry{};
  for (PartEntry& entry : c.sprite_bodies) entry = PartEntry{};
  for (PartEntry& entry : c.sprite_parts) entry = PartEntry{};
}

}  // namespace quor
