/*
 * Lets the player pick a text face, weight and size from a pane over the settings screen.
 * open_font_list sizes the pane from the number of fonts, remembers the current choice and creates
 * the image; font_list_target then turns mouse positions into entries for both hovering and
 * clicking. Changes are shown through repaint, which draws the whole pane again into the memory
 * image, while draw_font_list merely puts the drawable made from it on the screen. Leaving ends in
 * close_font_list, which frees the image.
 */
#include "player/settings_font_list.h"

#include <algorithm>
#include <string>

#include "core/engine.h"
#include "kit/sjis.h"
#include "script/dot_font.h"
#include "text/kept_picture.h"
#include "text/typing.h"
#include "text/western_text.h"

namespace quor {
namespace {

constexpr std::uint32_t kPaneColour = 0xC0000000;  // black at alpha 192
constexpr std::uint32_t kHoveredColour = 0xFFFFFF00, kChosenColour = 0xFF00FF00, kPlainColour = 0xFFD0D0D0;
// dot_width_for turns the 180 pixels into 192, which lets 192 / 8 - 2 = 22 bytes through. They
// take 176 pixels from x 8, so a long name ends at 184, inside its 200-pixel column.
constexpr int kNameX = 8, kNameWidth = 180;
constexpr int kTopRowY = 4, kTopRowWidth = 50;
constexpr int kLeftMargin = 16;  // the pane stands this much left of the centre
constexpr int kSizeSteps[] = {0, 2, -2};  // text size over the base: normal, large, small

// The top row: each target reaches from its x to the next one's, apply to
// the end of the first column.
struct TopRowEntry {
  int target;
  const char* label;
  int x;
};
// Must stay sorted by x, since top_row_target takes the first entry whose end lies beyond the
// mouse.
constexpr TopRowEntry kTopRow[] = {{kFontListBold, "太字", 4},
                                   {kFontListNormalSize, "普", 54},
                                   {kFontListLargeSize, "大", 84},
                                   {kFontListSmallSize, "小", 114},
                                   {kFontListApply, "適用", 154}};
constexpr int kTopRowEnd = kFontListColumnWidth;

FontList& list(Engine& e) { return e.settings.font_list; }
int width_of(const FontList& f) { return f.columns * kFontListColumnWidth; }
int height_of(const FontList& f) { return f.rows * kFontListRowHeight + kFontListTopRow; }

// The dot font draws at most width / 8 - 2 bytes: the width that lets
// `pixels` of its 8-pixel cells through.
int dot_width_for(int pixels) { return (pixels / 8 + 2) * 8; }

// An x of 60 is past the end of bold (54) but before 84, so it gives the normal size. From 200 on,
// over a second column, nothing is hit.
int top_row_target(int dx) {
  for (std::size_t i = 0; i < std::size(kTopRow); ++i) {
    const int end = i + 1 < std::size(kTopRow) ? kTopRow[i + 1].x : kTopRowEnd;
    if (dx < end) return dx >= 0 ? kTopRow[i].target : kFontListNone;
  }
  return kFontListNone;
}

std::uint32_t top_row_colour(const Engine& e, int target) {
  if (e.settings.font_list.hovered == target) return kHoveredColour;
  const int step = setting(e.vars, kSettingTextSizeStep);
  // The size targets must be consecutive and start with the normal one, because the distance from
  // it is compared with the stored step.
  const bool on = target == kFontListBold ? setting(e.vars, kSettingBoldText) != 0
                                          : target != kFontListApply && step == target - kFontListNormalSize;
  return on ? kChosenColour : kPlainColour;
}

// The dot font draws Shift_JIS; a Western game's faces are named in UTF-8.
std::string listed_name(const Engine& e, const std::string& name) {
  return western_text(e) ? kit::utf8_to_sjis_or_mark(name) : name;
}

void repaint(Engine& e) {
  FontList& f = list(e);
  kit::Image* image = kit::find_image(e.kit.images, f.image.image);
  if (image == nullptr) return;
  kit::fill_image(*image, kPaneColour);
  const auto& fonts = e.atlas.usable_fonts;
  for (int i = 0; i < f.count; ++i) {
    const int entry = i + 1;
    const std::uint32_t colour = entry == f.hovered ? kHoveredColour : entry == f.chosen ? kChosenColour : kPlainColour;
    draw_dot_text(e.kit, e.dot_font, listed_name(e, fonts[static_cast<std::size_t>(i)]),
                  (i / kFontsPerColumn) * kFontListColumnWidth + kNameX,
                  (i % kFontsPerColumn) * kFontListRowHeight + kFontListTopRow, *image, colour, dot_width_for(kNameWidth));
  }
  for (const TopRowEntry& t : kTopRow)
    draw_dot_text(e.kit, e.dot_font, kit::sjis(t.label), t.x, kTopRowY, *image, top_row_colour(e, t.target),
                  dot_width_for(kTopRowWidth));
  remake_drawable(e, f.image);
}

void choose_size(Engine& e, int step) {
  // With a base size of 24, step 1 gives 26 and step 2 gives 22. Only the numbers change here; the
  // glyphs wait for apply_font.
  setting(e.vars, kSettingTextSizeStep) = step;
  e.atlas.text_size = e.config.base_text_size + kSizeSteps[step];
}

void apply_font(Engine& e) {
  const FontList& f = list(e);
  // With no listed font chosen (0) the current face stays, so a new weight or size can be applied
  // alone.
  const std::string face =
      f.chosen > 0 ? e.atlas.usable_fonts[static_cast<std::size_t>(f.chosen - 1)] : e.atlas.face_name;
  change_text_font(e, face, e.atlas.text_size);
  close_font_list(e, true);
}

}  // namespace

bool font_list_open(const Engine& e) { return e.settings.font_list.open; }

void open_font_list(Engine& e) {
  FontList& f = list(e);
  const auto& fonts = e.atlas.usable_fonts;
  f.count = std::min<int>(static_cast<int>(fonts.size()), kMaxListedFonts);
  // Twenty fonts give (20 + 15) / 16 = 2 columns and 16 rows, a pane of 400 by 352 pixels. No
  // fonts at all still give one column, which the top row needs.
  f.columns = f.count <= kFontsPerColumn ? 1 : (f.count + kFontsPerColumn - 1) / kFontsPerColumn;
  f.rows = std::min(f.count, kFontsPerColumn);
  f.x = (e.state.screen_width - width_of(f) - kLeftMargin) / 2;
  f.y = (e.state.screen_height - height_of(f)) / 2;
  f.bold_at_opening = setting(e.vars, kSettingBoldText);
  f.size_step_at_opening = setting(e.vars, kSettingTextSizeStep);
  f.text_size_at_opening = e.atlas.text_size;
  // The search covers just the listed fonts: a current face beyond the limit counts as not chosen
  // and leaves 0.
  const auto named = std::find(fonts.begin(), fonts.begin() + f.count, e.atlas.face_name);
  f.chosen = named == fonts.begin() + f.count ? 0 : static_cast<int>(named - fonts.begin()) + 1;
  f.hovered = kFontListNone;
  keep_image(e, f.image, kit::create_image(e.kit.images, width_of(f), height_of(f), true));
  f.open = true;
  repaint(e);
}

void close_font_list(Engine& e, bool keep) {
  FontList& f = list(e);
  // Closing a list that is not open must not write the values of some earlier opening over the
  // present settings.
  if (f.open && !keep) {
    setting(e.vars, kSettingBoldText) = f.bold_at_opening;
    setting(e.vars, kSettingTextSizeStep) = f.size_step_at_opening;
    e.atlas.text_size = f.text_size_at_opening;
  }
  free_picture(e, f.image);
  f.open = false;
  f.hovered = kFontListNone;
}

int font_list_target(const FontList& f, int x, int y) {
  const int dx = x - f.x, dy = y - f.y;
  if (dx < 0 || dx >= width_of(f) || dy < 0 || dy >= height_of(f)) return kFontListNone;
  if (dy < kFontListTopRow) return top_row_target(dx);
  // At dx 210, dy 75 this is row (75 - 32) / 20 = 2 of column 1, so 2 + 16 + 1 = 19. Empty cells
  // below the last name exceed the count and give none.
  const int entry = (dy - kFontListTopRow) / kFontListRowHeight + dx / kFontListColumnWidth * kFontsPerColumn + 1;
  return entry <= f.count ? entry : kFontListNone;
}

void hover_font_list(Engine& e) {
  FontList& f = list(e);
  const int target = font_list_target(f, e.state.mouse_x, e.state.mouse_y);
  if (target == f.hovered) return;
  f.hovered = target;
  repaint(e);
}

void click_font_list(Engine& e, int buttons) {
  FontList& f = list(e);
  if (buttons & kit::kMouseRight) return close_font_list(e, false);
  if (!(buttons & kit::kMouseLeft)) return;
  // Where the mouse is now: the list may have opened under a mouse that has
  // not moved since.
  f.hovered = font_list_target(f, e.state.mouse_x, e.state.mouse_y);
  switch (f.hovered) {
    case kFontListNone: return close_font_list(e, false);
    case kFontListBold:
      setting(e.vars, kSettingBoldText) = setting(e.vars, kSettingBoldText) == 0 ? 1 : 0;
      break;
    case kFontListNormalSize:
    case kFontListLargeSize:
    case kFontListSmallSize: choose_size(e, f.hovered - kFontListNormalSize); break;
    case kFontListApply: return apply_font(e);
    default: f.chosen = f.hovered; break;
  }
  repaint(e);
}

void draw_font_list(Engine& e) {
  const FontList& f = list(e);
  if (!f.open) return;
  kit::draw_image(e.kit, e.state.screen_offset_x + f.x, e.state.screen_offset_y + f.y, f.image.drawable, true);
}

}  // namespace quor
