// The backlog screen (overlay 2): the history as a scrolling list.
#include <algorithm>
#include <cstdint>

#include "core/engine.h"
#include "player/backlog.h"
#include "sound/sound.h"
#include "state/menu_items.h"
#include "text/glyphs.h"
#include "text/kept_picture.h"
#include "text/western_text.h"

namespace quor {
namespace {


// The message window's backlog pictures, by role.
enum BacklogPicture : int {
  kPictureBar = 0,
  kPictureThumb = 1,
  kPictureUp = 2,     // 3 under the mouse
  kPictureDown = 4,   // 5 under the mouse
  kPictureVoice = 6,  // 7 under the mouse
};

const KeptPicture& picture(const Engine& e, int which) {
  return e.window.backlog_pictures[static_cast<std::size_t>(which)];
}

bool screen_open(const Engine& e) { return e.state.overlay == kOverlayBacklog; }

int line_count(const Backlog& b) { return static_cast<int>(b.lines.size()); }

// The furthest back the view goes: its first line at the top.
int most_back(const Engine& e) {
  return std::max(1, line_count(e.backlog) - visible_lines(backlog_layout(e.config)) + 1);
}

// Characters a display line holds: the text area's width in the message font's cells.
int chars_per_line(const Engine& e) {
  const int cell = e.typing.cell_width;
  return cell > 0 ? backlog_layout(e.config).text_width / cell : 0;
}

// A Western line's width in pixels: the c - 1 cells a Japanese line fills.
int western_line_width(const Engine& e) { return std::max(0, chars_per_line(e) - 1) * e.typing.cell_width; }

// The screen's picture and the text image, in the text area's size (none
// when that size is not positive or larger than the screen: it could never
// be seen whole). Both are kept from the first opening on (docs/backlog.md).
void make_pictures(Engine& e, const BacklogLayout& l) {
  Backlog& b = e.backlog;
  if (b.base.image == kit::kNoHandle) load_picture_into(e, b.base, "sys_bl_base");
  if (b.text.image != kit::kNoHandle && b.text.width == l.text_width && b.text.height == l.text_height) return;
  free_picture(e, b.text);
  if (l.text_width > e.state.screen_width || l.text_height > e.state.screen_height) return;
  keep_image(e, b.text, kit::create_image(e.kit.images, l.text_width, l.text_height, true));
}

void draw_line(Engine& e, const BacklogLine& line, int n, kit::Image& image, const BacklogLayout& l) {
  Backlog& b = e.backlog;
  const int y = n * l.line_height;
  if (!line.text.empty()) draw_text(e, line.text, 0, y, image, e.typing.cell_width);
  if (line.header) b.line_voices[static_cast<std::size_t>(n)] = line.voice;
}

// Draws the visible lines into the text image, notes their voices, and
// places the thumb.
void draw_text_image(Engine& e) {
  Backlog& b = e.backlog;
  const BacklogLayout l = backlog_layout(e.config);
  const int visible = visible_lines(l);
  const int lines = line_count(b);
  const int top = std::max(0, lines - visible - b.back + 1);
  for (std::string& voice : b.line_voices) voice.clear();
  const auto track = static_cast<std::int64_t>(l.track_bottom) - l.track_top;  // a long history times a long track passes int
  b.thumb = lines > visible ? static_cast<int>(top * track / (lines - visible)) : 0;
  kit::Image* image = kit::find_image(e.kit.images, b.text.image);
  if (image == nullptr) return;
  kit::fill_image(*image, 0);
  for (int n = 0; n < visible && top + n < lines; ++n) draw_line(e, b.lines[static_cast<std::size_t>(top + n)], n, *image, l);
  if (kit::find_drawable(e.kit, b.text.drawable) != nullptr)
    kit::update_drawable(e.kit, b.text.drawable, *image);
  else
    b.text.drawable = kit::make_drawable(e.kit, b.text.image);
}

void scroll_to(Engine& e, int back) {
  back = std::clamp(back, 1, most_back(e));
  if (back == e.backlog.back) return;
  e.backlog.back = back;
  draw_text_image(e);
}

bool inside(int value, int from, int length) { return value >= from && value < from + length; }

void draw_at(Engine& e, const KeptPicture& p, int x, int y) {
  if (p.drawable == kit::kNoHandle) return;
  kit::draw_image(e.kit, e.state.screen_offset_x + x, e.state.screen_offset_y + y, p.drawable, true);
}

}  // namespace

void open_backlog_screen(Engine& e) {
  Backlog& b = e.backlog;
  update_menu_items(e.kit, e.vars, e.state, kMenuScreenOpen);
  e.state.overlay = kOverlayBacklog;
  b.back = 1;
  b.hovered = kBacklogTargetNone;
  make_pictures(e, backlog_layout(e.config));
  if (western_text(e)) {
    const bool by_words = e.language.line_breaking == LineBreaking::words;
    const auto advance = [&](std::uint32_t previous, std::uint32_t cp) { return western_advance(e, previous, cp); };
    western_backlog_display_lines(e.backlog_lists, western_line_width(e), by_words, advance, b.lines);
  } else {
    backlog_display_lines(e.backlog_lists, chars_per_line(e), b.lines);
  }
  draw_text_image(e);
}

void close_backlog_screen(Engine& e) {
  Backlog& b = e.backlog;
  b.lines.clear();  // its capacity stays for the next opening
  for (std::string& voice : b.line_voices) voice.clear();
  b.hovered = kBacklogTargetNone;
  b.back = 0;
  b.thumb = 0;
  if (!screen_open(e)) return;
  e.state.skip_mode = 0;
  e.state.overlay = kOverlayNone;
  update_menu_items(e.kit, e.vars, e.state, kMenuFree);
}

void wheel_backlog_screen(Engine& e, int movement) {
  if (movement > 0) scroll_to(e, e.backlog.back + 1);
  if (movement < 0) scroll_to(e, e.backlog.back - 1);
}

void hover_backlog_screen(Engine& e) {
  Backlog& b = e.backlog;
  const BacklogLayout l = backlog_layout(e.config);
  const int x = e.state.mouse_x, y = e.state.mouse_y;
  b.hovered = kBacklogTargetNone;
  if (inside(x, l.bar_x, picture(e, kPictureBar).width)) {
    // Each test over the one before.
    if (inside(y, l.bar_y + l.up_y, picture(e, kPictureUp).height)) b.hovered = kBacklogTargetUp;
    if (inside(y, l.bar_y + l.down_y, picture(e, kPictureDown).height)) b.hovered = kBacklogTargetDown;
    if (y >= l.bar_y + l.track_top && y < l.bar_y + l.track_bottom) b.hovered = kBacklogTargetTrack;
  }
  for (int n = 0; n < visible_lines(l); ++n) {
    if (b.line_voices[static_cast<std::size_t>(n)].empty()) continue;
    if (inside(x, l.voice_x, kVoiceButtonWidth) && inside(y, l.text_y + n * l.line_height, l.line_height))
      b.hovered = kBacklogTargetVoice + n;
  }
}

void backlog_screen_frame(Engine& e) {
  if (!(e.state.mouse_buttons & kit::kMouseLeft)) return;
  if (e.backlog.hovered == kBacklogTargetUp) scroll_to(e, e.backlog.back + 1);
  if (e.backlog.hovered == kBacklogTargetDown) scroll_to(e, e.backlog.back - 1);
}

void click_backlog_screen(Engine& e, int buttons) {
  if (buttons & kit::kMouseRight) return close_backlog_screen(e);
  const int n = e.backlog.hovered - kBacklogTargetVoice;
  if (!(buttons & kit::kMouseLeft) || n < 0 || n >= kBacklogMostVisibleLines) return;
  const std::string voice = e.backlog.line_voices[static_cast<std::size_t>(n)];
  if (!voice.empty()) play_voice(e, voice);
}

void draw_backlog_screen(Engine& e) {
  if (!screen_open(e)) return;
  const Backlog& b = e.backlog;
  const BacklogLayout l = backlog_layout(e.config);
  const int buttons_x = l.bar_x + l.buttons_x;
  kit::set_blend(e.kit, kit::Blend::Alpha, 255);
  draw_at(e, b.base, 0, 0);
  draw_at(e, picture(e, kPictureBar), l.bar_x, l.bar_y);
  draw_at(e, picture(e, kPictureUp + (b.hovered == kBacklogTargetUp)), buttons_x, l.bar_y + l.up_y);
  draw_at(e, picture(e, kPictureDown + (b.hovered == kBacklogTargetDown)), buttons_x, l.bar_y + l.down_y);
  draw_at(e, picture(e, kPictureThumb), l.bar_x + l.thumb_x, l.bar_y + l.track_top + b.thumb);
  draw_at(e, b.text, l.text_x, l.text_y);
  for (int n = 0; n < visible_lines(l); ++n) {
    if (b.line_voices[static_cast<std::size_t>(n)].empty()) continue;
    const bool hovered = b.hovered == kBacklogTargetVoice + n;
    draw_at(e, picture(e, kPictureVoice + hovered), l.voice_x, l.text_y + n * l.line_height);
  }
}

void rebuild_backlog_drawables(Engine& e) {
  for (KeptPicture* p : {&e.backlog.base, &e.backlog.text}) p->drawable = kit::make_drawable(e.kit, p->image);
}

}  // namespace quor
