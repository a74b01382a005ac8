// The viewer's frames: fades, the zoom and the pan, the sliding scene page,
// the pulse of the music playing; and what it draws.
#include <algorithm>
#include <cstdio>

#include "text/kept_picture.h"
#include "viewer/viewer_internal.h"

namespace quor {
namespace {

// Advances the viewer's counters and draws the result. viewer_frame moves the fades, the zoom, the
// pan and the sliding page, and draw_viewer only reads those counters and the pictures built for
// the page. A slide replaces the whole page, and an enlarged picture replaces the targets but lies
// over the base. Lit and hovered targets are cut out of full-page pictures at their own boxes.
// Coordinates are in screen pixels, with the screen offset added only on drawing.
constexpr int kPulsePeriod = 64;  // frames of one rise and fall of the playing cell
constexpr int kPulseStep = 8;     // opacity per step of the triangle wave
constexpr int kPanStepY = 4, kPanStepX = 8;  // pixels a frame

enum Role : int { kBase = 0, kLit = 1, kHover = 2 };

int offset_x(const Engine& e) { return e.state.screen_offset_x; }
int offset_y(const Engine& e) { return e.state.screen_offset_y; }

struct Point {
  int x = 0, y = 0;
};

// Where a panning picture lies at step k, and whether it has come to rest.
Point pan_position(const Engine& e, int k, bool& at_end) {
  // Up and Down start with the far end of the picture in view and move to 0; Right and Left start
  // at 0 and move to the far end. On a screen 600 high, a picture 1202 high with Up starts at -602
  // and passes 0 at step 151, at +2. The resting position is then exactly 0, so no gap shows.
  const Viewer& v = e.viewer;
  const int sw = e.state.screen_width, sh = e.state.screen_height;
  const int w = v.enlarged_picture.width, h = v.enlarged_picture.height;
  const bool resting = v.pan == kPanAtRest;
  Point p;
  switch (v.pan_arrow) {
    case kPanUp:
      p.y = resting ? 0 : sh - h + kPanStepY * k;
      at_end = p.y >= 0;
      break;
    case kPanDown:
      p.x = resting ? 0 : sw - w + kPanStepX * k;
      at_end = p.x >= 0;
      break;
    case kPanRight:
      p.y = resting ? sh - h : -kPanStepY * k;
      at_end = p.y <= sh - h;
      break;
    case kPanLeft:
      p.x = resting ? sw - w : -kPanStepX * k;
      at_end = p.x <= sw - w;
      break;
    default: at_end = true; break;
  }
  return p;
}

// The same box serves as source and destination, because the lit and hover pictures are laid out
// like the base. The blend stays at this opacity, so later drawing must set its own.
void draw_cut(Engine& e, const KeptPicture& from, const ViewerBox& box, int opacity) {
  if (from.drawable == kit::kNoHandle || !box.present || opacity <= 0) return;
  kit::set_blend(e.kit, kit::Blend::Alpha, std::min(opacity, 255));
  kit::draw_image_part(e.kit, offset_x(e) + box.x1, offset_y(e) + box.y1, box.x1, box.y1, box.x2 - box.x1,
                       box.y2 - box.y1, from.drawable, true);
}

// A view without a hover picture shows its lit one under the mouse.
const KeptPicture& hover_picture(const Viewer& v) {
  return v.pictures[kHover].drawable != kit::kNoHandle ? v.pictures[kHover] : v.pictures[kLit];
}

void draw_percentage(Engine& e) {
  const Viewer& v = e.viewer;
  const ViewRules& view = open_view(e);
  if (v.digits.drawable == kit::kNoHandle) return;
  // The strip holds the digits 0 to 9 from top to bottom, each a tenth of its height.
  const int digit_width = v.digits.width, digit_height = v.digits.height / 10;
  char text[8];
  // Padding to three places keeps the units in one column: 7 gives two blanks and is drawn two
  // digit widths to the right.
  std::snprintf(text, sizeof text, "%3d", viewer_percentage(v));
  kit::set_blend(e.kit, kit::Blend::Alpha, 255);
  for (int i = 0; text[i] != '\0'; ++i) {
    if (text[i] == ' ') continue;
    kit::draw_image_part(e.kit, offset_x(e) + view.percent_x + i * digit_width, offset_y(e) + view.percent_y, 0,
                         (text[i] - '0') * digit_height, digit_width, digit_height, v.digits.drawable, true);
  }
}

void draw_enlarged(Engine& e) {
  const Viewer& v = e.viewer;
  const int drawable = v.enlarged_picture.drawable;
  if (drawable == kit::kNoHandle) return;
  kit::set_blend(e.kit, kit::Blend::Alpha, 255);
  // Any pan, moving or at rest, is drawn at its own size and takes no part in the zoom.
  if (v.pan != kPanIdle) {
    bool at_end = false;
    const Point p = pan_position(e, v.pan_step, at_end);
    kit::draw_image(e.kit, offset_x(e) + p.x, offset_y(e) + p.y, drawable, true);
    return;
  }
  // A composed picture is a whole screen; its alpha is the blank image's it
  // was composed into, so it is drawn opaque.
  const ViewRules& view = open_view(e);
  const ViewerBox cell = target_box(e, v.enlarged_cell);
  const int sw = e.state.screen_width, sh = e.state.screen_height, step = v.enlarged, n = kViewerZoomSteps;
  const int w = view.thumb_width, h = view.thumb_height;
  // Each edge moves in a straight line from the thumbnail's box to the screen's edge. With x1 100,
  // thumbnail width 80 and screen width 800, half of the steps give 50 on the left and 490 on the
  // right. The last step gives exactly 0 and 800. Multiplying before dividing keeps the small
  // steps from being rounded away.
  kit::draw_stretched(e.kit, offset_x(e) + cell.x1 * (n - step) / n, offset_y(e) + cell.y1 * (n - step) / n,
                      offset_x(e) + cell.x1 + w + (sw - cell.x1 - w) * step / n,
                      offset_y(e) + cell.y1 + h + (sh - cell.y1 - h) * step / n, drawable, false);
}

// The hovered target at full opacity, the ones just left fading out.
void draw_targets(Engine& e, int first, int last) {
  const Viewer& v = e.viewer;
  for (int t = first; t <= last; ++t) {
    // The fade count becomes an opacity here; draw_cut limits it to 255 and skips 0.
    const int opacity = t == v.hovered ? 255 : kViewerFadeSteps * v.fades[static_cast<std::size_t>(t)];
    draw_cut(e, hover_picture(v), target_box(e, t), opacity);
  }
}

void draw_music_room(Engine& e) {
  const Viewer& v = e.viewer;
  // Taken from the variable and not from music_number, so music that was playing before the room
  // opened also lights its cell.
  const int playing = system_variable(e.vars, kCurrentMusic);
  if (playing == 0) return;
  const int phase = static_cast<int>(e.state.frame_counter % kPulsePeriod);
  const int wave = phase < kPulsePeriod / 2 ? phase : kPulsePeriod - 1 - phase;  // 0-31-0
  // The opacity swings between 0 and 8 * 31 = 248. Numbers without a cell light nothing.
  if (playing >= 1 && playing <= kViewerCells) draw_cut(e, v.pictures[kLit], target_box(e, playing), kPulseStep * wave);
  const WadyStreamState stream = e.sound.stream.state;
  if (stream == WadyStreamState::Playing) draw_cut(e, v.pictures[kLit], target_box(e, kViewerTargetPlay), 255);
  if (stream == WadyStreamState::Paused) draw_cut(e, v.pictures[kLit], target_box(e, kViewerTargetPause), 255);
}

// The scene page sliding in: the band from the left, the frame and its
// cells fading in.
void draw_page_slide(Engine& e) {
  const Viewer& v = e.viewer;
  const int step = v.page_animation;
  kit::clear_target(e.kit);
  kit::set_blend(e.kit, kit::Blend::Alpha, 255);
  kit::draw_image(e.kit, offset_x(e), offset_y(e), v.slide_base.drawable, true);
  // The band starts off the left edge: 800 wide, it stands at -400 after half of the steps and at
  // 0 on the last.
  kit::draw_image(e.kit, offset_x(e) - v.slide_band.width + step * v.slide_band.width / kViewerZoomSteps,
                  offset_y(e), v.slide_band.drawable, true);
  // Must equal the title position used in prepare_scene_slide, or the title jumps when the slide
  // gives way to the page.
  kit::draw_image(e.kit, offset_x(e) + 220, offset_y(e) + 12, v.slide_title.drawable, true);
  // Step 16 would give 256, one more than full opacity.
  kit::set_blend(e.kit, kit::Blend::Alpha, std::min(16 * step, 255));
  kit::draw_image(e.kit, offset_x(e), offset_y(e), v.slide_frame.drawable, true);
  kit::set_blend(e.kit, kit::Blend::Alpha, 255);
}

}  // namespace

void viewer_frame(Engine& e) {
  Viewer& v = e.viewer;
  if (!viewer_open(e)) return;
  for (int t = 0; t < kViewerTargets; ++t) {
    int& fade = v.fades[static_cast<std::size_t>(t)];
    // The hovered target is left out, as its opacity does not come from the count.
    if (fade > 0 && t != v.hovered) --fade;
  }
  // The last step is still shown; the pictures go one frame later. Nothing is lost, since the base
  // already holds the final look.
  if (v.page_animation != 0 && ++v.page_animation > kViewerZoomSteps) {
    for (KeptPicture* p : {&v.slide_base, &v.slide_band, &v.slide_title, &v.slide_frame}) free_picture(e, *p);
    v.page_animation = 0;
  }
  // The zoom waits during a pan, so an entry that begins with a pan zooms in at its first still
  // picture. The limit matters: past it, draw_enlarged would reach beyond the screen.
  if (v.enlarged != 0 && v.pan == kPanIdle && v.enlarged < kViewerZoomSteps) ++v.enlarged;
  if (v.pan == kPanMoving) {
    bool at_end = false;
    pan_position(e, ++v.pan_step, at_end);
    // Set in the same frame the end is reached, so an overshooting step is never drawn.
    if (at_end) v.pan = kPanAtRest;
  }
}

void draw_viewer(Engine& e) {
  const Viewer& v = e.viewer;
  if (!viewer_open(e)) return;
  if (v.page_animation != 0) return draw_page_slide(e);
  kit::set_blend(e.kit, kit::Blend::Alpha, 255);
  kit::draw_image(e.kit, offset_x(e), offset_y(e), v.pictures[kBase].drawable, true);
  if (v.type == kViewGallery || v.type == kViewScenes) draw_percentage(e);
  if (v.type == kViewScenes) {
    const ViewRules& view = open_view(e);
    kit::set_blend(e.kit, kit::Blend::Alpha, 255);
    kit::draw_image(e.kit, offset_x(e) + view.caption_x, offset_y(e) + view.caption_y, v.caption.drawable, true);
  }
  // Drawn over the base, so the page stays visible around a picture still growing.
  if (v.enlarged != 0) return draw_enlarged(e);
  draw_targets(e, kViewerTargetCell, kViewerCells);
  draw_targets(e, kViewerTargetNext, kViewerTargetPlay);
  draw_targets(e, kViewerTargetPage, kViewerTargetPage + kViewerMaxPages - 1);
  draw_targets(e, kViewerTargetMode, kViewerTargetMode + kViewerModeButtons - 1);
  // Comes after the fading targets, so the current page's button stays fully lit.
  draw_cut(e, v.pictures[kLit], target_box(e, kViewerTargetPage + v.page), 255);
  if (v.type == kViewMusic) draw_music_room(e);
  kit::set_blend(e.kit, kit::Blend::Alpha, 255);
}

// The list must name the same pictures that free_viewer_pictures releases; a kept picture added to
// the viewer belongs in both.
void rebuild_viewer_drawables(Engine& e) {
  Viewer& v = e.viewer;
  for (KeptPicture& p : v.pictures) remake_drawable(e, p);
  for (KeptPicture* p : {&v.digits, &v.caption, &v.enlarged_picture, &v.slide_base, &v.slide_band, &v.slide_title,
                         &v.slide_frame})
    remake_drawable(e, *p);
}

}  // namespace quor
