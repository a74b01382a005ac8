#include "screens/staff_roll.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/engine.h"
#include "graphics/cache.h"
#include "sound/sound.h"
#include "text/glyphs.h"
#include "text/western_text.h"

namespace quor {
namespace {

constexpr int kLineHeight = 40;         // of a line's image; the ring holds a slot per 40 rows
constexpr int kExtraSlots = 10;         // slots beyond one per 40 rows of the screen
constexpr int kLineMargin = 20;         // pixels added to a line's text width
constexpr int kLineStartY = 600;        // where every line starts, whatever the screen height
constexpr int kFadeBelowY = 128;        // above the screen's top 128 rows a line fades out: opacity 2y
constexpr int kOpacityRise = 2;         // per step while a line fades in
constexpr int kFullOpacity = 255;
constexpr int kFadeScale = 256;         // the draw's fade factor while not ending
constexpr int kFastSteps = 30;          // steps per frame in fast mode
constexpr int kTenthsPerSecond = 10000;
constexpr int kAssumedRefreshRate = 60; // when the display reports no rate

int ring_size(const Engine& e) { return std::max(0, e.state.screen_height) / kLineHeight + kExtraSlots; }

// Tenths of a millisecond one step takes at the display's refresh rate.
int step_length(const Engine& e) {
  int rate = system_variable(e.vars, kRefreshRateVariable);
  if (rate <= 0) rate = kAssumedRefreshRate;
  return kTenthsPerSecond / rate;
}

// A line still shows while it has its drawable: the fade-out keeps the
// drawables after the memory images are gone, and the lines go on rising.
bool line_in_use(const RollLine& line) {
  return line.image != kit::kNoHandle || line.drawable != kit::kNoHandle;
}

void delete_line(Engine& e, RollLine& line) {
  kit::delete_image(e.kit.images, line.image);
  kit::delete_drawable(e.kit, line.drawable);
  line = RollLine{};
}

void delete_picture(Engine& e, RollPicture& picture) {
  kit::delete_image(e.kit.images, picture.image);
  kit::delete_drawable(e.kit, picture.drawable);
  picture = RollPicture{};
}

void delete_everything(Engine& e) {
  StaffRoll& r = e.roll;
  for (RollLine& line : r.lines) delete_line(e, line);
  for (RollPicture& picture : r.pictures) delete_picture(e, picture);
}

// The roll keeps its own copy of the picture: the graphic cache may drop
// its image while the roll still needs it to make the drawable again.
int copy_of_graphic(Engine& e, std::string_view name) {
  const kit::Image* cached = kit::find_image(e.kit.images, load_named_graphic(e, name));
  if (cached == nullptr) return kit::kNoHandle;
  kit::Image copy = *cached;
  return kit::adopt_image(e.kit.images, std::move(copy));
}

// The memory image of a line's text: half a cell per byte and a margin,
// drawn at a cell two pixels narrower than the message window's (in the
// Western text mode: the line's measured width and the margin).
int line_image(Engine& e, const std::string& text, int& width) {
  const int cell = e.config.layout_a.cell_width;
  const std::int64_t text_width = western_text(e) ? western_text_width(e, text)
                                                  : static_cast<std::int64_t>(text.size()) * cell / 2;
  const std::int64_t wide = text_width + kLineMargin;
  width = static_cast<int>(std::clamp<std::int64_t>(wide, 0, kit::kMaxImageSide + 1));
  int image = kit::create_image(e.kit.images, width, kLineHeight, true);  // transparent
  kit::Image* pixels = kit::find_image(e.kit.images, image);
  if (pixels != nullptr) draw_text(e, text, 0, 0, *pixels, cell - 2);
  return image;
}

void step_lines(Engine& e) {
  for (RollLine& line : e.roll.lines) {
    if (!line_in_use(line)) continue;
    --line.y;
    if (line.opacity < kFullOpacity) line.opacity = std::min(kFullOpacity, line.opacity + kOpacityRise);
    if (line.y < kFadeBelowY) line.opacity = 2 * line.y;
    if (line.y <= 0) delete_line(e, line);
  }
}

// The current picture rises to full strength while the other falls to
// nothing: a cross-fade of 255 steps.
void step_pictures(StaffRoll& r) {
  for (int i = 0; i < 2; ++i) {
    RollPicture& p = r.pictures[static_cast<std::size_t>(i)];
    p.opacity = i == r.current_picture ? std::min(kFullOpacity, p.opacity + 1) : std::max(0, p.opacity - 1);
  }
}

void roll_step(Engine& e, int length) {
  StaffRoll& r = e.roll;
  r.pace_clock += length;
  step_lines(e);
  step_pictures(r);
  if (r.pace_clock > r.interval) {
    r.line_wanted = true;
    r.pace_clock = 0;
  }
}

// The fade-out's end: nothing of the roll is left, the graphic cache is
// emptied and the story takes the screen again.
void finish_roll(Engine& e) {
  delete_everything(e);
  load_graphic(e, "");
  e.state.scene_mode = kSceneStory;
  system_variable(e.vars, kMusicPlaysOnce) = 0;
  e.roll.ending = 0;
}

void draw_with_opacity(Engine& e, int x, int y, int drawable, int opacity, bool use_alpha) {
  if (drawable == kit::kNoHandle) return;
  kit::set_blend(e.kit, kit::Blend::Alpha, opacity);
  kit::draw_image(e.kit, x, y, drawable, use_alpha);
}

}  // namespace

void start_roll(Engine& e, int centre_x, int interval_ms) {
  StaffRoll& r = e.roll;
  delete_everything(e);
  r.centre_x = centre_x;
  r.interval = interval_ms * 10;
  r.pace_clock = 0;
  r.line_wanted = true;
  r.fast = false;
  r.ending = 0;
  r.lines.assign(static_cast<std::size_t>(ring_size(e)), RollLine{});
  r.write_position = 0;
  r.current_picture = 0;
  e.state.scene_mode = kSceneStaffRoll;
  system_variable(e.vars, kMusicPlaysOnce) = 1;
}

void end_roll(Engine& e) {
  StaffRoll& r = e.roll;
  if (e.state.scene_mode != kSceneStaffRoll) return;
  for (RollPicture& picture : r.pictures) {
    kit::delete_image(e.kit.images, picture.image);
    picture.image = kit::kNoHandle;
  }
  for (RollLine& line : r.lines) {
    kit::delete_image(e.kit.images, line.image);
    line.image = kit::kNoHandle;
  }
  r.ending = 1;
}

void stop_roll(Engine& e) {
  delete_everything(e);
  system_variable(e.vars, kMusicPlaysOnce) = 0;
  e.roll.ending = 0;
}

void add_roll_line(Engine& e, std::string_view script_text) {
  StaffRoll& r = e.roll;
  r.line_wanted = false;  // the next line waits for the pace clock
  if (r.lines.empty()) return;  // no roll was started
  r.write_position = (r.write_position + 1) % static_cast<int>(r.lines.size());
  RollLine& slot = r.lines[static_cast<std::size_t>(r.write_position)];
  delete_line(e, slot);
  const std::string text = substitute_names(e, script_text);
  if (text.empty()) return;
  int width = 0;
  slot.image = line_image(e, text, width);
  if (slot.image == kit::kNoHandle) return;  // too long for an image: no line
  slot.drawable = kit::make_drawable(e.kit, slot.image);
  slot.x = r.centre_x - width / 2;
  slot.y = kLineStartY;
  slot.opacity = 1;
}

void set_roll_picture(Engine& e, std::string_view name) {
  StaffRoll& r = e.roll;
  r.current_picture = 1 - r.current_picture;
  RollPicture& picture = r.pictures[static_cast<std::size_t>(r.current_picture)];
  delete_picture(e, picture);
  picture.image = copy_of_graphic(e, normalise_graphic_name(NameKind::Background, name));
  picture.drawable = kit::make_drawable(e.kit, picture.image);
  picture.opacity = 0;
}

void roll_frame(Engine& e) {
  StaffRoll& r = e.roll;
  int steps = kFastSteps;
  if (!r.fast || r.ending != 0) {
    steps = 1 + e.state.frame_skip;
    e.state.frame_skip = 0;
  }
  const int length = step_length(e);
  for (int i = 0; i < steps; ++i) roll_step(e, length);
  if (r.ending != 0) r.line_wanted = false;  // no more lines come while it fades out
}

bool draw_roll(Engine& e) {
  StaffRoll& r = e.roll;
  int fade = kFadeScale;
  if (r.ending != 0) fade = kFadeScale - r.ending++;
  fade = std::max(0, fade);
  const int x0 = e.state.screen_offset_x, y0 = e.state.screen_offset_y;
  for (int i = 0; i < 2; ++i) {
    const RollPicture& p = r.pictures[static_cast<std::size_t>(i)];
    draw_with_opacity(e, x0, y0, p.drawable, fade * p.opacity / kFadeScale, i == 1);  // the first opaque
  }
  for (const RollLine& line : r.lines)
    draw_with_opacity(e, x0 + line.x, y0 + line.y, line.drawable, fade * line.opacity / kFadeScale, true);
  kit::set_blend(e.kit, kit::Blend::Alpha, kFullOpacity);
  if (fade > 0) return false;
  finish_roll(e);
  return true;
}

void roll_click(Engine& e, int) {
  if (read_variable(e.vars, kGameClearedFlag) != 0) e.roll.fast = true;
}

void rebuild_roll_drawables(Engine& e) {
  StaffRoll& r = e.roll;
  // Lines and pictures of a fade-out have no memory image any more: they go.
  for (RollLine& line : r.lines) {
    line.drawable = kit::make_drawable(e.kit, line.image);
    if (line.image == kit::kNoHandle) line = RollLine{};
  }
  for (RollPicture& picture : r.pictures) picture.drawable = kit::make_drawable(e.kit, picture.image);
}

int rollmode_command(Engine& e, const CommandRecord& r) {
  stop_voice(e);
  if (r.number(0) != 0)
    start_roll(e, r.number(1), r.number(2));
  else
    end_roll(e);
  return kStepContinue;
}

}  // namespace quor
