// Frame reuse: an idle frame (a click wait with nothing moving, a menu with
// the mouse still) is composed by the same draws as the frame before, from
// the same pictures. Kept as calls and compared at the present, such a frame
// costs the engine's walk through its layers and no pixel work; any frame
// that differs, or that the kit cannot vouch for, is drawn as it always was.
//
// The proof is the record itself: the back buffer holds what `shown` drew,
// `shown` starts with a draw that covers the whole buffer opaquely (so what
// lay under it does not matter), and the drawables it read carry versions
// that change with every change of their pixels. Equal calls with equal
// versions therefore draw equal pixels.
#include <algorithm>

#include "kit/kit_internal.h"

namespace quor::kit {
namespace {

bool references(const FrameRecord& f, int handle) {
  return std::any_of(f.calls.begin() + static_cast<std::ptrdiff_t>(f.drawn), f.calls.end(),
                     [&](const DrawCall& c) { return c.drawable == handle; });
}

int weight_of(const DrawCall& c) { return c.blend == Blend::None ? 255 : c.opacity; }

// True when the call leaves every pixel of the back buffer opaque and
// independent of what was there.
bool covers_back_buffer(Kit& kit, const DrawCall& c) {
  const Image& buffer = kit.back_buffer;
  if (c.kind == DrawCall::Kind::Clear) return true;
  if (weight_of(c) != 255) return false;
  if (c.kind == DrawCall::Kind::Fill) {
    return c.v[0] <= 0 && c.v[1] <= 0 && c.v[2] >= buffer.width && c.v[3] >= buffer.height;
  }
  if (c.kind != DrawCall::Kind::Image) return false;
  const Drawable* d = find_drawable(kit, c.drawable);
  if (d == nullptr || d->is_rule || d->version != c.version) return false;
  bool opaque_pixels = d->opaque || !d->image.has_alpha || !c.use_alpha;
  return opaque_pixels && c.v[0] <= 0 && c.v[1] <= 0 && c.v[0] + d->image.width >= buffer.width &&
         c.v[1] + d->image.height >= buffer.height;
}

void draw_call(Kit& kit, const DrawCall& c) {
  set_blend(kit, c.blend, c.opacity);
  const int* v = c.v;
  switch (c.kind) {
    case DrawCall::Kind::Clear: clear_target(kit); break;
    case DrawCall::Kind::Image: draw_image(kit, v[0], v[1], c.drawable, c.use_alpha); break;
    case DrawCall::Kind::Part: draw_image_part(kit, v[0], v[1], v[2], v[3], v[4], v[5], c.drawable, c.use_alpha); break;
    case DrawCall::Kind::Stretched: draw_stretched(kit, v[0], v[1], v[2], v[3], c.drawable, c.use_alpha); break;
    case DrawCall::Kind::Fill: fill_rect(kit, v[0], v[1], v[2], v[3], static_cast<std::uint32_t>(v[4])); break;
  }
}

}  // namespace

bool keep_draw(Kit& kit, DrawCall call) {
  FrameRecord& f = kit.frames;
  if (!f.enabled || f.replaying || kit.draw.target != kBackBuffer) return false;
  call.blend = kit.draw.blend;
  call.opacity = kit.draw.opacity;
  if (const Drawable* d = find_drawable(kit, call.drawable)) call.version = d->version;
  f.calls.push_back(call);
  return true;
}

void draw_kept(Kit& kit) {
  FrameRecord& f = kit.frames;
  if (f.drawn == f.calls.size() || f.replaying) return;
  DrawState saved = kit.draw;
  kit.draw.target = kBackBuffer;
  f.replaying = true;
  for (; f.drawn < f.calls.size(); ++f.drawn) draw_call(kit, f.calls[f.drawn]);
  f.replaying = false;
  kit.draw = saved;
}

void back_buffer_touched(Kit& kit) {
  FrameRecord& f = kit.frames;
  if (!f.enabled || f.replaying) return;
  draw_kept(kit);
  f.touched = true;
}

void drawable_touched(Kit& kit, Drawable& drawable, int handle) {
  FrameRecord& f = kit.frames;
  if (f.enabled && !f.replaying && references(f, handle)) draw_kept(kit);
  drawable.version = ++f.versions;
}

void forget_shown_frame(Kit& kit) {
  draw_kept(kit);
  kit.frames.shown_valid = false;
}

bool finish_frame(Kit& kit) {
  FrameRecord& f = kit.frames;
  const bool reuse = f.enabled && f.shown_valid && !f.touched && f.drawn == 0 && f.calls == f.shown;
  if (!reuse) {
    bool covered = !f.calls.empty() && covers_back_buffer(kit, f.calls.front());
    draw_kept(kit);
    f.shown_valid = f.enabled && !f.touched && covered;
    f.shown.swap(f.calls);
  }
  f.calls.clear();
  f.drawn = 0;
  f.touched = false;
  f.reused = reuse;
  return reuse;
}

}  // namespace quor::kit
