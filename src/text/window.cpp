/*
 * Keeps the message window's pictures and state, and draws the window in each frame.
 * init_message_window loads the pictures and calls layout_window, which copies the chosen layout
 * into the typing state and builds whatever frame pictures are missing or of the wrong size. The
 * fade functions only set counters; draw_window_block advances them through advance_window_fade
 * and passes the resulting opacities to the drawing helpers. The window-shown variable changes at
 * the end of a fade, not at its start. update_buttons has to run before click_button, which relies
 * on the hovered button it found.
 */
#include "text/window.h"

#include <algorithm>
#include <cstdio>

#include "core/engine.h"
#include "graphics/cache.h"
#include "graphics/image_ops.h"
#include "graphics/sets.h"
#include "graphics/transition.h"
#include "kit/files.h"
#include "kit/sjis.h"
#include "text/kept_picture.h"
#include "sound/sound.h"
#include "text/bmp.h"
#include "text/glyphs.h"
#include "text/typing.h"

namespace quor {
namespace {

// Size of the choice frame that init_message_window builds when the game has no "sys_sel" picture.
constexpr int kSelectFrameWidth = 500, kSelectFrameHeight = 40;

// The position in this list is the index into the window's backlog_pictures, so the order must
// stay as it is.
constexpr const char* kBacklogPictures[8] = {"sys_bl_bar",   "sys_bl_cur",   "sys_bl_up1", "sys_bl_up2",
                                             "sys_bl_down1", "sys_bl_down2", "sys_bl_vr1", "sys_bl_vr2"};

// Gives p a new empty image. A width or height of zero or less leaves it with no image instead.
void blank_picture(Engine& e, KeptPicture& p, int width, int height) {
  keep_image(e, p, width > 0 && height > 0 ? kit::create_image(e.kit.images, width, height, true) : kit::kNoHandle);
}

// Button 3, for example, loads "SYS_QB03A", then "SYS_QB03B" and "SYS_QB03C". Without an A picture
// the state becomes -1, which keeps the button from being drawn or hovered, and B and C are not
// tried. The old pictures are freed first, so this can be run again.
void load_quick_buttons(Engine& e) {
  static const char kStates[3] = {'A', 'B', 'C'};
  for (int n = 1; n <= kQuickButtons; ++n) {
    QuickButton& b = e.window.buttons[static_cast<std::size_t>(n - 1)];
    for (KeptPicture& p : b.pictures) free_picture(e, p);
    char base[16];
    std::snprintf(base, sizeof base, "SYS_QB%02d", n);
    load_picture_into(e, b.pictures[0], std::string(base) + kStates[0]);
    b.state = b.pictures[0].image == kit::kNoHandle ? -1 : 0;
    if (b.state == 0) {
      for (int k = 1; k < 3; ++k) load_picture_into(e, b.pictures[static_cast<std::size_t>(k)], std::string(base) + kStates[k]);
    }
    b.x = e.config.quick_buttons[static_cast<std::size_t>(n - 1)][0];
    b.y = e.config.quick_buttons[static_cast<std::size_t>(n - 1)][1];
  }
  e.window.hovered_button = 0;
}

void fit_metrics(WindowLayout& l) {
  if (l.cell_width <= 0 || l.line_height <= 0) return;
  l.chars_per_line = l.layer_width / l.cell_width - 1;
  l.lines_per_page = (l.layer_height - 10) / l.line_height;
}

// Undoes the shortening that set_face applies for a face: the same formula with no face width
// taken off.
void reset_line_width(Engine& e) {
  const WindowLayout& a = e.config.layout_a;
  e.typing.chars_per_line = a.cell_width > 0 ? a.layer_width / a.cell_width - 1 : 0;
}

int window_x(const Engine& e) { return e.window.layout.window_x; }
int window_y(const Engine& e) { return e.window.layout.window_y; }

}  // namespace

// The counters start at 1 and count frames. At 50 a frame a fade-in shows 50, 100, 150, 200 and
// 250, then ends because 6 * 50 passes 255; the next frame takes the steady 255. At 20 a frame it
// runs for twelve frames, up to 240. Each call moves the fade one step, so it must be called once
// per frame.
void advance_window_fade(Engine& e, int& frame_opacity, int& text_opacity) {
  MessageWindow& w = e.window;
  const int step = w.fade_style == kFadeHide ? 20 : 50;
  const int window_opacity = std::clamp(setting(e.vars, kSettingWindowOpacity), 0, 255);
  int& shown = system_variable(e.vars, kWindowShownVariable);
  if (w.fade_in != 0) {
    int a = std::min(255, step * w.fade_in);
    // The limit applies to the frame alone. With the setting at 120 the frame goes 50, 100, 120
    // and stays there while the text goes on rising.
    frame_opacity = std::min(a, window_opacity);
    text_opacity = a;
    if (++w.fade_in * step > 255) w.fade_in = 0, shown = 1;
  } else if (w.fade_out != 0) {
    int a = std::max(0, 255 - step * w.fade_out);
    frame_opacity = std::min(a, window_opacity);
    text_opacity = a;
    if (++w.fade_out * step > 255) w.fade_out = 0, shown = 0;
  } else if (shown != 0) {
    frame_opacity = window_opacity;
    text_opacity = 255;
  } else {
    frame_opacity = text_opacity = 0;
  }
}

namespace {

// Leaves the blend opacity changed, so whatever is drawn afterwards without this helper must set
// its own.
void draw_at(Engine& e, int x, int y, int drawable, int opacity) {
  if (opacity <= 0 || drawable == kit::kNoHandle) return;
  kit::set_blend(e.kit, kit::Blend::Alpha, opacity);
  kit::draw_image(e.kit, x, y, drawable, true);
}

// The face is placed on the screen, not relative to the window, and shakes with the layers;
// set_face has already worked the window's position into f.y. The part is offset from the face's
// corner, and draw_at skips it when there is none.
void draw_face(Engine& e, int opacity) {
  const FacePicture& f = e.window.face;
  if (f.shown == 0) return;
  int x = e.state.screen_offset_x + e.layers.shake_x + f.x, y = e.state.screen_offset_y + e.layers.shake_y + f.y;
  draw_at(e, x, y, f.drawable, opacity);
  draw_at(e, x + f.part_x, y + f.part_y, f.part_drawable, opacity);
}

// Tests the shown variable, so the plate stays away during a fade-in until its last step, which
// sets the variable before this runs. With name_only the text offset counts from the window's
// corner, otherwise from the plate's.
void draw_name_plate(Engine& e, int x0, int y0, int opacity) {
  if (system_variable(e.vars, kWindowShownVariable) == 0 || e.typing.name_plate == 0) return;
  const NamePlate& p = e.config.name_plate;
  if (e.config.name_only) {
    draw_at(e, x0 + p.text_x, y0 + p.text_y, e.window.name_text.drawable, opacity);
  } else {
    draw_at(e, x0 + p.x, y0 + p.y, e.window.plate.drawable, opacity);
    draw_at(e, x0 + p.x + p.text_x, y0 + p.y + p.text_y, e.window.name_text.drawable, opacity);
  }
}

int button_drawable(const QuickButton& b) {
  int picture = std::clamp(b.state, 0, 2);
  int drawable = b.pictures[static_cast<std::size_t>(picture)].drawable;
  return drawable != kit::kNoHandle ? drawable : b.pictures[0].drawable;  // a missing B or C shows A
}

// Absolute buttons are placed from the screen's corner, the others from the window's.
// update_buttons makes the same choice for the mouse, and the two must agree or the hover area
// leaves the picture.
void draw_quick_buttons(Engine& e, int x0, int y0, int opacity) {
  const bool absolute = e.config.absolute_buttons;
  for (const QuickButton& b : e.window.buttons) {
    if (b.state < 0) continue;
    int x = absolute ? e.state.screen_offset_x + b.x : x0 + b.x;
    int y = absolute ? e.state.screen_offset_y + b.y : y0 + b.y;
    draw_at(e, x, y, button_drawable(b), opacity);
  }
}

// The frames lie side by side in one picture: a strip 320 wide with 8 frames has frames of 40, and
// frame 3 starts at x = 120. The timer advances only in frames where the icon is drawn, so the
// animation pauses while it is hidden.
void draw_wait_icon(Engine& e, int x0, int y0) {
  const EngineState& s = e.state;
  MessageWindow& w = e.window;
  const int frames = e.config.wait_icon_frames;
  if (s.overlay != kOverlayNone || s.scene_mode != kSceneStory || s.text_wait == kWaitNone || s.skip_mode != 0 ||
      frames <= 0 || w.wait_icon.drawable == kit::kNoHandle) {
    return;
  }
  if (++w.icon_timer >= e.config.wait_icon_step) {
    w.icon_timer = 0;
    w.icon_frame = (w.icon_frame + 1) % frames;
  }
  w.icon_frame %= frames;
  kit::draw_image_part(e.kit, x0 + e.config.wait_icon_x, y0 + e.config.wait_icon_y, w.icon_frame * w.icon_frame_width,
                       0, w.icon_frame_width, w.icon_frame_height, w.wait_icon.drawable, true);
}

bool text_read(const Engine& e) { return e.state.already_read != 0; }

}  // namespace

// A save lock of 1 stops loading but not saving, while 2 stops both. Saving also needs the playing
// state. Actions without a case here are available at all times.
bool button_available(const Engine& e, int n) {
  const int save_lock = system_variable(e.vars, kSaveLockVariable);
  const int play_state = system_variable(e.vars, kPlayStateVariable);
  switch (n) {
    case kActionSkip: return !(setting(e.vars, kSettingSkip) == 0 && !text_read(e));
    case kActionQuickSave:
    case kActionSave: return save_lock != 2 && play_state == kPlayStatePlaying;
    case kActionQuickLoad:
    case kActionLoad: return save_lock <= 0;
    case kActionExtra: return read_variable(e.vars, kExtraActionFlag) != 0;
    default: return true;
  }
}

namespace {

// The panic picture as a drawable, or -1.
int load_panic_picture(Engine& e) {
  // A missing file is passed over silently, because the picture is optional. One that cannot be
  // read or decoded is reported.
  const auto path = kit::find_file_any_case(e.state.current_dir, "PANIC.BMP");
  if (!path) return kit::kNoHandle;
  const auto bytes = kit::read_file(*path);
  if (!bytes) {
    kit::report(e.kit.reporter, "PANIC.BMP: cannot be read");
    return kit::kNoHandle;
  }
  kit::Image image;
  std::string error;
  if (!read_bmp(*bytes, image, error)) {
    kit::report(e.kit.reporter, "PANIC.BMP: " + error);
    return kit::kNoHandle;
  }
  return kit::make_drawable(e.kit, image);
}

}  // namespace

void init_message_window(Engine& e) {
  MessageWindow& w = e.window;
  load_quick_buttons(e);
  // The parts come before the build_frame calls below and in layout_window, which cut their pieces
  // from this picture.
  load_picture_into(e, w.parts, "win_parts");
  load_picture_into(e, w.frame, "sys_tw");
  if (e.config.wait_icon_frames != 0) {
    load_picture_into(e, w.wait_icon, "sys_clickw");
    // A negative frame count gets past the test above, so the division is guarded separately;
    // draw_wait_icon draws nothing for such a count.
    w.icon_frame_width = e.config.wait_icon_frames > 0 ? w.wait_icon.width / e.config.wait_icon_frames : 0;
    w.icon_frame_height = w.wait_icon.height;
  }
  load_picture_into(e, w.plate, "sys_np");
  for (std::size_t i = 0; i < w.backlog_pictures.size(); ++i) load_picture_into(e, w.backlog_pictures[i], kBacklogPictures[i]);
  load_picture_into(e, w.select_frame, "sys_sel");
  if (w.select_frame.image == kit::kNoHandle) keep_image(e, w.select_frame, build_frame(e, kSelectFrameWidth, kSelectFrameHeight));
  load_picture_into(e, w.select_hover, "sys_sel2");
  layout_window(e);
  clear_page(e);
  // Comes after layout_window, so a chosen frame picture does not go through the size check there.
  if (system_variable(e.vars, kFrameChoiceVariable) != 0) set_frame_picture(e, system_variable(e.vars, kFrameChoiceVariable));
}

// A loaded frame or plate is kept only when its size matches the configuration exactly; otherwise
// one is built from the parts. The text layer and name image are replaced by blank ones, so text
// already on them is lost.
void layout_window(Engine& e) {
  MessageWindow& w = e.window;
  GameConfig& c = e.config;
  // The results are written back into the configuration, but they depend only on the layer, cell
  // and line sizes, so running this again gives the same numbers.
  if (c.fit_text_to_layer) {
    fit_metrics(c.layout_a);
    fit_metrics(c.layout_b);
  }
  w.layout = c.window_layout_choice == 1 ? c.layout_b : c.layout_a;
  Typing& t = e.typing;
  t.cell_width = w.layout.cell_width;
  t.line_height = w.layout.line_height;
  t.chars_per_line = w.layout.chars_per_line;
  t.lines_per_page = w.layout.lines_per_page;
  blank_picture(e, w.text_layer, w.layout.layer_width, w.layout.layer_height);
  // The layer was replaced just above, so a pending change to the old one no longer matters.
  t.layer_dirty = false;
  if (w.frame.width != w.layout.frame_width || w.frame.height != w.layout.frame_height || w.frame.image == kit::kNoHandle)
    keep_image(e, w.frame, build_frame(e, w.layout.frame_width, w.layout.frame_height));
  const NamePlate& p = c.name_plate;
  if (w.plate.width != p.frame_width || w.plate.height != p.frame_height || w.plate.image == kit::kNoHandle)
    keep_image(e, w.plate, build_frame(e, p.frame_width, p.frame_height));
  blank_picture(e, w.name_text, p.text_width, p.text_height);
}

// The caller takes over the returned image. It is kNoHandle only if the image cannot be created;
// an indexed parts picture, like a missing one, gives a fully transparent frame.
int build_frame(Engine& e, int width, int height) {
  int image = kit::create_image(e.kit.images, width, height, true);
  kit::Image* frame = kit::find_image(e.kit.images, image);
  if (frame == nullptr) return kit::kNoHandle;
  kit::fill_image(*frame, 0);
  const kit::Image* parts = kit::find_image(e.kit.images, e.window.parts.image);
  if (parts == nullptr || parts->indexed) return image;
  const int tw = parts->width / 3, th = parts->height / 3;
  if (tw <= 0 || th <= 0) return image;
  auto piece = [&](int row, int column, int x, int y) {
    copy_image_rect(*frame, x, y, column * tw, row * th, (column + 1) * tw, (row + 1) * th, *parts);
  };
  // The middle goes first, then the edges, then the corners, because tiles may run past their
  // area. With a width of 500 and pieces 16 wide, the last middle tile starts at 480 and ends at
  // 496, inside the right edge that begins at 484; the edge piece is painted over it later.
  for (int y = th; y < height - th; y += th)
    for (int x = tw; x < width - tw; x += tw) piece(1, 1, x, y);
  for (int x = tw; x < width - tw; x += tw) {
    piece(0, 1, x, 0);
    piece(2, 1, x, height - th);
  }
  for (int y = th; y < height - th; y += th) {
    piece(1, 0, 0, y);
    piece(1, 2, width - tw, y);
  }
  piece(0, 0, 0, 0);
  piece(0, 2, width - tw, 0);
  piece(2, 0, 0, height - th);
  piece(2, 2, width - tw, height - th);
  return image;
}

// The choice is stored in a variable, from which init_message_window picks the frame again.
void set_frame_picture(Engine& e, int choice) {
  system_variable(e.vars, kFrameChoiceVariable) = choice;
  load_picture_into(e, e.window.frame, choice != 0 ? "sys_tw2" : "sys_tw");
}

// Looks the name up among the sprite sets: the first entry is the face, the second, if there is
// one, a part laid over it. The text is moved right by the face's width and its lines are
// shortened to match. An empty name or an unknown set returns before the transition.
void set_face(Engine& e, std::string_view given, int effect) {
  FacePicture& f = e.window.face;
  std::string name = normalise_graphic_name(NameKind::Face, given);
  f.name = name;
  // The old drawables go first and their handles are cleared, so no way out of this function
  // leaves a deleted handle behind.
  kit::delete_drawable(e.kit, f.drawable);
  kit::delete_drawable(e.kit, f.part_drawable);
  f.drawable = f.part_drawable = kit::kNoHandle;
  f.part_picture.clear();
  if (name.empty()) {
    f.shown = 0;
    f.name.clear();
    return;
  }
  const std::vector<std::string>& list = e.graphic_cache.sprite_sets;
  int header = find_set(list, name);
  if (header < 0) {
    report_missing_set(e, name, kSpriteSetScript);
    return;
  }
  std::vector<SetEntry> entries = set_entries(list, header, 2);
  // The whole first line names the face picture.
  f.picture = entries.empty() ? std::string() : list[static_cast<std::size_t>(header) + 1];
  int width = 0, height = 0;
  int image = f.picture.empty() ? kit::kNoHandle : load_graphic(e, f.picture, width, height);
  if (image == kit::kNoHandle) {
    e.typing.left_offset = 0;
    f.shown = 0;
    f.name.clear();
  } else {
    f.drawable = kit::make_drawable(e.kit, image);
    f.width = width;
    f.height = height;
    f.x = 0;
    // Lines the face's bottom up with the frame's. A window at y = 440 with a frame 160 high and a
    // face 200 high puts the face at 400.
    f.y = window_y(e) + e.window.layout.frame_height - height;
    e.typing.left_offset = width;
    f.shown = 1;
    const WindowLayout& a = e.config.layout_a;
    // A layer 700 wide with cells of 25 holds 27 characters; a face 150 wide leaves 550 / 25 - 1 =
    // 21.
    if (a.cell_width > 0) e.typing.chars_per_line = (a.layer_width - width) / a.cell_width - 1;
    if (entries.size() > 1) {
      f.part_picture = entries[1].name;
      f.part_drawable = kit::make_drawable(e.kit, load_graphic(e, f.part_picture));
      f.shown = 2;
      f.part_x = entries[1].part_x;
      f.part_y = entries[1].part_y;
    }
  }
  if (effect >= 0) start_transition(e, effect);
}

// The picture name is cleared as well, since blend_window_into loads the face by that name. The
// text gets its left edge and line width back.
void hide_face(Engine& e) {
  FacePicture& f = e.window.face;
  f.shown = 0;
  f.name.clear();
  f.picture.clear();
  f.part_picture.clear();
  kit::delete_drawable(e.kit, f.drawable);
  kit::delete_drawable(e.kit, f.part_drawable);
  f.drawable = f.part_drawable = kit::kNoHandle;
  f.width = f.height = 0;
  e.typing.left_offset = 0;
  reset_line_width(e);
}

// The name is copied because set_face takes a view and overwrites the stored name while it runs.
void reapply_face(Engine& e) {
  std::string name = e.window.face.name;
  set_face(e, name, -1);
}

bool window_shown(const Engine& e) { return system_variable(e.vars, kWindowShownVariable) != 0; }

bool window_fading(const Engine& e) { return e.window.fade_in != 0 || e.window.fade_out != 0; }

void start_window_fade_in(Engine& e, int style) {
  e.window.fade_style = style;
  e.window.fade_in = 1;
  e.window.fade_out = 0;
}

// Leaves fade_style alone. The style is read when the fade is advanced, so hide_window_by_player
// can still set it after this call.
void start_window_fade_out(Engine& e) {
  e.window.fade_out = 1;
  e.window.fade_in = 0;
}

// The shown variable stays set until a fade-out ends, so a call during one does nothing and the
// window still goes away. close_window likewise does nothing during a fade-in.
void open_window(Engine& e) {
  if (!window_shown(e) && e.window.fade_in == 0) {
    e.window.fade_in = 1;
    e.window.fade_out = 0;
  }
}

void close_window(Engine& e) {
  if (window_shown(e) && e.window.fade_out == 0) start_window_fade_out(e);
}

// The fade is advanced first because the helpers need its opacities and the name plate reads the
// shown variable it may have changed. The order of the calls is the stacking order, with the wait
// icon on top.
void draw_window_block(Engine& e) {
  MessageWindow& w = e.window;
  int frame_opacity = 0, text_opacity = 0;
  advance_window_fade(e, frame_opacity, text_opacity);
  const int x0 = e.state.screen_offset_x + window_x(e), y0 = e.state.screen_offset_y + window_y(e);
  draw_at(e, x0, y0, w.frame.drawable, frame_opacity);
  draw_at(e, x0 + w.layout.text_x, y0 + w.layout.text_y, w.text_layer.drawable, text_opacity);
  draw_face(e, text_opacity);
  draw_name_plate(e, x0, y0, text_opacity);
  draw_quick_buttons(e, x0, y0, text_opacity);
  // Takes back the fade opacity left by draw_at, so the wait icon is drawn at full strength.
  kit::set_blend(e.kit, kit::Blend::Alpha, 255);
  draw_wait_icon(e, x0, y0);
}

// The flag gathers any number of typing changes into one update. An existing drawable is updated
// in place, and a new one is made only when there is none.
void refresh_text_layer(Engine& e) {
  Typing& t = e.typing;
  if (!t.layer_dirty) return;
  t.layer_dirty = false;
  KeptPicture& layer = e.window.text_layer;
  const kit::Image* image = kit::find_image(e.kit.images, layer.image);
  if (image == nullptr) return;
  if (kit::find_drawable(e.kit, layer.drawable) != nullptr) {
    kit::update_drawable(e.kit, layer.drawable, *image);
  } else {
    layer.drawable = kit::make_drawable(e.kit, layer.image);
  }
}

void draw_panic_picture(Engine& e) {
  kit::set_blend(e.kit, kit::Blend::Alpha, 255);
  kit::draw_image(e.kit, e.state.screen_offset_x, e.state.screen_offset_y, e.window.panic_drawable, false);
}

// The handle is cleared so that a later delete or draw does not use the old one. The overlay state
// is left to the caller.
void close_panic_picture(Engine& e) {
  kit::delete_drawable(e.kit, e.window.panic_drawable);
  e.window.panic_drawable = kit::kNoHandle;
}

// Button states are -1 for no picture, 0 for normal, 1 for hovered and 2 for pressed or switched
// on. States 1 and 2 are rebuilt from nothing on each run, so the pressed look from click_button
// lasts until the next one.
void update_buttons(Engine& e) {
  const EngineState& s = e.state;
  MessageWindow& w = e.window;
  if (s.overlay != kOverlayNone && s.overlay != kOverlayWindowHidden && s.overlay != kOverlayBacklog) return;
  for (QuickButton& b : w.buttons) {
    if (b.state == 1 || b.state == 2) b.state = 0;
  }
  QuickButton& skip = w.buttons[kActionSkip - 1];
  QuickButton& automatic = w.buttons[kActionAuto - 1];
  if (skip.state >= 0 && (s.skip_mode != 0 || s.unread_skip != 0)) skip.state = 2;
  if (automatic.state >= 0 && s.auto_mode != 0) automatic.state = 2;
  // Skip and auto are lit before this return, so they still show as on in scenes where the buttons
  // cannot be hovered.
  if ((s.scene_mode != kSceneStory && s.scene_mode != kSceneChoice) || s.blocking_visual != 0) {
    w.hovered_button = 0;
    return;
  }
  const bool absolute = e.config.absolute_buttons;
  const int mx = s.mouse_x - (absolute ? 0 : window_x(e)), my = s.mouse_y - (absolute ? 0 : window_y(e));
  w.hovered_button = 0;
  // The A picture's size is the hover area whatever picture is showing. Where buttons overlap, the
  // lower number wins.
  for (int n = 1; n <= kQuickButtons; ++n) {
    const QuickButton& b = w.buttons[static_cast<std::size_t>(n - 1)];
    const KeptPicture& a = b.pictures[0];
    if (b.state >= 0 && mx >= b.x && mx < b.x + a.width && my >= b.y && my < b.y + a.height) {
      w.hovered_button = n;
      break;
    }
  }
  // Checked after the search, so an unavailable button still covers one that lies under it. The
  // hovered state set below replaces the lit look of skip or auto.
  if (w.hovered_button != 0 && !button_available(e, w.hovered_button)) w.hovered_button = 0;
  if (w.hovered_button != 0) w.buttons[static_cast<std::size_t>(w.hovered_button - 1)].state = 1;
}

// Uses the button found by the last update_buttons rather than testing the mouse again. The button
// shows as pressed only if it has a C picture.
int click_button(Engine& e) {
  const EngineState& s = e.state;
  MessageWindow& w = e.window;
  if ((s.scene_mode != kSceneStory && s.scene_mode != kSceneChoice) || s.blocking_visual == kBlockingUncuttable || !window_shown(e))
    return 0;
  int n = w.hovered_button;
  if (n < 1 || n > kQuickButtons) return 0;
  QuickButton& b = w.buttons[static_cast<std::size_t>(n - 1)];
  if (b.pictures[2].image != kit::kNoHandle) b.state = 2;
  return n;
}

// Skip and auto exclude each other, so auto is switched off first. With setting 0 only read text
// can be skipped. With 1, read text switches both flags together, while unread text switches only
// unread_skip. Other settings switch skip_mode whether the text was read or not.
void toggle_skip(Engine& e) {
  EngineState& s = e.state;
  s.auto_mode = 0;
  switch (setting(e.vars, kSettingSkip)) {
    case 0:
      s.skip_mode = text_read(e) ? !s.skip_mode : 0;
      s.unread_skip = 0;
      break;
    case 1:
      if (text_read(e)) {
        int old = s.skip_mode;
        s.skip_mode = !old;
        s.unread_skip = !old;
      } else {
        s.unread_skip = !s.unread_skip;
        s.skip_mode = 0;
      }
      break;
    default:
      s.skip_mode = !s.skip_mode;
      s.unread_skip = 0;
      break;
  }
}

// When switched on, auto_mode holds a value from 1 to 16 derived from the speed setting: 255 gives
// 1, 128 gives 127 / 16 + 1 = 8, and 0 gives 16. The added 1 matters because 0 means off.
void toggle_auto(Engine& e) {
  EngineState& s = e.state;
  s.skip_mode = 0;
  if (s.auto_mode != 0) {
    s.auto_mode = 0;
    s.auto_countdown = 0;
    if (e.typing.state == kTyping) e.typing.state = kTypingFinish;
    return;
  }
  s.auto_mode = (255 - setting(e.vars, kSettingAutoSpeed)) / 16 + 1;
  if (s.text_wait != kWaitNone) auto_wait(e, 10);
}

// Refused while a fade runs or when the text is not waiting. The style is set after the fade
// starts and makes it run at 20 a frame.
void hide_window_by_player(Engine& e) {
  MessageWindow& w = e.window;
  if (w.fade_in != 0 || w.fade_out != 0 || e.state.text_wait == kWaitNone) return;
  if (window_shown(e)) start_window_fade_out(e);
  finish_typing(e);
  w.fade_style = kFadeHide;
  e.state.overlay = kOverlayWindowHidden;
}

void show_panic(Engine& e) {
  finish_typing(e);
  int drawable = load_panic_picture(e);
  if (drawable == kit::kNoHandle) return;  // without the picture the button does nothing
  // The old picture is deleted only once the new one has loaded, so a failed load changes neither
  // the drawable nor the overlay.
  kit::delete_drawable(e.kit, e.window.panic_drawable);
  e.window.panic_drawable = drawable;
  e.state.overlay = kOverlayPanic;
  // Runs after the overlay is set, so the volumes are applied with the panic state already in
  // place.
  apply_sound_volumes(e);
}


// The old handles are overwritten without being deleted, since their drawables no longer exist.
// The face keeps no image of its own here, so its handles are only cleared, and reapply_face makes
// them again from the name.
void rebuild_window_drawables(Engine& e) {
  MessageWindow& w = e.window;
  auto remake = [&](KeptPicture& p) { p.drawable = kit::make_drawable(e.kit, p.image); };
  for (KeptPicture* p : {&w.frame, &w.text_layer, &w.plate, &w.name_text, &w.wait_icon, &w.parts, &w.select_frame,
                         &w.select_hover})
    remake(*p);
  for (KeptPicture& p : w.backlog_pictures) remake(p);
  for (QuickButton& b : w.buttons)
    for (KeptPicture& p : b.pictures) remake(p);
  w.face.drawable = w.face.part_drawable = kit::kNoHandle;
  // No image of the panic picture is kept, so it is read from its file again, and only while it is
  // on show.
  w.panic_drawable = e.state.overlay == kOverlayPanic ? load_panic_picture(e) : kit::kNoHandle;
  // The text layer's drawable was just made from the current image, so pending changes are already
  // in it.
  e.typing.layer_dirty = false;
}

// Works on the memory images, without screen offset, shake or fade opacity, and leaves out the
// quick buttons and wait icon. The face is outside the shown test, so it is blended even when the
// window is hidden.
void blend_window_into(Engine& e, Canvas& canvas) {
  const MessageWindow& w = e.window;
  kit::ImageTable& images = e.kit.images;
  const int x0 = window_x(e), y0 = window_y(e);
  if (window_shown(e)) {
    blend_image(images, canvas, x0, y0, w.frame.image);
    blend_image(images, canvas, x0 + w.layout.text_x, y0 + w.layout.text_y, w.text_layer.image);
    if (e.typing.name_plate != 0) {
      const NamePlate& p = e.config.name_plate;
      if (e.config.name_only) {
        blend_image(images, canvas, x0 + p.text_x, y0 + p.text_y, w.name_text.image);
      } else {
        blend_image(images, canvas, x0 + p.x, y0 + p.y, w.plate.image);
        blend_image(images, canvas, x0 + p.x + p.text_x, y0 + p.y + p.text_y, w.name_text.image);
      }
    }
  }
  if (w.face.shown != 0 && !w.face.picture.empty()) blend_image(images, canvas, w.face.x, w.face.y, load_graphic(e, w.face.picture));
}

}  // namespace quor
