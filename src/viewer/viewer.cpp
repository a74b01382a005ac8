// Opening, closing and building the pages of the viewer; the mouse over it
// and its clicks.
#include <algorithm>
#include <cstdio>

#include "graphics/cache.h"
#include "graphics/compose.h"
#include "graphics/image_ops.h"
#include "graphics/transition.h"
#include "kit/sjis.h"
#include "sound/sound.h"
#include "state/menu_items.h"
#include "text/glyphs.h"
#include "text/kept_picture.h"
#include "viewer/viewer_internal.h"

namespace quor {
namespace {

// Opens one view of the rules, builds its page into images and turns the mouse into targets and
// clicks. open_viewer selects the view, and its cell states and page must be set before
// build_viewer_page composes the base, lit and hover pictures. The mouse only updates the hovered
// target, and click_viewer acts on that target. Cells count from 1 and share their numbers with
// the first hover targets, while pages count from 0. A view_index below 0 means the viewer is
// closed, and open_view then gives an empty view.
constexpr int kOpeningEffect = 2;      // a view fades in over what was there
constexpr int kViewWithoutEffect = 2;  // the one view number that opens at once
constexpr int kCaptionWidth = 700, kCaptionHeight = 40;
constexpr const char* kEndReplayItem = "回想終了";
// The page buttons' plate, by view type (gallery, scenes).
constexpr int kPagePlateX[2] = {92, 500}, kPagePlateY[2] = {530, 535};
// The scene page's sliding pictures.
constexpr int kSceneTitleX = 220, kSceneTitleY = 12, kSceneFrameX = 160, kSceneFrameY = 89;
// Cells 1 to 20 are drawn into the sliding frame. place_thumbnails and place_plates go through
// kViewerCells instead.
constexpr int kSlidingCells = 20;

// The values index Viewer::pictures and the three names from page_pictures, so their order must
// match the order of the names in the rules.
enum Role : int { kBase = 0, kLit = 1, kHover = 2 };

Viewer& viewer(Engine& e) { return e.viewer; }
kit::ImageTable& images(Engine& e) { return e.kit.images; }

// Falls back to the shared names when the page number lies past the page blocks, so a view without
// blocks still gets three names.
const std::array<std::string, 3>& page_pictures(const Engine& e) {
  const ViewRules& view = open_view(e);
  const auto page = static_cast<std::size_t>(e.viewer.page);
  if (view.common_pictures || page >= view.pages.size()) return view.common;
  return view.pages[page].pictures;
}

// Takes a cell counted from 1 and returns null for a number out of range or a page without a
// block. The pointer leads into the rules, which open_viewer reads again, so do not keep it across
// that call.
const ViewerEntry* page_entry(const Engine& e, int cell) {
  const ViewRules& view = open_view(e);
  const auto page = static_cast<std::size_t>(e.viewer.page);
  if (cell < 1 || cell > kViewerCells || page >= view.pages.size()) return nullptr;
  return &view.pages[page].cells[static_cast<std::size_t>(cell - 1)];
}

// The thumbnail base name of a cell: a gallery entry's first picture, a scene's thumbnail.
std::string thumbnail_name(const Engine& e, int cell) {
  const ViewerEntry* entry = page_entry(e, cell);
  if (entry == nullptr) return {};
  if (!entry->pictures.empty()) return entry->pictures.front().name;
  return entry->thumbnail;
}

void blend_named(Engine& e, int target, int x, int y, std::string_view name) {
  // Plates and thumbnails are optional in the rules, and an empty name stands for nothing to draw.
  if (name.empty()) return;
  blend_image(images(e), target, x, y, load_named_graphic(e, name));
}

// The scene page slides in: kept are the page as it was, the band, the
// title, and the frame with the cells' pictures in one layer.
void prepare_scene_slide(Engine& e) {
  // Runs after the page-button plate is blended in and before the thumbnails and plates are, so
  // the copy of the base holds the first but not the others.
  Viewer& v = viewer(e);
  const ViewRules& view = open_view(e);
  char band[24];
  // Pages count from 0 and the band names from 01: page 0 loads VSC_BC01.
  std::snprintf(band, sizeof band, "VSC_BC%02d", v.page + 1);
  int base_copy = kit::create_image(images(e), e.state.screen_width, e.state.screen_height, true);
  // A real copy is needed, because the blends at the end of this function change the base image
  // itself while the slide still has to show the old look.
  copy_image(images(e), base_copy, 0, 0, v.pictures[kBase].image);
  keep_image(e, v.slide_base, base_copy);
  load_picture_into(e, v.slide_band, band);
  load_picture_into(e, v.slide_title, "VSC_SCENE");
  int frame = kit::create_image(images(e), e.state.screen_width, e.state.screen_height, true);
  // The layer starts fully clear, so the page shows through wherever neither the frame nor a cell
  // is drawn.
  if (kit::Image* layer = kit::find_image(images(e), frame)) kit::fill_image(*layer, 0);
  blend_named(e, frame, kSceneFrameX, kSceneFrameY, "VSC_FRAME");
  for (int cell = 1; cell <= kSlidingCells; ++cell) {
    const ViewerBox& at = view.cells[static_cast<std::size_t>(cell - 1)];
    const int state = cell_state(e, cell);
    if (!at.present) continue;
    // The layer is as large as the screen, so the cell boxes serve as its coordinates unchanged.
    // scene_cell_state gives a listed scene no third state, so these two cases cover the page.
    if (state == kCellAllSeen) blend_named(e, frame, at.x1, at.y1, "THM2_" + thumbnail_name(e, cell));
    if (state == kCellLocked) blend_named(e, frame, at.x1, at.y1, view.plate);
  }
  keep_image(e, v.slide_frame, frame);
  // A value above 0 starts the slide: viewer_frame counts it up, draw_viewer shows the slide in
  // place of the page, and click_viewer ignores the buttons until it is 0 again.
  v.page_animation = 1;
  // The page ends as the last step shows it.
  const int base = v.pictures[kBase].image;
  // Band, title and frame go in before build_viewer_page adds thumbnails and plates, which would
  // otherwise lie under the frame.
  blend_image(images(e), base, 0, 0, v.slide_band.image);
  blend_image(images(e), base, kSceneTitleX, kSceneTitleY, v.slide_title.image);
  blend_named(e, base, kSceneFrameX, kSceneFrameY, "VSC_FRAME");
}

// The base gets the THM2_ picture, and the lit and hover pictures get THM1_ at the same spot, so
// cutting a cell's box out of either one changes the thumbnail in place. Locked cells get theirs
// too, and place_plates must run afterwards to lay the plate over it.
void place_thumbnails(Engine& e) {
  Viewer& v = viewer(e);
  const ViewRules& view = open_view(e);
  for (int cell = 1; cell <= kViewerCells; ++cell) {
    const ViewerBox& at = view.cells[static_cast<std::size_t>(cell - 1)];
    if (!at.present || cell_state(e, cell) == kCellNone) continue;
    const std::string name = thumbnail_name(e, cell);
    if (name.empty()) continue;
    blend_named(e, v.pictures[kLit].image, at.x1, at.y1, "THM1_" + name);
    blend_named(e, v.pictures[kHover].image, at.x1, at.y1, "THM1_" + name);
    blend_named(e, v.pictures[kBase].image, at.x1, at.y1, "THM2_" + name);
  }
}

void place_plates(Engine& e) {
  Viewer& v = viewer(e);
  const ViewRules& view = open_view(e);
  for (int cell = 1; cell <= kViewerCells; ++cell) {
    const ViewerBox& at = view.cells[static_cast<std::size_t>(cell - 1)];
    if (!at.present) continue;
    const int state = cell_state(e, cell);
    // Only the base needs this plate, since viewer_hover_box refuses a locked cell to the mouse.
    if (state == kCellLocked) blend_named(e, v.pictures[kBase].image, at.x1, at.y1, view.plate);
    // A partly seen cell can be hovered, so its plate goes on all three pictures. Otherwise it
    // would vanish under the mouse.
    if (state == kCellPartlySeen)
      for (KeptPicture& p : v.pictures) blend_named(e, p.image, at.x1, at.y1, view.plate2);
  }
}

// Clearing the counter together with the pictures keeps draw_viewer from drawing a slide whose
// pictures are gone.
void free_slide(Engine& e) {
  Viewer& v = viewer(e);
  for (KeptPicture* p : {&v.slide_base, &v.slide_band, &v.slide_title, &v.slide_frame}) free_picture(e, *p);
  v.page_animation = 0;
}

void remove_end_replay_item(Engine& e) { kit::menu_remove(e.kit, kit::sjis(kEndReplayItem)); }

// The right and bottom edges lie outside: a box from 10 to 20 holds 10 to 19, so two boxes that
// touch never both claim a pixel.
bool inside(const ViewerBox& box, int x, int y) {
  return box.present && x >= box.x1 && x < box.x2 && y >= box.y1 && y < box.y2;
}

// The first hit wins, in the order cells, buttons, mode buttons, page buttons. Cells go through
// viewer_hover_box, so a locked cell does not hide a button that overlaps it.
int find_target(const Engine& e) {
  const int x = e.state.mouse_x, y = e.state.mouse_y;
  for (int cell = 1; cell <= kViewerCells; ++cell)
    if (inside(viewer_hover_box(e, cell), x, y)) return cell;
  for (int t = kViewerTargetNext; t <= kViewerTargetPlay; ++t)
    if (inside(target_box(e, t), x, y)) return t;
  for (int d = 0; d < kViewerModeButtons; ++d)
    if (inside(target_box(e, kViewerTargetMode + d), x, y)) return kViewerTargetMode + d;
  for (int p = 0; p < kViewerMaxPages; ++p)
    if (inside(target_box(e, kViewerTargetPage + p), x, y)) return kViewerTargetPage + p;
  return kViewerTargetNone;
}

// ---- The enlarged picture.

void show_picture(Engine& e, const ViewerPicture& picture) {
  Viewer& v = viewer(e);
  if (picture.arrow == kPanNone) {
    // A still picture is composed to a whole screen, which draw_enlarged can stretch. A panning
    // one is loaded at its own size, because the pan's length comes from how far it exceeds the
    // screen.
    keep_image(e, v.enlarged_picture, compose_background_image(e, picture.name));
    v.pan = kPanIdle;
  } else {
    load_picture_into(e, v.enlarged_picture, picture.name);
    v.pan = kPanMoving;
    v.pan_step = 0;
    v.pan_arrow = picture.arrow;
  }
  // Later variations find the counter above 0 and replace the picture without starting the zoom
  // over.
  if (v.enlarged == 0) v.enlarged = 1;  // the first picture zooms in from its cell
}

// The next seen variation of the enlarged entry, at most two passes over its
// names; false when none of them was seen.
bool show_next_variation(Engine& e) {
  // The variation number is the next name to try, and it stays on a pan while that pan is shown.
  // With still A, pan P and still B all seen, the clicks show A, P, B and then A again, so only
  // the right button ends the round.
  Viewer& v = viewer(e);
  const ViewerEntry* entry = page_entry(e, v.enlarged_cell);
  if (entry == nullptr || entry->pictures.empty()) return false;
  const int count = static_cast<int>(entry->pictures.size());
  int passes = 0;
  while (passes < 2) {
    // The first wrap finishes the names from the current one on, and the second means the whole
    // list was tried, so a list with nothing seen cannot loop forever.
    if (v.variation >= count) {  // the end of the names ends a pass
      v.variation = 0;
      ++passes;
      continue;
    }
    const ViewerPicture& picture = entry->pictures[static_cast<std::size_t>(v.variation)];
    const bool seen = picture_seen(e, entry->first_mark + v.variation);
    if (picture.arrow != kPanNone) {
      // The number is not advanced here. The next click meets the same name with the pan no longer
      // idle, which is how it knows that this pan was already shown.
      if (v.pan == kPanIdle && seen) {
        show_picture(e, picture);
        return true;
      }
      v.pan = kPanIdle;  // a pan shown or skipped: on to the next name in this click
      ++v.variation;
      continue;
    }
    ++v.variation;
    if (seen) {
      show_picture(e, picture);
      return true;
    }
  }
  return false;
}

// Starts from the first name with the zoom counter at 0, so show_picture begins a new zoom. The
// cell must be stored first, because show_next_variation looks its entry up there.
void enlarge(Engine& e, int cell) {
  Viewer& v = viewer(e);
  v.enlarged_cell = cell;
  v.variation = 0;
  v.pan = kPanIdle;
  v.enlarged = 0;
  if (!show_next_variation(e)) close_enlarged(e);
}

// ---- Clicks.

int wrapped(int n, int count) {
  // Numbers run from 1 to count. With 20 pieces, 21 becomes 1 and 0 becomes 20; an empty room
  // gives 0.
  if (count <= 0) return 0;
  if (n > count) return 1;
  if (n < 1) return count;
  return n;
}

// Page 0 passes even when the view declares no pages, and page buttons past the last page do
// nothing. Choosing the current page builds it again.
void show_page(Engine& e, int page) {
  const int count = open_view(e).page_count;
  if (page < 0 || page >= std::max(count, 1)) return;
  viewer(e).page = page;
  build_viewer_page(e);
}

void play_room_number(Engine& e, int number) {
  viewer(e).music_number = number;
  play_music(e, number);
}

void music_button(Engine& e, int target) {
  Viewer& v = viewer(e);
  const int count = open_view(e).cell_count;
  const WadyStreamState stream = e.sound.stream.state;
  switch (target) {
    // The number is 0 when the room opens, so Next starts with the first piece, while Previous
    // asks for -1 and wraps to the last.
    case kViewerTargetNext: play_room_number(e, wrapped(v.music_number + 1, count)); break;
    case kViewerTargetPrevious: play_room_number(e, wrapped(v.music_number - 1, count)); break;
    case kViewerTargetExit:
      play_music(e, 0);
      close_viewer(e);
      break;
    case kViewerTargetPause:
      if (stream == WadyStreamState::Playing) pause_music_stream(e);
      else if (stream == WadyStreamState::Paused) resume_music_stream(e);
      break;
    case kViewerTargetPlay:
      // One button, three uses: it asks for music 0 while a piece plays, goes on with a paused
      // one, or starts the last chosen number, with 1 when none was chosen yet.
      if (stream == WadyStreamState::Playing) play_music(e, 0);
      else if (stream == WadyStreamState::Paused) resume_music_stream(e);
      else play_room_number(e, v.music_number == 0 ? 1 : v.music_number);
      break;
    default: break;
  }
}

// Wraps pages counted from 0, so wrapped() does not fit here. With 5 pages, Next on page 4 gives 0
// and Previous on page 0 gives 4.
void page_button(Engine& e, int target) {
  const int count = std::max(open_view(e).page_count, 1);
  const int page = viewer(e).page;
  switch (target) {
    case kViewerTargetNext: show_page(e, page + 1 >= count ? 0 : page + 1); break;
    case kViewerTargetPrevious: show_page(e, page - 1 < 0 ? count - 1 : page - 1); break;
    case kViewerTargetExit: close_viewer(e); break;
    default: break;  // PAUSE and PLAY belong to the music room
  }
}

void click_cell(Engine& e, int cell) {
  switch (viewer(e).type) {
    case kViewGallery: enlarge(e, cell); break;
    case kViewScenes: start_scene_replay(e, cell); break;
    case kViewMusic: play_room_number(e, cell); break;
    default: break;  // display-only cells
  }
}

void left_click(Engine& e) {
  // A copy is taken because close_viewer resets the hovered target, and the mode number is still
  // needed after it.
  const int target = viewer(e).hovered;
  if (target >= kViewerTargetCell && target < kViewerTargetCell + kViewerCells) {
    click_cell(e, target);
  } else if (target >= kViewerTargetMode && target < kViewerTargetMode + kViewerModeButtons) {
    // The remembered story place survives the switch, since neither call writes it. If the new
    // view cannot be opened, the viewer stays closed and the story mode set by close_viewer
    // remains.
    close_viewer(e);
    open_viewer(e, target - kViewerTargetMode);
  } else if (target >= kViewerTargetPage && target < kViewerTargetPage + kViewerMaxPages) {
    show_page(e, target - kViewerTargetPage);
  } else if (target >= kViewerTargetNext && target <= kViewerTargetPlay) {
    if (viewer(e).type == kViewMusic)
      music_button(e, target);
    else
      page_button(e, target);
  }
}

}  // namespace

// The comparison relies on the order of the cell states: none and locked must stay below partly
// seen, and all seen above it.
ViewerBox viewer_hover_box(const Engine& e, int target) {
  if (!viewer_open(e)) return {};
  if (target >= kViewerTargetCell && target <= kViewerCells && cell_state(e, target) < kCellPartlySeen) return {};
  return target_box(e, target);
}

// The result is never null: a closed viewer gives a static empty view with no pages, so callers
// need no test of their own. Otherwise it refers into the rules, and reading them again makes it
// invalid.
const ViewRules& open_view(const Engine& e) {
  static const ViewRules kNone;
  const Viewer& v = e.viewer;
  if (v.view_index < 0 || v.view_index >= static_cast<int>(v.rules.views.size())) return kNone;
  return v.rules.views[static_cast<std::size_t>(v.view_index)];
}

int cell_state(const Engine& e, int cell) {
  const Viewer& v = e.viewer;
  if (cell < 1 || cell > kViewerCells || v.page < 0 || v.page >= kViewerMaxPages) return kCellNone;
  return v.states[static_cast<std::size_t>(v.page)][static_cast<std::size_t>(cell - 1)];
}

// Gives the box as laid out, whether or not the cell is seen, which drawing needs. A mode button
// the view does not place takes the box shared by all views.
ViewerBox target_box(const Engine& e, int target) {
  const ViewRules& view = open_view(e);
  if (target >= kViewerTargetCell && target < kViewerTargetCell + kViewerCells)
    return view.cells[static_cast<std::size_t>(target - kViewerTargetCell)];
  if (target >= kViewerTargetNext && target <= kViewerTargetPlay)
    return view.buttons[static_cast<std::size_t>(target - kViewerTargetNext)];
  if (target >= kViewerTargetMode && target < kViewerTargetMode + kViewerModeButtons) {
    const auto d = static_cast<std::size_t>(target - kViewerTargetMode);
    return view.mode_buttons[d].present ? view.mode_buttons[d] : e.viewer.rules.mode_buttons[d];
  }
  if (target >= kViewerTargetPage && target < kViewerTargetPage + kViewerMaxPages)
    return view.page_buttons[static_cast<std::size_t>(target - kViewerTargetPage)];
  return {};
}

bool viewer_open(const Engine& e) { return e.viewer.view_index >= 0; }

// Must run before open_viewer when the story itself opens the viewer. end_scene_replay later uses
// these three values to put the story back before it shows the viewer again.
void remember_story_place(Engine& e) {
  Viewer& v = viewer(e);
  const Interpreter& in = e.interpreter;
  v.story_script = in.slots[kStorySlot].name;
  v.story_resume = in.program_counter;  // inside VIEWER: the record after it
  v.story_command_start = in.command_start;
}

void open_viewer(Engine& e, int number) {
  Viewer& v = viewer(e);
  // The rules are replaced on every opening, so the view is looked up only afterwards, and nothing
  // of the current view has changed yet if this fails.
  if (!read_rules(e)) return;
  const ViewerRules& rules = v.rules;
  const ViewRules* view = rules.shared_block ? find_view(rules, number) : nullptr;
  if (view == nullptr) {
    kit::report(e.kit.reporter, "VIEWER " + std::to_string(number) + kit::sjis(": _view にそのビューがない"));
    return;
  }
  if (number != kViewWithoutEffect) start_transition(e, kOpeningEffect);
  free_viewer_pictures(e);
  // The place in the list is kept instead of the pointer. This needs find_view to return an
  // element of rules.views itself.
  v.view_index = static_cast<int>(view - rules.views.data());
  v.view = number;
  v.type = view->type;
  compute_cell_states(e, *view);
  // The remembered page may lie outside the rules just read: 7 in a view of 5 pages becomes 4, and
  // a view without pages gives 0.
  v.page = std::clamp(v.remembered_pages[static_cast<std::size_t>(number)], 0, std::max(view->page_count - 1, 0));
  // A music room leaves the current music alone.
  if (v.type != kViewMusic) play_music(e, view->music);
  v.hovered = kViewerTargetNone;
  v.fades.fill(0);
  v.music_number = 0;
  build_viewer_page(e);
  const int caption = kit::create_image(images(e), kCaptionWidth, kCaptionHeight, true);
  if (kit::Image* blank = kit::find_image(images(e), caption)) kit::fill_image(*blank, 0);
  keep_image(e, v.caption, caption);
  e.state.scene_mode = kSceneViewer;
  // Comes last, since it needs the built view and the caption image, and finds a target already
  // under a resting mouse.
  hover_viewer(e);
}

// The view number and remembered pages stay, so a view opens again on its old page. The play state
// is reset here, which is why start_scene_replay sets its own only after this call.
void close_viewer(Engine& e) {
  remove_end_replay_item(e);
  free_viewer_pictures(e);
  viewer(e).view_index = -1;
  viewer(e).hovered = kViewerTargetNone;
  system_variable(e.vars, kSaveLockVariable) = 2;
  update_menu_items(e.kit, e.vars, e.state, kMenuViewer);
  e.state.scene_mode = kSceneStory;
  system_variable(e.vars, kPlayStateVariable) = kPlayStateOutside;
}

void free_viewer_pictures(Engine& e) {
  Viewer& v = viewer(e);
  for (KeptPicture& p : v.pictures) free_picture(e, p);
  free_picture(e, v.digits);
  free_picture(e, v.caption);
  free_slide(e);
  close_enlarged(e);
}

void close_enlarged(Engine& e) {
  Viewer& v = viewer(e);
  free_picture(e, v.enlarged_picture);
  v.enlarged = v.enlarged_cell = v.variation = 0;
  v.pan = kPanIdle;
  v.pan_step = 0;
  v.pan_arrow = kPanNone;
}

// Each step draws over the one before: page pictures, button plate, sliding frame, thumbnails,
// then the state plates.
void build_viewer_page(Engine& e) {
  Viewer& v = viewer(e);
  const ViewRules& view = open_view(e);
  free_slide(e);
  close_enlarged(e);
  const auto& names = page_pictures(e);
  for (int role = kBase; role <= kHover; ++role)
    load_picture_into(e, v.pictures[static_cast<std::size_t>(role)], names[static_cast<std::size_t>(role)]);
  // Saved under the view number, not the index, as open_viewer looks it up by number.
  v.remembered_pages[static_cast<std::size_t>(v.view)] = v.page;
  // The plate arrays have two places, so the type test also keeps the index in range.
  if (v.type == kViewGallery || v.type == kViewScenes)
    blend_named(e, v.pictures[kBase].image, kPagePlateX[v.type], kPagePlateY[v.type], "SYS_VW_PP");
  if (v.type == kViewScenes && view.common_pictures) prepare_scene_slide(e);
  if (view.common_pictures) place_thumbnails(e);
  if (v.type != kViewMusic) place_plates(e);
  load_picture_into(e, v.digits, view.digits);
  // The blends above change only the images, so the drawables are made last to show the finished
  // page.
  for (KeptPicture& p : v.pictures) remake_drawable(e, p);
}

void hover_viewer(Engine& e) {
  Viewer& v = viewer(e);
  if (!viewer_open(e)) return;
  const int target = find_target(e);
  if (target == v.hovered) return;
  // The target just left starts at the full count and viewer_frame lowers it. The new target's own
  // count is cleared, because the hovered one is drawn at full opacity anyway.
  if (v.hovered != kViewerTargetNone) v.fades[static_cast<std::size_t>(v.hovered)] = kViewerFadeSteps;
  v.hovered = target;
  v.fades[static_cast<std::size_t>(target)] = 0;
  if (v.type == kViewScenes) draw_caption(e);
}

void draw_caption(Engine& e) {
  Viewer& v = viewer(e);
  kit::Image* image = kit::find_image(images(e), v.caption.image);
  if (image == nullptr) return;
  // Cleared before the entry is looked up, so moving off a cell erases the old caption even when
  // no new one follows.
  kit::fill_image(*image, 0);
  const ViewerEntry* entry = v.hovered <= kViewerCells ? page_entry(e, v.hovered) : nullptr;
  if (entry != nullptr && !entry->caption.empty()) draw_text(e, entry->caption, 0, 0, *image, e.atlas.cell_size);
  remake_drawable(e, v.caption);
}

void click_viewer(Engine& e, int buttons) {
  Viewer& v = viewer(e);
  if (!viewer_open(e) || v.page_animation != 0) return;  // a sliding page takes no clicks
  // With a picture enlarged, the right button closes only that picture; a second press leaves the
  // viewer. The right button wins when both are down.
  if (v.enlarged != 0) {
    if (buttons & kit::kMouseRight)
      close_enlarged(e);
    else if ((buttons & kit::kMouseLeft) && !show_next_variation(e))
      close_enlarged(e);
  } else if (buttons & kit::kMouseRight) {
    close_viewer(e);
  } else if (buttons & kit::kMouseLeft) {
    left_click(e);
  }
  // The click may have changed the page or view under a still mouse. After closing, this returns
  // at once.
  hover_viewer(e);
}

}  // namespace quor
