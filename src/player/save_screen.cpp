/*
 * Runs the overlay on which the player saves, loads, deletes, copies and moves games. Opening it
 * loads the pictures, makes blank images for the slots and the thumbnail, and draws a page into
 * them; only then is the overlay marked open. From there each mouse move stores a target in
 * `hovered`, and a press acts on that stored target, not on the mouse position. Presses that need
 * consent open a dialog, and its yes answer comes back through save_screen_confirmed, which works
 * out the slot from the same `hovered` and `page`. Drawing only reads this state, so a change to a
 * slot must rebuild its image before it can show.
 */
#include "player/save_screen.h"

#include <algorithm>
#include <string_view>

#include "core/engine.h"
#include "graphics/transition.h"
#include "kit/sjis.h"
#include "player/saves.h"
#include "screens/dialog.h"
#include "script/compiled.h"
#include "state/menu_items.h"
#include "text/kept_picture.h"
#include "text/typing.h"
#include "text/western_text.h"

namespace quor {
namespace {

constexpr int kOpeningEffect = 2;      // the screen fades in over the scene
constexpr int kSummaryLines = 3;       // date, and one or two title lines
constexpr int kSummaryLineStep = 21;   // pixels between summary lines
constexpr std::uint32_t kSummaryColour = 0xFF000000;
constexpr int kHoveredTabOpacity = 150;
constexpr int kBlinkBit = 8;  // the blinking tools show in frames with this bit of the frame counter

// Picture names by role, save mode then load mode.
constexpr const char* kPictureNames[kSaveScreenPictures][2] = {
    {"sys_sv1", "sys_ld1"}, {"sys_sv2", "sys_ld2"}, {"sys_sv3", "sys_sv3"},
    {"sys_sv4", "sys_sv4"}, {"sys_sv_on", "sys_ld_on"},
};

// `first` is the index of x1, and the next three values follow it, so it may be at most 20 in this
// array of 24.
Rect16 rect_at(const std::array<int, 24>& values, int first) {
  const auto at = [&](int i) { return values[static_cast<std::size_t>(first + i)]; };
  return {at(0), at(1), at(2), at(3)};
}

// The right and bottom edges are outside, so neighbouring rectangles never both claim a pixel and
// one of zero width or height contains no point.
bool inside(const Rect16& r, int x, int y) { return x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2; }

SaveScreen& screen(Engine& e) { return e.save_screen; }
KeptPicture& picture(Engine& e, int which) { return e.save_screen.pictures[static_cast<std::size_t>(which)]; }

int save_lock(const Engine& e) { return system_variable(e.vars, kSaveLockVariable); }

// The slot number (1-100) of slot i (0-9) of the page shown.
int slot_number(const Engine& e, int i) { return e.save_screen.page * kSlotsPerPage + i + 1; }
// The range test comes before the array access, so 0, which hovered_slot and source_slot use for
// "no slot", is simply reported as not existing.
bool slot_exists(const Engine& e, int slot) {
  return slot >= 1 && slot <= kSlotCount && e.saves.exists[static_cast<std::size_t>(slot)];
}
// Gives 0 when the mouse is over no slot. The number depends on the page shown: with page 3 open,
// the fifth slot (i = 4) is 3 * 10 + 4 + 1 = 35.
int hovered_slot(const Engine& e) {
  const int hovered = e.save_screen.hovered;
  if (hovered < kSaveTargetSlot || hovered >= kSaveTargetSlot + kSlotsPerPage) return 0;
  return slot_number(e, hovered - kSaveTargetSlot);
}

kit::Image* memory_image(Engine& e, const KeptPicture& p) { return kit::find_image(e.kit.images, p.image); }

// A transparent image for a slot or the thumbnail. The sizes come from the
// game configuration: one larger than the screen could never be seen whole
// and would cost memory eleven times over, so it is not made (its slot shows
// only the frame).
void make_blank(Engine& e, KeptPicture& p, int width, int height) {
  // The old picture goes first, so when the size is refused below the picture stays empty; the
  // functions that fill these images then find no image and return early.
  free_picture(e, p);
  if (width > e.state.screen_width || height > e.state.screen_height) return;
  const int image = kit::create_image(e.kit.images, width, height, true);
  if (kit::Image* blank = kit::find_image(e.kit.images, image)) kit::fill_image(*blank, 0);
  keep_image(e, p, image);
}

void load_mode_pictures(Engine& e, int mode) {
  for (int which : {kSavePictureScreen, kSavePictureLit})
    load_picture_into(e, picture(e, which), kPictureNames[which][mode]);
}

void release_pictures(Engine& e) {
  SaveScreen& s = screen(e);
  for (KeptPicture& p : s.pictures) free_picture(e, p);
  for (KeptPicture& p : s.slot_images) free_picture(e, p);
  free_picture(e, s.thumbnail);
  s.thumbnail_slot = 0;
}

// The thumbnail image shows `slot`: its picture when its file exists
// (opaque whatever the file says), transparent when it does not.
void show_thumbnail(Engine& e, int slot) {
  SaveScreen& s = screen(e);
  kit::Image* image = memory_image(e, s.thumbnail);
  if (image == nullptr) return;
  if (slot == s.thumbnail_slot) return;  // already showing it: no need to read the file again
  // Set before the read, so a file that fails to read is not tried again at each mouse move over
  // the same slot. Resetting it to 0, which is no slot's number, is how show_save_page and
  // slot_changed force a new read.
  s.thumbnail_slot = slot;
  if (slot_exists(e, slot) && read_thumbnail(e, slot, s.thumbnail.image)) {
    for (std::uint32_t& pixel : image->pixels) pixel |= 0xFF000000u;
  } else {
    kit::fill_image(*image, 0);
  }
  remake_drawable(e, s.thumbnail);
}

// Copies `source` whole into `target` at x, y, alpha included (no blend),
// dropping what falls outside.
void copy_into(const kit::Image& source, kit::Image& target, int x, int y) {
  // The bounds are in source coordinates. With x = -3, left is 3 and source column 3 lands in
  // target column 0; with x = 50, a source 60 wide and a target 100 wide, right is 50 and the last
  // ten columns are dropped. When nothing overlaps, the loops do not run.
  const int left = std::max(0, -x), top = std::max(0, -y);
  const int right = std::min(source.width, target.width - x), bottom = std::min(source.height, target.height - y);
  for (int row = top; row < bottom; ++row)
    for (int column = left; column < right; ++column)
      target.pixels[static_cast<std::size_t>(row + y) * target.width + column + x] =
          source.pixels[static_cast<std::size_t>(row) * source.width + column];
}

void draw_summary(Engine& e, const SaveLayout& layout, std::string_view summary, kit::Image& image) {
  for (int line = 0; line < kSummaryLines; ++line) {
    // On the last line there is no newline and `end` is npos, which makes substr take the rest of
    // the text. The test after the drawing then stops the loop before remove_prefix could be given
    // a length past the end.
    const std::size_t end = summary.find('\n');
    // The dot font draws Shift_JIS; a Western game's summary is UTF-8.
    const std::string_view text = summary.substr(0, end);
    const std::string shown = western_text(e) ? kit::utf8_to_sjis_or_mark(text) : std::string(text);
    // Lines are 21 pixels apart: with text_y 10 they start at 10, 31 and 52. The last argument is
    // the width left between the text's start and the slot's right edge.
    draw_dot_text(e.kit, e.dot_font, shown, layout.text_x, layout.text_y + kSummaryLineStep * line, image,
                  kSummaryColour, layout.slot_width - layout.text_x);
    if (end == std::string_view::npos) break;
    summary.remove_prefix(end + 1);
  }
}

void set_page(Engine& e, int page) {
  SaveScreen& s = screen(e);
  show_save_page(e, page);
  s.remembered_load_page = page;
  // The quick and automatic pages are not remembered for save mode, since use_slot refuses to save
  // there. After turning to page 8, load mode opens on 8 next time, while save mode goes back to
  // the last player page.
  if (page < kPlayerPages) s.remembered_save_page = page;
}

void switch_mode(Engine& e, int mode) {
  SaveScreen& s = screen(e);
  // The tool is dropped even when the mode stays the same, so pressing the current mode's button
  // also cancels a copy, move or delete.
  s.tool = kToolNone;
  if (s.mode == mode) return;
  s.mode = mode;
  s.source_slot = 0;
  load_mode_pictures(e, mode);  // the hover picture stays as it was loaded
  show_save_page(e, s.page);
}

void ask_about(Engine& e, const char* question, int kind) { open_dialog(e, kit::sjis(question), kind); }

// The slot `slot` was written or deleted: its flag follows the file.
void slot_changed(Engine& e, int slot, bool exists) {
  e.saves.exists[static_cast<std::size_t>(slot)] = exists;
  if (e.save_screen.thumbnail_slot == slot) e.save_screen.thumbnail_slot = 0;  // its thumbnail is read again
  // Only a slot on the page shown has an image to rebuild. Slot 35 gives 35 - 1 - 30 = 4 on page
  // 3, but 14 on page 2, which is out of range and skipped.
  const int i = slot - 1 - e.save_screen.page * kSlotsPerPage;
  if (i >= 0 && i < kSlotsPerPage) build_slot_image(e, i);
}

void save_into(Engine& e, int slot) {
  // When save_game returns anything but 0, the exists flag and the slot's image are left as they
  // were.
  if (save_game(e, slot) == 0) slot_changed(e, slot, true);
}

void copy_to(Engine& e, int destination) {
  SaveScreen& s = screen(e);
  if (s.source_slot != destination) copy_save(e, s.source_slot, destination);  // onto itself: nothing to do
  show_save_page(e, s.page);
}

// A left press on slot `slot` in tool 0.
void use_slot(Engine& e, int slot) {
  // The order of the tests matters: loading is allowed from any page, so it is settled before the
  // player-page test, and that test comes before the overwrite question so that a protected page
  // never offers it. Only an empty player slot is written at once; the other cases wait for a
  // dialog.
  SaveScreen& s = screen(e);
  if (s.mode == kSaveScreenLoad) return ask_about(e, "ロードしますか？", kDialogLoadSlot);
  if (s.page >= kPlayerPages) return ask_about(e, "通常セーブ不可ページです", kDialogMessage);
  if (slot_exists(e, slot)) return ask_about(e, "上書きしますか？", kDialogOverwriteSlot);
  save_into(e, slot);
}

void click_slot(Engine& e, int slot) {
  // Copying and moving take two presses: the first stores source_slot and advances the tool to its
  // destination step, the second does the work and clears the tool. source_slot is a number from 1
  // to 100 and not a place on the page, so the player can turn pages between the two presses.
  SaveScreen& s = screen(e);
  switch (s.tool) {
    case kToolNone: use_slot(e, slot); break;
    case kToolDelete: ask_about(e, "削除しますか？", kDialogDeleteSlot); break;
    case kToolCopySource:
    case kToolMoveSource:
      if (slot_exists(e, slot)) {
        s.source_slot = slot;
        s.tool = s.tool == kToolCopySource ? kToolCopyDestination : kToolMoveDestination;
      } else {
        s.tool = kToolNone;
      }
      break;
    case kToolCopyDestination:
      // Returns with the tool and source_slot still set, because the yes answer runs copy_to,
      // which needs the source; save_screen_confirmed clears the tool afterwards.
      if (slot_exists(e, slot) && slot != s.source_slot) return ask_about(e, "上書きコピーしますか？", kDialogOverwriteCopy);
      copy_to(e, slot);
      s.tool = kToolNone;
      break;
    case kToolMoveDestination:
      if (slot != s.source_slot) move_save(e, s.source_slot, slot);  // swaps when the destination exists
      s.tool = kToolNone;
      // A move can change two slots, and the source may be on another page, so the index is read
      // again and the whole page rebuilt rather than a single slot.
      show_save_page(e, s.page);
      break;
    default: s.tool = kToolNone; break;
  }
}

void click_target(Engine& e, int target) {
  SaveScreen& s = screen(e);
  switch (target) {
    case kSaveTargetDelete: s.tool = kToolDelete; s.source_slot = 0; break;
    case kSaveTargetCopy: s.tool = kToolCopySource; s.source_slot = 0; break;
    case kSaveTargetMove: s.tool = kToolMoveSource; s.source_slot = 0; break;
    case kSaveTargetClose: close_save_screen(e); break;
    // Adding kSavePages before the remainder keeps it from going negative: from page 0, (0 + 10 -
    // 1) % 10 gives page 9.
    case kSaveTargetPrevious: set_page(e, (s.page + kSavePages - 1) % kSavePages); break;
    case kSaveTargetNext: set_page(e, (s.page + 1) % kSavePages); break;
    case kSaveTargetToSave: switch_mode(e, kSaveScreenSave); break;
    case kSaveTargetToLoad: switch_mode(e, kSaveScreenLoad); break;
    default:
      if (target >= kSaveTargetTab && target < kSaveTargetTab + kSavePages) set_page(e, target - kSaveTargetTab);
      break;
  }
}

// Draws rectangle `r` of a kept picture at the same place on the screen.
void draw_cut(Engine& e, const KeptPicture& p, const Rect16& r) {
  // The same x1, y1 serves as source and destination, so the lit and hover pictures must be laid
  // out like the full screen. The screen offset is added to the destination only.
  kit::draw_image_part(e.kit, e.state.screen_offset_x + r.x1, e.state.screen_offset_y + r.y1, r.x1, r.y1,
                       r.x2 - r.x1, r.y2 - r.y1, p.drawable, true);
}

void draw_at(Engine& e, const KeptPicture& p, int x, int y, bool use_alpha = true) {
  kit::draw_image(e.kit, e.state.screen_offset_x + x, e.state.screen_offset_y + y, p.drawable, use_alpha);
}

const KeptPicture& hover_picture(Engine& e) {
  const KeptPicture& hover = picture(e, kSavePictureHover);
  return hover.drawable != kit::kNoHandle ? hover : picture(e, kSavePictureLit);
}

void draw_slots(Engine& e, const SaveLayout& layout) {
  const SaveScreen& s = screen(e);
  for (int i = 0; i < kSlotsPerPage; ++i) {
    const Rect16 r = slot_rect(layout, i);
    const bool hovered = s.hovered == kSaveTargetSlot + i;
    draw_at(e, picture(e, hovered ? kSavePictureFrameHovered : kSavePictureFrame), r.x1, r.y1);
    // An empty slot has an image too, but only its frame is drawn, so what build_slot_image put
    // there stays hidden until the exists flag is set.
    if (slot_exists(e, slot_number(e, i))) draw_at(e, s.slot_images[static_cast<std::size_t>(i)], r.x1, r.y1);
  }
}

// The active tool's button, lit: deleting and picking a destination blink.
void draw_tool(Engine& e, const SaveLayout& layout) {
  const SaveScreen& s = screen(e);
  // Bit 8 is clear for eight frames and set for the next eight: the button is unlit in frames 0-7,
  // lit in 8-15, and so on in a cycle of 16.
  const bool lit_phase = (e.state.frame_counter & kBlinkBit) != 0;
  int target = kSaveTargetNone;
  switch (s.tool) {
    case kToolDelete: target = lit_phase ? kSaveTargetDelete : kSaveTargetNone; break;
    case kToolCopySource: target = kSaveTargetCopy; break;
    case kToolMoveSource: target = kSaveTargetMove; break;
    case kToolCopyDestination: target = lit_phase ? kSaveTargetCopy : kSaveTargetNone; break;
    case kToolMoveDestination: target = lit_phase ? kSaveTargetMove : kSaveTargetNone; break;
    default: break;
  }
  if (target != kSaveTargetNone) draw_cut(e, picture(e, kSavePictureLit), button_rect(layout, target));
}

int load_command(Engine& e, const CommandRecord&) {
  open_save_screen(e, kSaveScreenLoad);
  return kStepYield;
}

}  // namespace

SaveLayout save_layout(const GameConfig& c) {
  // The positions in the configuration arrays are fixed by their meaning, so the order here must
  // not change. Callers fetch the layout anew each time instead of keeping it, which means there
  // is no stored copy to refresh.
  SaveLayout l;
  const auto& v = c.save_layout;
  l.slot_width = v[0];
  l.slot_height = v[1];
  l.slot_x = v[2];
  l.slot_y = v[3];
  l.column_step = v[4];
  l.row_step = v[5];
  l.text_x = v[6];
  l.text_y = v[7];
  l.tab_width = v[8];
  l.tab_height = v[9];
  l.tab_x = v[10];
  l.tab_y = v[11];
  l.tab_step_x = v[12];
  l.tab_step_y = v[13];
  l.thumbnails_in_slots = c.save_layout_flag != 0;
  l.thumbnail_width = c.save_layout_extra[0];
  l.thumbnail_height = c.save_layout_extra[1];
  l.thumbnail_x = c.save_layout_extra[2];
  l.thumbnail_y = c.save_layout_extra[3];
  l.close = {c.save_rects[0], c.save_rects[1], c.save_rects[2], c.save_rects[3]};
  l.remove = {c.save_rects[4], c.save_rects[5], c.save_rects[6], c.save_rects[7]};
  l.copy = rect_at(c.save_rects_more, 0);
  l.move = rect_at(c.save_rects_more, 4);
  l.previous = rect_at(c.save_rects_more, 8);
  l.next = rect_at(c.save_rects_more, 12);
  l.to_save = rect_at(c.save_rects_more, 16);
  l.to_load = rect_at(c.save_rects_more, 20);
  return l;
}

Rect16 slot_rect(const SaveLayout& l, int i) {
  // Slots are numbered across and then down: slot 7 is in column 7 % 2 = 1 and row 7 / 2 = 3.
  const int x = l.slot_x + (i % 2) * l.column_step, y = l.slot_y + (i / 2) * l.row_step;
  return {x, y, x + l.slot_width, y + l.slot_height};
}

Rect16 tab_rect(const SaveLayout& l, int page) {
  // Both steps are multiplied by the page, so a zero step_y gives a row of tabs, a zero step_x a
  // column, and two nonzero steps a slanted line.
  const int x = l.tab_x + page * l.tab_step_x, y = l.tab_y + page * l.tab_step_y;
  return {x, y, x + l.tab_width, y + l.tab_height};
}

Rect16 button_rect(const SaveLayout& l, int target) {
  switch (target) {
    case kSaveTargetDelete: return l.remove;
    case kSaveTargetClose: return l.close;
    case kSaveTargetPrevious: return l.previous;
    case kSaveTargetNext: return l.next;
    case kSaveTargetCopy: return l.copy;
    case kSaveTargetMove: return l.move;
    case kSaveTargetToSave: return l.to_save;
    case kSaveTargetToLoad: return l.to_load;
    default: return {};
  }
}

bool button_present(const Rect16& r) { return r.x1 > 0; }

bool save_screen_open(const Engine& e) { return e.state.overlay == kOverlaySaveLoad; }

void open_save_screen(Engine& e, int mode) {
  // Tested before anything is touched, so a refused opening leaves typing, skip mode and the menu
  // as they were. Load mode is not subject to the lock.
  if (mode == kSaveScreenSave && save_lock(e) != 0) return;
  finish_typing(e);
  e.state.skip_mode = 0;
  update_menu_items(e.kit, e.vars, e.state, kMenuScreenOpen);
  start_transition(e, kOpeningEffect);

  SaveScreen& s = screen(e);
  const SaveLayout layout = save_layout(e.config);
  s.mode = mode == kSaveScreenSave ? kSaveScreenSave : kSaveScreenLoad;
  load_mode_pictures(e, s.mode);
  for (int which : {kSavePictureFrame, kSavePictureFrameHovered, kSavePictureHover})
    load_picture_into(e, picture(e, which), kPictureNames[which][s.mode]);
  // The blank images must exist before show_save_page below, which draws into them. The new
  // thumbnail shows no slot yet, so thumbnail_slot has to go back to 0 with it.
  make_blank(e, s.thumbnail, layout.thumbnail_width, layout.thumbnail_height);
  s.thumbnail_slot = 0;
  for (KeptPicture& slot : s.slot_images) make_blank(e, slot, layout.slot_width, layout.slot_height);

  // A remembered page outside 0-9 falls back to the first page.
  const int remembered = s.mode == kSaveScreenSave ? s.remembered_save_page : s.remembered_load_page;
  show_save_page(e, remembered >= 0 && remembered < kSavePages ? remembered : 0);
  s.tool = kToolNone;
  s.source_slot = 0;
  s.hovered = kSaveTargetNone;
  // Set last, once the pictures and the page are ready, because save_screen_open and with it the
  // drawing depend on this value.
  e.state.overlay = kOverlaySaveLoad;
}

void close_save_screen(Engine& e) {
  release_pictures(e);
  SaveScreen& s = screen(e);
  s.hovered = kSaveTargetNone;
  s.tool = kToolNone;
  s.source_slot = 0;
  // The pictures are released and the selection cleared in any case, but the overlay and menu are
  // reset only while this screen still owns the overlay, so another overlay set in the meantime is
  // not closed.
  if (e.state.overlay != kOverlaySaveLoad) return;
  e.state.overlay = kOverlayNone;
  update_menu_items(e.kit, e.vars, e.state, kMenuFree);
}

void show_save_page(Engine& e, int page) {
  SaveScreen& s = screen(e);
  s.page = std::clamp(page, 0, kSavePages - 1);
  // Has to run before the images are built, since they take their text from the summaries in the
  // saves record. The remembered pages are left alone here; only set_page changes them, so a mere
  // refresh does not count as the player turning a page.
  refresh_slot_index(e);
  s.thumbnail_slot = 0;  // files may have changed: the next hover reads again
  for (int i = 0; i < kSlotsPerPage; ++i) build_slot_image(e, i);
}

void build_slot_image(Engine& e, int i) {
  SaveScreen& s = screen(e);
  KeptPicture& slot = s.slot_images[static_cast<std::size_t>(i)];
  kit::Image* image = memory_image(e, slot);
  if (image == nullptr) return;
  const SaveLayout layout = save_layout(e.config);
  const int number = slot_number(e, i);
  // Cleared first because the image is reused from page to page and would otherwise keep the
  // previous slot's text.
  kit::fill_image(*image, 0);
  draw_summary(e, layout, e.saves.summaries[static_cast<std::size_t>(number)], *image);
  if (layout.thumbnails_in_slots) {
    // The single thumbnail image serves as a work area here: it is filled for this slot, then
    // copied in. The copy replaces pixels without blending, so where the thumbnail overlaps the
    // summary it covers the text.
    show_thumbnail(e, number);
    if (const kit::Image* thumbnail = memory_image(e, s.thumbnail))
      copy_into(*thumbnail, *image, layout.thumbnail_x, layout.thumbnail_y);
  }
  remake_drawable(e, slot);
}

void hover_save_screen(Engine& e) {
  SaveScreen& s = screen(e);
  const SaveLayout layout = save_layout(e.config);
  const int x = e.state.mouse_x, y = e.state.mouse_y;
  // In load mode an empty slot is no target, except as a copy or move destination.
  const bool destination = s.tool == kToolCopyDestination || s.tool == kToolMoveDestination;
  s.hovered = kSaveTargetNone;
  for (int i = 0; i < kSlotsPerPage; ++i) {
    if (inside(slot_rect(layout, i), x, y)) {
      const int slot = slot_number(e, i);
      // Done before the target test, so an empty slot in load mode still clears the large
      // thumbnail although it cannot be pressed. Moving off the slots leaves the last thumbnail in
      // place.
      show_thumbnail(e, slot);
      if (s.mode == kSaveScreenSave || slot_exists(e, slot) || destination) {
        s.hovered = kSaveTargetSlot + i;
        break;
      }
    }
    // One loop searches slots and tabs with the same index, which works because there are ten of
    // both. If either count changes, the tabs need a loop of their own.
    if (inside(tab_rect(layout, i), x, y)) {
      s.hovered = kSaveTargetTab + i;
      break;
    }
  }
  // The buttons, each over what was found before.
  const auto over = [&](int target) { return inside(button_rect(layout, target), x, y); };
  // The previous button's rectangle decides for both page buttons. Delete and close are tested
  // without a presence check.
  const bool page_buttons = button_present(layout.previous);
  if (over(kSaveTargetDelete)) s.hovered = kSaveTargetDelete;
  if (over(kSaveTargetClose)) s.hovered = kSaveTargetClose;
  if (page_buttons && over(kSaveTargetPrevious)) s.hovered = kSaveTargetPrevious;
  if (page_buttons && over(kSaveTargetNext)) s.hovered = kSaveTargetNext;
  if (button_present(layout.copy) && over(kSaveTargetCopy)) s.hovered = kSaveTargetCopy;
  if (button_present(layout.move) && over(kSaveTargetMove)) s.hovered = kSaveTargetMove;
  if (button_present(layout.to_save) && save_lock(e) == 0 && over(kSaveTargetToSave)) s.hovered = kSaveTargetToSave;
  if (button_present(layout.to_load) && over(kSaveTargetToLoad)) s.hovered = kSaveTargetToLoad;
}

void click_save_screen(Engine& e, int buttons) {
  SaveScreen& s = screen(e);
  if (buttons & kit::kMouseRight) {
    // The first right press only puts the tool away; with no tool active it closes the screen. A
    // right press also wins when both buttons are reported together.
    if (s.tool != kToolNone)
      s.tool = kToolNone;
    else
      close_save_screen(e);
    return;
  }
  if (!(buttons & kit::kMouseLeft)) return;
  if (const int slot = hovered_slot(e); slot != 0) return click_slot(e, slot);
  click_target(e, s.hovered);
}

void save_screen_confirmed(Engine& e, int dialog_kind) {
  SaveScreen& s = screen(e);
  // The slot is not passed along with the dialog but worked out again, so `hovered` and `page`
  // must not change while a question is open, or the answer would apply to a different slot.
  const int slot = hovered_slot(e);
  if (!save_screen_open(e) || slot == 0) return;
  switch (dialog_kind) {
    case kDialogOverwriteSlot: save_into(e, slot); break;
    case kDialogDeleteSlot:
      delete_save(e, slot);
      slot_changed(e, slot, false);
      break;
    case kDialogLoadSlot:
      // Loading comes before closing; if it has left a different overlay active, close_save_screen
      // leaves that one alone.
      load_game(e, slot);
      close_save_screen(e);
      break;
    case kDialogOverwriteCopy: copy_to(e, slot); break;
    default: return;
  }
  s.tool = kToolNone;
}

void draw_save_screen(Engine& e) {
  if (!save_screen_open(e)) return;
  const SaveScreen& s = screen(e);
  const SaveLayout layout = save_layout(e.config);
  kit::set_blend(e.kit, kit::Blend::Alpha, 255);
  draw_at(e, picture(e, kSavePictureScreen), 0, 0);
  draw_slots(e, layout);
  const KeptPicture& lit = picture(e, kSavePictureLit);
  draw_cut(e, lit, tab_rect(layout, s.page));
  // The range test relies on the button targets being numbered without gaps from delete to load; a
  // new button target belongs inside that range and in button_rect.
  if (s.hovered >= kSaveTargetDelete && s.hovered <= kSaveTargetToLoad)
    draw_cut(e, hover_picture(e), button_rect(layout, s.hovered));
  const Rect16 mode_button = s.mode == kSaveScreenSave ? layout.to_save : layout.to_load;
  // The current mode's button gives way to the active tool's, so only one of them is lit as the
  // current choice.
  if (s.tool == kToolNone && button_present(mode_button)) draw_cut(e, lit, mode_button);
  if (!layout.thumbnails_in_slots) draw_at(e, s.thumbnail, layout.thumbnail_x, layout.thumbnail_y, false);
  if (s.hovered >= kSaveTargetTab && s.hovered < kSaveTargetTab + kSavePages) {
    kit::set_blend(e.kit, kit::Blend::Alpha, kHoveredTabOpacity);
    draw_cut(e, hover_picture(e), tab_rect(layout, s.hovered - kSaveTargetTab));
    // Full opacity is restored here because draw_tool runs next and would otherwise draw its
    // button at the tab's 150.
    kit::set_blend(e.kit, kit::Blend::Alpha, 255);
  }
  draw_tool(e, layout);
}

void rebuild_save_screen_drawables(Engine& e) {
  SaveScreen& s = screen(e);
  // The images are still in memory with their contents, so no archive or save file is read again.
  // The old drawable handles are overwritten, not released, which is right only after the
  // drawables have been deleted.
  for (KeptPicture& p : s.pictures) p.drawable = kit::make_drawable(e.kit, p.image);
  for (KeptPicture& p : s.slot_images) p.drawable = kit::make_drawable(e.kit, p.image);
  s.thumbnail.drawable = kit::make_drawable(e.kit, s.thumbnail.image);
}

void register_save_screen_commands(CommandTable& table) { set_handler(table, RecordKind::load, load_command); }

}  // namespace quor
