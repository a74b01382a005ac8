/*
 * Runs the two ways of picking a story option: a column of framed texts and a picture map with
 * clickable areas. Opening either one fills the shared items array, sets the scene mode and tests
 * the mouse at once. Drawing then follows the hovered number, which hit_test sets to the item
 * index + 1, or 0 for none. choose turns the hovered item into its option's script offset, closes
 * the open screen and returns to the story. Drawables can be dropped and remade from their images,
 * and the blend functions compose a still version on a canvas.
 */
#include "text/choices.h"

#include <algorithm>

#include "core/engine.h"
#include "graphics/cache.h"
#include "graphics/image_ops.h"
#include "graphics/objects.h"
#include "graphics/transition.h"
#include "kit/sjis.h"
#include "text/kept_picture.h"
#include "resources/text_fields.h"
#include "script/interpreter.h"
#include "text/glyphs.h"
#include "text/typing.h"

namespace quor {
namespace {

constexpr int kChoiceTextY = 4;  // of the dialog offsets: the y of an option's text
constexpr int kChoiceGap = 20;
constexpr int kChoiceFade = 2;   // the old screen crossfades away at 16 per frame

// Choices are kept per block nesting level; the clamp keeps the index valid when the depth lies
// outside 0 to kLevels - 1.
const ChoiceTable& current_table(const Engine& e) {
  int depth = std::clamp(e.interpreter.block_depth, 0, kLevels - 1);
  return e.interpreter.choices[static_cast<std::size_t>(depth)];
}

// An option's text picture: the frame's size, the text centred in `colour`.
void make_option_picture(Engine& e, KeptPicture& p, std::string_view text, std::uint32_t colour) {
  Choices& c = e.choices;
  free_picture(e, p);
  p.image = kit::create_image(e.kit.images, c.frame_width, c.frame_height, true);
  kit::Image* image = kit::find_image(e.kit.images, p.image);
  if (image == nullptr) return;
  kit::fill_image(*image, 0);
  draw_text_centred(e, text, e.config.dialog_offsets[kChoiceTextY], e.atlas.cell_size, *image, colour);
  p.width = image->width;
  p.height = image->height;
  p.drawable = kit::make_drawable(e.kit, p.image);
}

void free_items(Engine& e) {
  // Walks the whole array, not just the first count items, and frees the pictures before the reset
  // wipes their handles.
  for (ChoiceItem& item : e.choices.items) {
    free_picture(e, item.normal);
    free_picture(e, item.highlight);
    item = ChoiceItem{};
  }
}

// Deletes only the drawables, because the images they are made from are held by the message
// window.
void free_frames(Engine& e) {
  Choices& c = e.choices;
  kit::delete_drawable(e.kit, c.frame_drawable);
  kit::delete_drawable(e.kit, c.hover_drawable);
  c.frame_drawable = c.hover_drawable = kit::kNoHandle;
}

void free_map(Engine& e) {
  Choices& c = e.choices;
  free_picture(e, c.map_base);
  free_picture(e, c.map_hover);
  free_picture(e, c.map_extra);
}

// A field that is a number other than 0 names no picture.
bool names_picture(const std::string& field) { return !field.empty() && parse_integer(field) == 0; }

void read_map_pictures(Engine& e, const std::string& line) {
  Choices& c = e.choices;
  std::string base = list_field(line, 1), hover = list_field(line, 2), extra = list_field(line, 3);
  load_picture_into(e, c.map_base, base);
  load_picture_into(e, c.map_hover, hover);
  if (names_picture(extra)) load_picture_into(e, c.map_extra, extra);
}

// `option` indexes the block's offset table and can differ from the item index when an offered
// option has no area. An empty source field takes the area's own screen position, which suits a
// hover picture laid out like the base: with x1 = 100, source_x is 100 too.
void add_area(Engine& e, const std::string& line, int option) {
  Choices& c = e.choices;
  if (c.count >= kMaxChoiceItems) return;
  ChoiceItem& item = c.items[static_cast<std::size_t>(c.count++)];
  item = ChoiceItem{};
  item.x1 = integer_field(line, 1);
  item.y1 = integer_field(line, 2);
  item.x2 = integer_field(line, 3);
  item.y2 = integer_field(line, 4);
  item.source_x = list_field(line, 5).empty() ? item.x1 : integer_field(line, 5);
  item.source_y = list_field(line, 6).empty() ? item.y1 : integer_field(line, 6);
  item.option = option;
}

void draw_area(Engine& e, const ChoiceItem& item, int opacity) {
  const EngineState& s = e.state;
  kit::set_blend(e.kit, kit::Blend::Alpha, std::clamp(opacity, 0, 255));
  kit::draw_image_part(e.kit, s.screen_offset_x + item.x1, s.screen_offset_y + item.y1, item.source_x, item.source_y,
                       item.x2 - item.x1, item.y2 - item.y1, e.choices.map_hover.drawable, true);
}

}  // namespace

void show_choices(Engine& e) {
  Choices& c = e.choices;
  const ChoiceTable& table = current_table(e);
  free_items(e);
  free_frames(e);
  c.count = std::clamp(table.count, 0, kMaxChoiceItems);
  c.hovered = 0;
  if (e.typing.name_plate != 1) e.typing.speaker.clear();
  e.services.auto_save(e);  // the scene as the choice opens, with the block open
  start_transition(e, kChoiceFade);

  const MessageWindow& w = e.window;
  c.frame_drawable = kit::make_drawable(e.kit, w.select_frame.image);
  c.hover_drawable = kit::make_drawable(e.kit, w.select_hover.image);
  // Set before the loop, since make_option_picture sizes its image from them.
  c.frame_width = w.select_frame.width;
  c.frame_height = w.select_frame.height;
  const int step = c.frame_height + kChoiceGap;
  for (int i = 0; i < c.count; ++i) {
    ChoiceItem& item = c.items[static_cast<std::size_t>(i)];
    const std::string& text = table.texts[static_cast<std::size_t>(i)];
    make_option_picture(e, item.normal, text, kOptionColour);
    make_option_picture(e, item.highlight, text, kOptionHoverColour);
    item.x1 = (e.state.screen_width - c.frame_width) / 2;
    item.x2 = item.x1 + c.frame_width;
    // Centres the column, counting the gap after the last option, on half the window's y. With
    // window_y 400, a frame 30 high and 3 options, step is 50 and the tops are 125, 175 and 225.
    item.y1 = w.layout.window_y / 2 + step * i - step * c.count / 2;
    item.y2 = item.y1 + c.frame_height;
    item.option = i;
  }
  e.state.scene_mode = kSceneChoice;
  hit_test(e);
}

void draw_choices(Engine& e) {
  const Choices& c = e.choices;
  const int x0 = e.state.screen_offset_x, y0 = e.state.screen_offset_y;
  kit::set_blend(e.kit, kit::Blend::Alpha, 255);
  for (int i = 0; i < c.count; ++i) {
    const ChoiceItem& item = c.items[static_cast<std::size_t>(i)];
    const bool hovered = c.hovered == i + 1;
    // Without a hover frame, the hovered option keeps the plain frame and changes only its text
    // picture.
    int frame = hovered && c.hover_drawable != kit::kNoHandle ? c.hover_drawable : c.frame_drawable;
    kit::draw_image(e.kit, x0 + item.x1, y0 + item.y1, frame, true);
    kit::draw_image(e.kit, x0 + item.x1, y0 + item.y1, hovered ? item.highlight.drawable : item.normal.drawable, true);
  }
}

void close_choices(Engine& e) {
  free_frames(e);
  free_items(e);
  e.choices.count = 0;
  e.choices.hovered = 0;
}

// Looks in the loaded _MAP rules for the name in upper case plus a colon, then reads lines until
// one starts with a colon. The early returns leave the scene mode alone, so the click map is not
// entered.
void show_click_map(Engine& e, std::string_view name) {
  Choices& c = e.choices;
  e.services.auto_save(e);  // only while a story is played, as every automatic save
  if (load_script(e, "_MAP", kRuleSlot) != 0) return;
  const std::vector<std::string>& list = e.interpreter.slots[kRuleSlot].strings;
  const bool old_format = !list.empty() && list[0] == "#RULE_MAP_OLD";
  const std::string header = kit::sjis_upper(name) + ":";
  auto start = std::find(list.begin(), list.end(), header);
  if (start == list.end()) {
    kit::report(e.kit.reporter, "CMAP " + std::string(name) + kit::sjis("がない"));
    c.hovered = 0;
    return;
  }
  free_items(e);
  free_map(e);
  c.count = 0;
  c.hovered = 0;
  const auto& offered = e.interpreter.offered;
  std::size_t option_line = 0;
  int offered_before = 0;  // offered options before this option line
  for (auto it = start + 1; it != list.end() && !(it->size() > 0 && (*it)[0] == ':'); ++it) {
    if (it->starts_with("GRA:")) {
      read_map_pictures(e, *it);
      continue;
    }
    std::size_t line = option_line++;
    if (line >= offered.size() || offered[line] == 0) continue;
    if (old_format && !it->empty() && (*it)[0] == '*') add_area(e, *it, offered_before);
    // An offered line that adds no area still uses up its number, so later areas keep matching
    // their offsets.
    ++offered_before;
  }
  if (c.count == 0) {  // it could never be left: not shown (the story goes on after the block)
    kit::report(e.kit.reporter, "CMAP " + std::string(name) + kit::sjis(": 選べる場所がない"));
    free_map(e);
    return;
  }
  e.state.scene_mode = kSceneClickMap;
  hit_test(e);  // a mouse already over an area lights it and takes the first click
}

void draw_click_map(Engine& e) {
  Choices& c = e.choices;
  c.glow_step = 1;
  kit::set_blend(e.kit, kit::Blend::Alpha, 255);
  kit::draw_image(e.kit, e.state.screen_offset_x, e.state.screen_offset_y, c.map_base.drawable, false);
  draw_objects(e, 1);
  for (int i = 0; i < c.count; ++i) {
    ChoiceItem& item = c.items[static_cast<std::size_t>(i)];
    if (c.hovered == i + 1) {
      // Refilled while hovered, so the fade starts from the full count once the mouse leaves.
      // After that, a glow of 10 is drawn at opacity 160, then 9 at 144, down to nothing.
      item.glow = kGlowFrames;
      draw_area(e, item, 255);
    } else if (item.glow > 0) {
      draw_area(e, item, item.glow * 16);
      item.glow = std::max(0, item.glow - c.glow_step);
    }
  }
  // draw_area may leave a faded opacity set, which must not carry over to the objects drawn next.
  kit::set_blend(e.kit, kit::Blend::Alpha, 255);
  draw_objects(e, 2);
}

void close_click_map(Engine& e) {
  Choices& c = e.choices;
  c.hovered = 0;
  for (ChoiceItem& item : c.items) item.glow = 0;
  // The map stays on screen as the background.
  if (c.map_base.image != kit::kNoHandle) {
    // Must come before free_map, which gives up the image the new background is made from.
    kit::delete_drawable(e.kit, e.layers.background_drawable);
    e.layers.background_drawable = kit::make_drawable(e.kit, c.map_base.image);
  }
  free_map(e);
  free_items(e);
  c.count = 0;
}

void hit_test(Engine& e) {
  Choices& c = e.choices;
  const int x = e.state.mouse_x, y = e.state.mouse_y;
  c.hovered = 0;
  for (int i = 0; i < c.count; ++i) {
    const ChoiceItem& item = c.items[static_cast<std::size_t>(i)];
    // Right and bottom edges are outside: an area from 120 to 520 takes x = 519 but not 520. Where
    // areas overlap, the lower index wins.
    if (x >= item.x1 && x < item.x2 && y >= item.y1 && y < item.y2) {
      c.hovered = i + 1;
      return;
    }
  }
}

void choose(Engine& e) {
  Choices& c = e.choices;
  // With nothing hovered the call does nothing, and the choice stays open.
  if (c.hovered < 1 || c.hovered > c.count) return;
  const ChoiceTable& table = current_table(e);
  // Read before the screen is closed, because closing resets the items.
  int option = c.items[static_cast<std::size_t>(c.hovered - 1)].option;
  if (option >= 0 && option < std::min(table.count, kMaxOfferedOptions))
    e.interpreter.slots[kStorySlot].resume_offset = table.offsets[static_cast<std::size_t>(option)];
  if (e.state.scene_mode == kSceneChoice) {
    close_choices(e);
    clear_page(e);
  } else if (e.state.scene_mode == kSceneClickMap) {
    close_click_map(e);
  }
  e.state.scene_mode = kSceneStory;
}

// Resets the handles without deleting the drawables. The images are kept, and
// rebuild_choice_drawables makes new drawables from them.
void forget_choice_drawables(Engine& e) {
  Choices& c = e.choices;
  c.frame_drawable = c.hover_drawable = kit::kNoHandle;
  for (ChoiceItem& item : c.items) item.normal.drawable = item.highlight.drawable = kit::kNoHandle;
  c.map_base.drawable = c.map_hover.drawable = c.map_extra.drawable = kit::kNoHandle;
}

void rebuild_choice_drawables(Engine& e) {
  Choices& c = e.choices;
  // Choices holds no image for the frames, so they are remade from the window's images, and only
  // while the option column is open.
  if (e.state.scene_mode == kSceneChoice) {
    kit::delete_drawable(e.kit, c.frame_drawable);
    kit::delete_drawable(e.kit, c.hover_drawable);
    c.frame_drawable = kit::make_drawable(e.kit, e.window.select_frame.image);
    c.hover_drawable = kit::make_drawable(e.kit, e.window.select_hover.image);
  }
  for (ChoiceItem& item : c.items) {
    remake_drawable(e, item.normal);
    remake_drawable(e, item.highlight);
  }
  remake_drawable(e, c.map_base);
  remake_drawable(e, c.map_hover);
  remake_drawable(e, c.map_extra);
}

// Works from images rather than drawables, without the screen offset, and in the plain look even
// for a hovered option.
void blend_choices_into(Engine& e, Canvas& canvas) {
  if (e.state.scene_mode != kSceneChoice) return;
  const Choices& c = e.choices;
  for (int i = 0; i < c.count; ++i) {
    const ChoiceItem& item = c.items[static_cast<std::size_t>(i)];
    blend_image(e.kit.images, canvas, item.x1, item.y1, e.window.select_frame.image);
    blend_image(e.kit.images, canvas, item.x1, item.y1, item.normal.image);
  }
}

// Only the base picture is blended; lit areas and objects are not added here.
void blend_click_map_into(Engine& e, Canvas& canvas) { blend_image(e.kit.images, canvas, 0, 0, e.choices.map_base.image); }

}  // namespace quor
