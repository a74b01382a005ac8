/*
 * Carries the screen from one picture to the next by drawing a snapshot of the old one over the
 * new one, less of it as time passes; it also builds masks and works out the screen shake.
 * start_transition picks the kind and the start progress, transition_frame moves the progress on
 * and draws, and end_transition cleans up when it runs out. Random masks and random shakes share
 * one random state, so either changes the values the other gets next.
 */
#include "graphics/transition.h"

#include <algorithm>
#include <cstdlib>

#include "core/engine.h"
#include "graphics/cache.h"

namespace quor {
namespace {


constexpr int kSoftEdge = 64, kHardEdge = 1;
constexpr int kTimedSteps = 17;  // progress units per frame of kinds 126 and 127

int& effect_speed(Engine& e) { return system_variable(e.vars, kEffectSpeed); }

// Speed table entry for the effect speed S11 (0-4; anything else reads as 0).
int by_speed(const Engine& e, const int (&table)[5]) {
  int s = system_variable(e.vars, kEffectSpeed);
  return table[s >= 0 && s < 5 ? s : 0];
}

bool is_transition_code(int code) {
  return (code >= 1 && code <= 18 && code != 4) || (code >= 128 && code <= 255);
}

void take_snapshot(Engine& e) {
  Transition& t = e.transition;
  const EngineState& s = e.state;
  // A live drawable is reused. The handle is looked up, not compared with kNoHandle, so one whose
  // drawable is gone also leads to a new one.
  if (kit::find_drawable(e.kit, t.snapshot) == nullptr) {
    t.snapshot = kit::make_screen_drawable(e.kit, s.screen_width, s.screen_height);
  }
  kit::set_draw_target(e.kit, kit::kBackBuffer);
  kit::copy_target_rect(e.kit, s.screen_offset_x, s.screen_offset_y, s.screen_offset_x + s.screen_width,
                        s.screen_offset_y + s.screen_height, t.snapshot);
}

// Fades and wipes start at 255 and count down; strips, columns and circles start at 0 and count
// up. Timed codes become kind 127: code 128 gives 100 units, used up in the sixth frame (83, 66,
// 49, 32, 15, then below 0).
void set_start_progress(Engine& e, int code) {
  Transition& t = e.transition;
  t.kind = code;
  if (code >= 128) {
    t.kind = 127;
    t.progress = t.total = (code - 127) * 100;
  } else if (code >= 11 && code <= 13) {
    t.progress = 0;
  } else if (code >= 16) {
    t.progress = 0;
  } else if (code == 14 || code == 15) {
    build_mask(e, code == 14 ? 1 : 0);
    make_rule_from_mask(e);
    t.progress = 255;
  } else {
    // Kinds 5-10 wipe through the mask last built or loaded, made into a rule now.
    if (code >= 5 && kit::find_image(e.kit.images, t.mask_image) != nullptr) make_rule_from_mask(e);
    t.progress = 255;
  }
}

// ---------------------------------------------------------------------------
// Drawing the snapshot. Coordinates are logical; the screen offset is added.

void draw_snapshot_part(Engine& e, int x, int y, int width, int height) {
  const EngineState& s = e.state;
  kit::draw_image_part(e.kit, s.screen_offset_x + x, s.screen_offset_y + y, x, y, width, height,
                       e.transition.snapshot, false);
}

void draw_faded(Engine& e, int opacity) {
  kit::set_blend(e.kit, kit::Blend::Alpha, opacity);
  kit::draw_image(e.kit, e.state.screen_offset_x, e.state.screen_offset_y, e.transition.snapshot, false);
  kit::set_blend(e.kit, kit::Blend::Alpha, 255);
}

void draw_wiped(Engine& e, int threshold, int edge) {
  kit::draw_through_rule(e.kit, e.state.screen_offset_x, e.state.screen_offset_y, e.transition.snapshot,
                         e.transition.rule, threshold, edge);
}

// Strip i of `count` keeps min(full, full - w + i) pixels; it shrinks toward
// its left (top) edge, one strip after the other.
int strip_size(int full, int w, int i) { return std::min(full, full - w + i); }

// For kind 12 at w = 10, strip 0 keeps 14 rows, strip 5 keeps 19, and strips from 10 on keep all
// 24.
void draw_strips(Engine& e, int kind, int w) {
  int width = e.state.screen_width, height = e.state.screen_height;
  if (kind == 12) {
    for (int i = 0; i < height / 24; ++i) {
      int size = strip_size(24, w, i);
      if (size > 0) draw_snapshot_part(e, 0, 24 * i, width, size);
    }
    return;
  }
  for (int i = 0; i < width / 32; ++i) {
    int size = strip_size(32, w, i);
    if (size <= 0) continue;
    // Kind 13 counts its strips from the right and holds their right edges still: at width 640 a
    // first strip 20 wide starts at 620.
    int x = kind == 11 ? 32 * i : width - size - 32 * i;
    draw_snapshot_part(e, x, 0, size, height);
  }
}

void draw_interlaced(Engine& e, int w) {
  int width = e.state.screen_width, height = e.state.screen_height;
  // With an even width the left run takes even columns and the right run odd ones, so w = 0 shows
  // the whole snapshot. At width 640, w = 320 leaves even columns up to 318 and odd ones from 321.
  int n = width - w;
  for (int x = 0; x < n; x += 2) {
    draw_snapshot_part(e, x, 0, 1, height);
    draw_snapshot_part(e, width - 1 - x, 0, 1, height);
  }
}

// One row of a circle with half-width `half`: kind 17 keeps the snapshot
// outside the circle, kind 18 inside.
void draw_circle_row(Engine& e, int kind, int row, int half) {
  int width = e.state.screen_width, cx = width / 2, cy = e.state.screen_height / 2;
  if (std::abs(row - cy) > cy) return;
  if (kind == 17) {
    int outside = cx - half;
    if (outside <= 0) return;
    draw_snapshot_part(e, 0, row, outside, 1);
    draw_snapshot_part(e, width - outside, row, outside, 1);
  } else if (half > 0) {
    draw_snapshot_part(e, cx - half, row, 2 * half, 1);
  }
}

// Rows of a circle by the midpoint method.
void draw_circle(Engine& e, int kind, int radius) {
  // One eighth of the circle is walked and mirrored: each step gives the two rows y away from the
  // centre with half-width x, and the two rows x away with half-width y. err decides when x
  // shrinks: radius 5 keeps x = 5 for y = 0 to 3 and has x = 4 at y = 4.
  int cx = e.state.screen_width / 2, cy = e.state.screen_height / 2;
  int x = radius, y = 0, err = radius;
  while (y <= x) {
    draw_circle_row(e, kind, cy - y, std::min(x, cx));
    draw_circle_row(e, kind, cy + y, std::min(x, cx));
    draw_circle_row(e, kind, cy - x, std::min(y, cx));
    draw_circle_row(e, kind, cy + x, std::min(y, cx));
    err -= 2 * y - 1;
    if (err < 0) {
      err += 2 * (x - 1);
      x -= 1;
    }
    y += 1;
  }
}

void draw_circle_frame(Engine& e, int kind, int r) {
  int width = e.state.screen_width, height = e.state.screen_height, cy = height / 2;
  if (kind == 17) {
    // Rows beyond the circle are drawn as two blocks: height 480 and r = 40 give rows 0 to 199 and
    // 281 to 479.
    int top = std::clamp(cy - r, 0, height), bottom = std::clamp(cy + r + 1, 0, height);
    if (top > 0) draw_snapshot_part(e, 0, 0, width, top);
    if (bottom < height) draw_snapshot_part(e, 0, bottom, width, height - bottom);
    draw_circle(e, kind, r);
  } else {
    draw_circle(e, kind, 3 * width / 5 - r);
  }
}

// Counting-down kinds: false once p would fall below 0 (p is then 0 for this
// last frame).
bool count_down(Transition& t, int step) {
  t.progress -= step;
  // Landing on exactly 0 still counts as going, so the end comes one frame later. Kind 1 without
  // skipped frames steps from 255 to 223 and on down to 31, and ends in its eighth frame.
  if (t.progress >= 0) return true;
  t.progress = 0;
  return false;
}

// Returns false when this frame ends the transition.
bool fade_or_wipe_frame(Engine& e, int k) {
  Transition& t = e.transition;
  static constexpr int kFadeSteps[] = {32, 16, 4};
  static constexpr int kWipeSteps[] = {16, 8, 4, 16, 8};
  static constexpr int kPatternSteps[] = {8, 16, 4, 2, 1};
  bool going = true;
  switch (t.kind) {
    case 1: case 2: case 3:
      going = count_down(t, kFadeSteps[t.kind - 1] * (k + 1));
      draw_faded(e, t.progress);
      break;
    case 5: case 6: case 7: case 8: case 9:
      going = count_down(t, kWipeSteps[t.kind - 5] * (k + 1));
      draw_wiped(e, 255 - t.progress, t.kind <= 7 ? kSoftEdge : kHardEdge);
      break;
    case 10:
      going = count_down(t, 4 + 8 * k);
      e.state.frame_skip = 0;
      draw_wiped(e, 255 - t.progress, kHardEdge);
      break;
    case 14: case 15:
      going = count_down(t, by_speed(e, kPatternSteps) * (k + 1));
      draw_wiped(e, 255 - t.progress, kSoftEdge);
      break;
    default:  // 126, 127: timed, 17 units a frame; reaching 0 ends them too
      going = count_down(t, kTimedSteps) && t.progress > 0 && t.total > 0;
      // A total of 0, as from a rule_fade of duration 0, must not reach the divisions below. They
      // scale progress to 0-255: 49 of 100 gives 124.
      if (t.total <= 0) break;
      if (t.kind == 126) {
        draw_wiped(e, 255 - t.progress * 255 / t.total, kSoftEdge);
      } else {
        draw_faded(e, t.progress * 255 / t.total);
      }
      break;
  }
  return going;
}

bool counting_up_frame(Engine& e, int k) {
  Transition& t = e.transition;
  int width = e.state.screen_width, height = e.state.screen_height;
  t.progress += k + 1;
  int p = t.progress;
  if (t.kind >= 11 && t.kind <= 13) {
    const int wave[5] = {p, 3 * p, p / 2, p / 3, p / 4};
    int w = by_speed(e, wave);
    // The limit is the strip count plus the strip size: width 640 gives 20 + 32 = 52. The frame
    // that passes it draws with w = 51, where even the last strip has size 32 - 51 + 19 = 0.
    int limit = t.kind == 12 ? height / 24 + 24 : width / 32 + 32;
    bool going = w <= limit;
    draw_strips(e, t.kind, going ? w : limit - 1);
    return going;
  }
  if (t.kind == 16) {
    int w = by_speed(e, {32, 96, 16, 8, 4}) * p;
    if (w > width) return false;
    draw_interlaced(e, w);
    return true;
  }
  int r = by_speed(e, {20, 40, 10, 5, 3}) * p;
  if (r > 3 * width / 5) return false;
  draw_circle_frame(e, t.kind, r);
  return true;
}

// Patterns of levels for the built-in masks.
void fill_mask(Transition& t, kit::Image& mask, int pattern) {
  int w = mask.width, h = mask.height;
  auto at = [&](int x, int y) -> std::uint8_t& { return mask.index[static_cast<std::size_t>(y) * w + x]; };
  auto level = [&] { return static_cast<std::uint8_t>(next_random(t) & 0xFF); };
  auto fill_row = [&](int y, std::uint8_t v) { std::fill_n(&at(0, y), w, v); };
  switch (pattern) {
    // With an even height the even rows brighten downward and the odd rows upward. Height 480 puts
    // level 0 in rows 0 and 479, and level 127 in rows 240 and 239.
    case 0:
      for (int i = 0; i < h; i += 2) {
        auto v = static_cast<std::uint8_t>(i * 255 / h);
        fill_row(i, v);
        fill_row(h - 1 - i, v);
      }
      break;
    case 1:
      for (int i = 0; i < w; i += 2) {
        auto v = static_cast<std::uint8_t>(i * 255 / w);
        for (int y = 0; y < h; ++y) at(i, y) = at(w - 1 - i, y) = v;
      }
      break;
    case 2:
      for (std::uint8_t& v : mask.index) v = level();
      break;
    case 3:
    case 4: {
      int block = pattern == 3 ? 4 : 16;
      for (int by = 0; by < h; by += block) {
        for (int bx = 0; bx < w; bx += block) {
          std::uint8_t v = level();
          for (int y = by; y < std::min(by + block, h); ++y) std::fill_n(&at(bx, y), std::min(block, w - bx), v);
        }
      }
      break;
    }
    case 5:
      for (int i = 0; i < h; i += 2) fill_row(h - 1 - i, level());
      break;
    default:
      break;
  }
}

}  // namespace

int next_random(Transition& t) {
  t.random_state = t.random_state * 214013u + 2531011u;
  return static_cast<int>((t.random_state >> 16) & 0x7FFF);
}

// Codes 0, 0 and 1 in one run take a single snapshot, at the first 0, so the fade starts from the
// picture before the first change. A cut is handled before the skip test; a code ignored because
// of skipping leaves step_again as it was.
void start_transition(Engine& e, int code) {
  EngineState& s = e.state;
  if (code != 0 && !is_transition_code(code)) {
    // A cut: the new picture shows in the next frame.
    s.step_again = 0;
    return;
  }
  if (s.skip_mode != 0 && system_variable(e.vars, kEffectsWhileSkipping) == 0) return;
  system_variable(e.vars, kEffectCut) = 0;
  // Later changes of the same run of commands keep the first snapshot.
  if (s.step_again == 0) take_snapshot(e);
  if (code == 0) {
    s.step_again = 1;
    return;
  }
  s.step_again = 0;
  set_start_progress(e, code);
  s.blocking_visual = system_variable(e.vars, kEffectsWhileSkipping) == 0 ? kBlockingTransition : kBlockingUncuttable;
}

void transition_frame(Engine& e) {
  Transition& t = e.transition;
  if (t.kind == 0) return;
  int k = std::max(e.state.frame_skip, 0);
  kit::set_draw_target(e.kit, kit::kBackBuffer);
  kit::set_blend(e.kit, kit::Blend::Alpha, 255);
  bool counting_up = (t.kind >= 11 && t.kind <= 13) || (t.kind >= 16 && t.kind <= 18);
  bool going = counting_up ? counting_up_frame(e, k) : fade_or_wipe_frame(e, k);
  if (!going) end_transition(e);
}

void end_transition(Engine& e) {
  Transition& t = e.transition;
  t.kind = 0;
  e.state.blocking_visual = kBlockingNone;
  // The mask image and the rule drawable stay, so a later wipe can use them.
  kit::delete_drawable(e.kit, t.snapshot);
  t.snapshot = kit::kNoHandle;
  effect_speed(e) = 0;
}

void end_scene_effects(Engine& e) {
  if (e.transition.kind != 0) end_transition(e);
  Shake& shake = e.transition.shake;
  if (shake.mode == 0) return;
  shake.mode = 0;
  e.layers.shake_x = e.layers.shake_y = 0;
  e.state.blocking_visual = kBlockingNone;
}

void cut_transition(Engine& e) {
  system_variable(e.vars, kEffectCut) = 1;
  end_transition(e);
}

void build_mask(Engine& e, int pattern) {
  Transition& t = e.transition;
  kit::delete_image(e.kit.images, t.mask_image);
  t.mask_image = kit::create_indexed_image(e.kit.images, e.state.screen_width, e.state.screen_height);
  kit::Image* mask = kit::find_image(e.kit.images, t.mask_image);
  if (mask == nullptr) return;
  for (int i = 0; i < 256; ++i) {
    auto v = static_cast<std::uint32_t>(i);
    mask->palette[static_cast<std::size_t>(i)] = v << 24 | v << 16 | v << 8 | v;
  }
  fill_mask(t, *mask, pattern);
}

void make_rule_from_mask(Engine& e) {
  Transition& t = e.transition;
  // The old rule goes even when no mask image can replace it, which is why set_start_progress
  // looks for the mask before calling this for kinds 5-10.
  kit::delete_drawable(e.kit, t.rule);
  t.rule = kit::kNoHandle;
  if (const kit::Image* mask = kit::find_image(e.kit.images, t.mask_image)) {
    t.rule = kit::make_rule_drawable(e.kit, *mask);
  }
}

void set_mask(Engine& e, std::string_view name) {
  Transition& t = e.transition;
  kit::delete_image(e.kit.images, t.mask_image);
  t.mask_image = name.empty() ? kit::kNoHandle : load_uncached_picture(e, name);
  t.mask_name = std::string(name);
}

// Takes no snapshot itself, so one must exist already, for instance from code 0. A duration of 170
// lasts ten frames, the tenth reaching 0 exactly.
void rule_fade(Engine& e, int duration, std::string_view name) {
  Transition& t = e.transition;
  set_mask(e, name);
  make_rule_from_mask(e);
  t.kind = 126;
  t.progress = t.total = duration;
  e.state.step_again = 0;  // the snapshot it wipes away is used up
}

void start_shake(Engine& e, int mode, int amplitude, int length) {
  Shake& s = e.transition.shake;
  s.mode = mode + 1;
  s.amplitude = amplitude & 0xFF;
  if (s.amplitude == 0) s.amplitude = 10;
  int frames = length & 0xFF;
  if (frames == 0) frames = 80;
  // Length 80 gives 8 steps, or 4 while skipping; a length too short for one step gets 2. range
  // keeps the starting count, by which advance_shake scales.
  s.steps = e.state.skip_mode != 0 ? frames / 20 : frames / 10;
  if (s.steps == 0) s.steps = 2;
  s.range = s.steps;
  s.sub = 0;
  e.state.blocking_visual = kBlockingUncuttable;
}

void advance_shake(Engine& e, int& x, int& y) {
  Shake& s = e.transition.shake;
  x = y = 0;
  if (s.mode == 0 || s.range <= 0) return;
  // The swing changes sides and weakens with each step: amplitude 10 over 8 steps gives 10, -8, 7,
  // -6 and so on.
  int swing = s.amplitude * s.steps / s.range;
  if (s.steps % 2 != 0) swing = -swing;
  if (s.mode == 1) x = swing;
  if (s.mode == 2) y = swing;
  if (s.mode == 3) {
    // The divisor is never 0 because start_shake replaces an amplitude of 0. New values are drawn
    // in each frame, not once a step.
    x = (next_random(e.transition) % (2 * s.amplitude) - s.amplitude) * s.steps / s.range;
    y = (next_random(e.transition) % (2 * s.amplitude) - s.amplitude) * s.steps / s.range;
  }
  if (s.steps == 0) return;
  if (s.sub >= 2) {
    s.sub = 0;
    if (--s.steps == 0) {
      // This frame still returns its offset; the next call gives 0, 0.
      s.mode = 0;
      e.state.blocking_visual = kBlockingNone;
    }
  } else {
    ++s.sub;
  }
}

}  // namespace quor
