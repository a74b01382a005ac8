#pragma once
// Records of the graphics module: the graphic cache with the set lists and
// the three part caches, the scene layers, the running transition with the
// masks and the shake, the objects, and the steps that later modules plug
// into the frame. Data only: the operations live in the headers beside this
// one and take the Engine.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/image.h"

namespace quor {

struct Engine;

// ---------------------------------------------------------------------------
// Graphic cache: decoded memory images kept by graphic name.

// 49 findable slots (0-48) and one more (49) that the replacement order
// fills once per round without ever finding it again.
constexpr int kCacheFindableSlots = 49;
constexpr int kCacheSlots = kCacheFindableSlots + 1;
constexpr int kCacheBudgetKb = 60000;
constexpr int kSmallCacheBudgetKb = 20000;  // with the small graphic cache setting
constexpr char kTintedName[] = "$$$$$";     // tinted images are never found again

struct CacheEntry {
  std::string name;
  int image = kit::kNoHandle;
  int size_kb = 0;
  int width = 0, height = 0;
};

// One entry of the background part, sprite body or sprite part cache.
struct PartEntry {
  std::string name;            // empty = free
  int drawable = kit::kNoHandle;
  int image = kit::kNoHandle;  // the graphic cache's memory image it was made from
  int width = 0, height = 0;
  int age = 0;                 // 0 = free
  int x = 0, y = 0;            // part offset (sprite parts) or screen position (background parts)
};

constexpr int kBackgroundPartEntries = 5;
constexpr int kSpriteBodyEntries = 5;
constexpr int kSpritePartEntries = 10;

// Where pictures come from: given an entry name, a new memory image in
// `images`, or -1. Unset, the game's picture archives answer; tests and tools
// give pictures made in memory.
using PictureLoader = std::function<int(kit::ImageTable& images, std::string_view name)>;

struct GraphicCache {
  std::array<CacheEntry, kCacheSlots> slots;
  int total_kb = 0;
  int count = 0;          // slots 0..count-1 are searched
  int replace_index = 0;  // the slot the next new image goes to

  // Set lists: the string tables of the sprite and background rule scripts.
  std::vector<std::string> sprite_sets;
  std::vector<std::string> background_sets;

  std::array<PartEntry, kBackgroundPartEntries> background_parts;
  std::array<PartEntry, kSpriteBodyEntries> sprite_bodies;
  std::array<PartEntry, kSpritePartEntries> sprite_parts;

  PictureLoader picture_source;
};

// ---------------------------------------------------------------------------
// Scene layers.

constexpr int kSpriteSlots = 5;
constexpr int kSpriteEntries = 7;     // body and six parts
constexpr int kBackgroundEntries = 5;  // base picture and four parts

struct SpriteSlot {
  std::string name;   // set name as the sprite command gave it; empty = empty slot
  int entry_count = 0;  // 0 hidden; else 1 + parts
  std::array<int, kSpriteEntries> entries{-1, -1, -1, -1, -1, -1, -1};  // [0] body, [1..6] parts
  int x = 0, y = 0;    // body top-left on the logical screen
  int dx = 0, dy = 0;  // offsets of the sprite moves
  int opacity = 255;
};

// A running SCROLL: its picture alone is the frame.
struct ScrollView {
  int image = kit::kNoHandle;     // the picture (the graphic cache's); kNoHandle when no scroll runs
  int drawable = kit::kNoHandle;  // made again from `image` when the drawables were lost
  int x = 0, y = 0;               // the picture's top-left on the logical screen
};

struct Layers {
  // Background.
  std::string background_name;    // normalised; empty = none
  std::string background_source;  // graphic name the base image was loaded under
  int background_image = kit::kNoHandle;     // memory image of the base picture
  int background_drawable = kit::kNoHandle;
  int colour_picture = kit::kNoHandle;       // made for an "S" + 3 digits name
  int part_count = 0;
  std::array<int, kBackgroundEntries - 1> parts{-1, -1, -1, -1};  // background part cache entries

  // Sprites.
  std::array<SpriteSlot, kSpriteSlots> slots;
  int slot_count = 0;
  std::array<int, kSpriteSlots> zoom{256, 256, 256, 256, 256};  // stored, never drawn
  int zoom_speed = 1;

  // Overlay.
  std::string overlay_name;
  int overlay_drawable = kit::kNoHandle;

  int shake_x = 0, shake_y = 0;  // computed each scene frame
  ScrollView scroll;
  int scene_image = kit::kNoHandle;  // the last picture made for a save thumbnail
};

// ---------------------------------------------------------------------------
// Transitions, masks, shake.

struct Shake {
  int mode = 0;  // 0 none, 1 horizontal, 2 vertical, 3 random
  int amplitude = 0;
  int steps = 0;  // left
  int range = 0;  // steps at the start
  int sub = 0;    // frames of the current step
};

struct Transition {
  int kind = 0;  // 0 none, 1-18, 126 rule picture wipe, 127 timed crossfade
  int progress = 0;
  int total = 0;  // starting progress of kinds 126 and 127
  int snapshot = kit::kNoHandle;    // drawable with the picture before the change
  int mask_image = kit::kNoHandle;  // 8-bit memory image: pattern or rule picture
  int rule = kit::kNoHandle;        // rule drawable made from the mask image
  std::string mask_name;            // picture given to MASK (saved with the game)
  Shake shake;
  std::uint32_t random_state = 1;  // masks and random shake; same sequence every run
};

// ---------------------------------------------------------------------------
// Objects and movies. The object records themselves are system variables.

constexpr int kObjectCount = 32;
constexpr int kObjectPictures = 31;
constexpr int kObjectRecordSize = 6;
constexpr int kAnimationRecordSize = 20;

struct ObjectLayer {
  std::vector<std::string> pictures;  // entry i is picture number i + 1
  std::vector<int> drawables;         // parallel to `pictures`
  int movie_drawable = kit::kNoHandle;
  bool movie_playing = false;  // set by ANIM, kept up by the kit's movie player (graphics/objects.h)
  std::string movie_path;  // what ANIM last asked to play
  int movie_volume = 0;
};


}  // namespace quor
