#include "graphics/moves.h"

#include <algorithm>

#include "core/engine.h"
#include "graphics/cache.h"
#include "graphics/image_ops.h"
#include "state/menu_items.h"

namespace quor {
namespace {

struct Offset {
  int x = 0, y = 0;
};

int opacity_at(SpriteMove kind, int o, int n) {
  switch (kind) {
    case SpriteMove::In: return (o + 1) * 255 / n;
    case SpriteMove::Out: return (n - o) * 255 / n;
    default: return 255;
  }
}

// Where the final view of the scroll lies in the picture, and how the
// picture moves toward it.
struct ScrollPath {
  int view_x = 0, view_y = 0;    // top-left of the final view in the picture
  int start_x = 0, start_y = 0;  // picture position on the screen at t = 0
  int dx = 0, dy = 0;            // per unit of travel
  int travel = 0;
};

ScrollPath scroll_path(int direction, int screen_w, int screen_h, int w, int h) {
  switch (direction) {
    case 0: return {0, 0, 0, screen_h - h, 0, 1, h - screen_h};
    case 1: return {0, 0, screen_w - w, 0, 1, 0, w - screen_w};
    case 2: return {0, h - screen_h, 0, 0, 0, -1, h - screen_h};
    default: return {w - screen_w, 0, 0, 0, -1, 0, w - screen_w};
  }
}

// The final view becomes the background's drawable.
void show_final_view(Engine& e, int picture, const ScrollPath& path) {
  int view = kit::create_image(e.kit.images, e.state.screen_width, e.state.screen_height, false);
  copy_image_rect(e.kit.images, view, 0, 0, path.view_x, path.view_y, path.view_x + e.state.screen_width,
                  path.view_y + e.state.screen_height, picture);
  Layers& l = e.layers;
  kit::delete_drawable(e.kit, l.background_drawable);
  l.background_drawable = kit::make_drawable(e.kit, view);
  kit::delete_image(e.kit.images, view);
  // The drawable no longer shows the base picture: the next background command makes its own.
  l.background_image = kit::kNoHandle;
  l.background_source.clear();
}

}  // namespace

void move_sprite(Engine& e, SpriteMove kind, int slot_index, int duration, int x, int y) {
  if (slot_index < 0 || slot_index >= kSpriteSlots) return;
  SpriteSlot& slot = e.layers.slots[slot_index];
  Offset aim{x - slot.x, y - slot.y};
  Offset start = kind == SpriteMove::In ? aim : Offset{slot.dx, slot.dy};
  Offset target = kind == SpriteMove::In ? Offset{} : aim;
  slot.dx = start.x;
  slot.dy = start.y;
  int n = duration / 16;
  if (n == 0) return;  // too short to move: an entering sprite stays at its start
  if (n > 0) {
    Offset change{(target.x - start.x) / n, (target.y - start.y) / n};
    e.state.frame_skip = 0;
    for (int o = 0; o < n;) {
      slot.dx = start.x + change.x * o;
      slot.dy = start.y + change.y * o;
      slot.opacity = opacity_at(kind, o, n);
      o += e.services.inner_frame(e) + 1;
    }
  }
  slot.dx = target.x;
  slot.dy = target.y;
  slot.opacity = kind == SpriteMove::Out ? 0 : 255;
}

void scroll_picture(Engine& e, std::string_view name, int direction, int speed) {
  if (name.empty()) return;  // (loading the empty name would empty the graphic cache)
  e.services.mark_gallery_seen(e, name);
  int w = 0, h = 0;
  int picture = load_graphic(e, name, w, h);
  if (picture == kit::kNoHandle) return;
  int drawable = kit::make_drawable(e.kit, picture);
  update_menu_items(e.kit, e.vars, e.state, kMenuScreenOpen);
  const EngineState& s = e.state;
  ScrollPath path = scroll_path(direction, s.screen_width, s.screen_height, w, h);
  show_final_view(e, picture, path);
  ScrollView& view = e.layers.scroll;
  view.image = picture;
  view.drawable = drawable;
  int units = 1 << std::clamp(speed, 0, 5);
  for (int t = 0; t < path.travel; t += units) {
    if (kit::process_messages(e.kit) != 0 || kit::mouse_buttons(e.kit) != 0) break;
    view.x = path.start_x + t * path.dx;
    view.y = path.start_y + t * path.dy;
    e.services.inner_frame(e);  // draws the view through draw_scroll, and keeps the music fed
  }
  kit::delete_drawable(e.kit, view.drawable);
  view = ScrollView{};
  update_menu_items(e.kit, e.vars, e.state, kMenuFree);
}

bool draw_scroll(Engine& e) {
  ScrollView& view = e.layers.scroll;
  if (view.image == kit::kNoHandle) return false;
  if (kit::find_drawable(e.kit, view.drawable) == nullptr) view.drawable = kit::make_drawable(e.kit, view.image);
  const EngineState& s = e.state;
  kit::set_draw_target(e.kit, kit::kBackBuffer);
  kit::clear_target(e.kit);  // a picture narrower than the screen leaves black beside it
  kit::set_blend(e.kit, kit::Blend::Alpha, 255);
  kit::draw_image(e.kit, s.screen_offset_x + view.x, s.screen_offset_y + view.y, view.drawable, false);
  return true;
}

}  // namespace quor
