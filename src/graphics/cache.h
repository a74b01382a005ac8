#pragma once
// Graphic names, the graphic cache and the three part caches.
//
// A graphic name is an archive entry, "#" + a set name, or a colour: "S" and
// three colour digits (red, green, blue) for a background, "S" and four
// (red, green, blue, alpha) for an overlay. The cache keeps decoded memory
// images by name under a memory budget and replaces them round-robin, oldest
// first; the part caches keep drawables of set pictures with age counters so
// that a sprite shown again soon is not made again.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "graphics/graphics_state.h"

namespace quor {

enum class NameKind { Background = 1, Sprite = 2, Face = 3 };

// Upper-cased; sprite and face names always name a set ("#" in front).
std::string normalise_graphic_name(NameKind kind, std::string_view name);

// "0"-"9" give 16 times the digit, "A"-"F" 16 times 10-15 (so "F" is 240),
// anything else 255.
int colour_digit(char c);
bool is_background_colour_name(std::string_view name);  // "S" + 3 characters
bool is_overlay_colour_name(std::string_view name);     // "S" + 4 characters
// 0xAARRGGBB of a colour name; the background form is opaque.
std::uint32_t colour_of_name(std::string_view name);
// A new screen-sized memory image of a colour name; -1 when the name is none.
int make_colour_picture(Engine&, std::string_view name);

// The cache budget in kilobytes by the small graphic cache setting.
int cache_budget_kb(const Engine&);

// The memory image of a graphic name, loaded through the cache, or -1. The
// cache keeps owning it. An empty name empties the cache and returns -1.
int load_graphic(Engine&, std::string_view name, int& width, int& height);
int load_graphic(Engine&, std::string_view name);
// load_graphic for a name read from data: the empty name is no picture, not
// the order to empty the cache.
int load_named_graphic(Engine&, std::string_view name);
// A new memory image straight from the picture source, bypassing the cache;
// the caller owns it. -1 when there is none.
int load_uncached_picture(Engine&, std::string_view name);

// Part caches: the entry index holding the named picture's drawable, or -1.
int get_background_part(Engine&, std::string_view name);
int get_sprite_body(Engine&, std::string_view name);
int get_sprite_part(Engine&, std::string_view name);
// Frees every entry (drawables deleted, names cleared, ages 0).
void clear_part_cache(Engine&, std::span<PartEntry> entries);
void clear_background_parts(Engine&);
void clear_sprite_caches(Engine&);
// Forgets every entry without deleting its drawable (they are already gone).
void forget_part_caches(GraphicCache&);

}  // namespace quor
