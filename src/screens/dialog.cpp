/*
 * Runs the engine's modal panel: questions, messages, fading notices and the name entry.
 * open_dialog loads the pictures, renders the text into an image of its own, places the buttons
 * and sets state.dialog_kind, which marks a dialog as open. While it is open, hover_dialog records
 * the button under the mouse in `hovered`, press_dialog acts on that record, and draw_dialog
 * paints the panel and advances notices and the name field. close_dialog releases it all and
 * resets the kind.
 */
#include "screens/dialog.h"

#include <algorithm>
#include <optional>

#include "core/engine.h"
#include "graphics/cache.h"
#include "kit/sjis.h"
#include "kit/utf8.h"
#include "text/glyphs.h"
#include "text/kept_picture.h"
#include "text/typing.h"
#include "text/western_text.h"

namespace quor {
namespace {

// open_dialog loads name i into picture slot i, so this order must match the kDialog picture
// indices.
constexpr const char* kPictureNames[kDialogPictures] = {
    "sys_panel", "sys_panel_y1", "sys_panel_y2", "sys_panel_n1", "sys_panel_n2", "sys_panel_o1", "sys_panel_o2",
};
constexpr int kLineSpacing = 32;
constexpr int kButtonLift = 16;  // buttons sit this far above the panel's bottom edge

struct Question {
  int kind;
  const char* text;  // UTF-8
};
constexpr Question kQuestions[] = {
    {kDialogNameEntry, "名前を変更しますか？"},
    {kDialogQuit, "ゲームを終了しますか？"},
    {kDialogBackToTitle, "タイトルへ戻りますか？"},
    {kDialogNotice, "セーブしました"},
    {kDialogEndRecollection, "回想を終了しますか？"},
};

KeptPicture& picture(Dialog& d, int which) { return d.pictures[static_cast<std::size_t>(which)]; }

// Each "\n"-separated line centred by its byte length at the cell width of
// the message window's first layout (by its measured width in the Western
// text mode).
void draw_lines(Engine& e, Dialog& d) {
  // The text image has the panel's size, so it can be drawn at the panel's own position; the panel
  // must be loaded first.
  const int width = picture(d, kDialogPanel).width, height = picture(d, kDialogPanel).height;
  int image = kit::create_image(e.kit.images, width, height, true);
  kit::Image* lines = kit::find_image(e.kit.images, image);
  if (lines == nullptr) return;
  kit::fill_image(*lines, 0);
  const int cell = e.config.layout_a.cell_width;
  const std::vector<std::string_view> split = dialog_lines(d.text);
  const int n = static_cast<int>(split.size());
  for (int i = 0; i < n; ++i) {
    const std::string_view line = split[static_cast<std::size_t>(i)];
    const int length = static_cast<int>(line.size());
    // In Shift_JIS a double-byte character fills one cell and a single byte half of one: 22 bytes
    // at a cell width of 24 give 264 pixels.
    const int line_width = western_text(e) ? western_text_width(e, line) : length * cell / 2;
    const int x = (width - line_width) / 2;
    // The block of lines stays centred on the position a single line would have: one line sits at
    // height / 4, two at 16 above and 16 below it, three at -32, 0 and +32.
    const int y = height / 4 + kLineSpacing * i - 16 * n + 16;
    draw_text(e, split[static_cast<std::size_t>(i)], x, y, *lines, cell);
  }
  keep_image(e, d.text_lines, image);
}

// Needs the panel and Yes pictures loaded. The Yes picture's size serves for both buttons, in
// placing and in hit testing. With zero offsets, an 800 wide screen, a 400 wide panel and 100 wide
// buttons, the panel starts at x 200, Yes at 250 and No at 450.
void place_buttons(Engine& e, Dialog& d) {
  const EngineState& s = e.state;
  const auto& offset = e.config.dialog_offsets;  // yes x, yes y, no x, no y
  const int width = picture(d, kDialogPanel).width, height = picture(d, kDialogPanel).height;
  d.button_width = picture(d, kDialogYes).width;
  d.button_height = picture(d, kDialogYes).height;
  d.x = (s.screen_width - width) / 2;
  d.y = (s.screen_height - height) / 2;
  d.yes_x = d.x + width / 4 + offset[0] - d.button_width / 2;
  d.no_x = d.x + 3 * width / 4 + offset[2] - d.button_width / 2;
  d.yes_y = d.y + height - d.button_height + offset[1] - kButtonLift;
  d.no_y = d.y + height - d.button_height + offset[3] - kButtonLift;
}

// The old field is deleted first, so a refused name can restart the entry without leaving a field
// behind.
void start_name_input(Engine& e) {
  Dialog& d = e.dialog;
  kit::delete_input_field(e.kit, d.input_field);
  d.input_field = kit::make_input_field(e.kit, kNameEntryBytes, western_text(e));
  kit::activate_input_field(e.kit, d.input_field);
}

// One single-byte character is enough to fail; empty text passes.
bool all_double_byte(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); i += 2)
    if (kit::sjis_char_length(text, i) != 2) return false;
  return true;
}

// The changed flag is kept both in the state and in a system variable, and both are set here
// together. Entering the default name again clears them.
void set_first_name(Engine& e, const std::string& name) {
  EngineState& s = e.state;
  s.name_table[0] = name;
  s.names_changed = name != s.default_names[0] ? 1 : 0;
  system_variable(e.vars, kNamesChangedVariable) = s.names_changed;
}

// The right and bottom edges are outside: left 10 with width 5 covers 10 to 14.
bool inside(int x, int y, int left, int top, int width, int height) {
  return x >= left && x < left + width && y >= top && y < top + height;
}

// Dialog positions leave out the screen offset, which is added only when drawing; hover_dialog
// compares the mouse with the positions as stored.
void draw_picture(Engine& e, const KeptPicture& p, int x, int y) {
  kit::draw_image(e.kit, e.state.screen_offset_x + x, e.state.screen_offset_y + y, p.drawable, true);
}

// Leaves the blend at `opacity`; draw_dialog puts it back to 255.
void draw_panel_and_lines(Engine& e, int opacity) {
  Dialog& d = e.dialog;
  kit::set_blend(e.kit, kit::Blend::Alpha, opacity);
  draw_picture(e, picture(d, kDialogPanel), d.x, d.y);
  draw_picture(e, d.text_lines, d.x, d.y);
}

// The name entry follows its field: typing, confirmed, cancelled or gone.
void run_name_entry(Engine& e) {
  Dialog& d = e.dialog;
  const EngineState& s = e.state;
  switch (kit::input_field_state(e.kit, d.input_field)) {
    case -1: start_name_input(e); break;
    case 1: accept_name(e, kit::input_field_text(e.kit, d.input_field)); break;
    case 2:
      // Cancelling keeps the present name, or takes the default when there is none. Going through
      // set_first_name also brings the changed flag up to date.
      set_first_name(e, s.name_table[0].empty() ? s.default_names[0] : s.name_table[0]);
      close_dialog(e);
      break;
    default: {
      const int height = picture(d, kDialogPanel).height;
      kit::draw_input_field(e.kit, d.input_field, s.screen_offset_x + d.x + 80,
                            s.screen_offset_y + d.y + 3 * height / 4 - 20);
      kit::draw_input_cursor(e.kit, s.screen_offset_x + d.x + 30, s.screen_offset_y + d.y + height - 30);
      break;
    }
  }
}

void draw_buttons(Engine& e) {
  Dialog& d = e.dialog;
  const int kind = e.state.dialog_kind;
  // The single OK button takes the No button's place, and so answers to `hovered` 2, here and in
  // press_dialog.
  if (kind == kDialogMessage || kind == kDialogNameEntry) {
    draw_picture(e, picture(d, d.hovered == 2 ? kDialogOkHovered : kDialogOk), d.no_x, d.no_y);
    return;
  }
  draw_picture(e, picture(d, d.hovered == 1 ? kDialogYesHovered : kDialogYes), d.yes_x, d.yes_y);
  draw_picture(e, picture(d, d.hovered == 2 ? kDialogNoHovered : kDialogNo), d.no_x, d.no_y);
}

}  // namespace

// The views point into `text`, which must outlive them. There is at least one line: "" gives one
// empty line, and "a\n" gives "a" and an empty one.
std::vector<std::string_view> dialog_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t at; (at = text.find('\n')) != std::string_view::npos; text.remove_prefix(at + 1))
    lines.push_back(text.substr(0, at));
  lines.push_back(text);
  return lines;
}

// Rises by 32 a frame to 224 at frame 7, holds 255 from 8 to 24, then falls by 32 a frame (223 at
// 25). The 0 from kNoticeFrames on tells draw_dialog to close the notice.
int notice_opacity(int counter) {
  if (counter <= 7) return 32 * counter;
  if (counter <= 23) return 255;
  if (counter < kNoticeFrames) return 1023 - 32 * counter;
  return 0;
}

void open_dialog(Engine& e, std::string_view text, int kind) {
  finish_typing(e);
  e.state.skip_mode = 0;
  // Closing comes before the new state is filled in, because it frees the pictures and resets the
  // kind and the input field.
  close_dialog(e);
  Dialog& d = e.dialog;
  // The dialogs' texts are the engine's own, in Shift_JIS; a Western game draws UTF-8.
  d.text = western_text(e) ? kit::sjis_to_utf8(text) : std::string(text);
  for (int i = 0; i < kDialogPictures; ++i) load_picture_into(e, picture(d, i), kPictureNames[i]);
  draw_lines(e, d);
  place_buttons(e, d);
  e.state.dialog_kind = kind;
  d.hovered = 0;
  d.notice_counter = 0;
  if (kind == kDialogNameEntry) start_name_input(e);
}

// A kind without an entry in kQuestions opens nothing. The texts are converted because open_dialog
// expects Shift_JIS.
void ask(Engine& e, int kind) {
  for (const Question& q : kQuestions)
    if (q.kind == kind) return open_dialog(e, kit::sjis(q.text), kind);
}

void close_dialog(Engine& e) {
  Dialog& d = e.dialog;
  for (KeptPicture& p : d.pictures) free_picture(e, p);
  free_picture(e, d.text_lines);
  kit::delete_input_field(e.kit, d.input_field);
  d.input_field = kit::kNoHandle;
  d.hovered = 0;
  e.state.dialog_kind = kDialogNone;
}

void hover_dialog(Engine& e) {
  Dialog& d = e.dialog;
  const int x = e.state.mouse_x, y = e.state.mouse_y;
  if (inside(x, y, d.yes_x, d.yes_y, d.button_width, d.button_height))
    d.hovered = 1;
  else if (inside(x, y, d.no_x, d.no_y, d.button_width, d.button_height))
    d.hovered = 2;
  else
    d.hovered = 0;
}

// Returns the kind of a question answered with Yes, and 0 for everything else. `hovered` must be
// current, so hover_dialog has to run first.
int press_dialog(Engine& e, int buttons) {
  Dialog& d = e.dialog;
  // Kept in a local because close_dialog resets the state's kind before it is returned.
  const int kind = e.state.dialog_kind;
  if (buttons & kit::kMouseRight) {
    close_dialog(e);
    return 0;
  }
  if (d.hovered == 2) {
    if (kind == kDialogNameEntry)
      accept_name(e, kit::input_field_text(e.kit, d.input_field));
    else
      close_dialog(e);
    return 0;
  }
  // The name entry shows no Yes button, but its rectangle is still hit tested, so a press there is
  // ignored.
  if (d.hovered != 1 || kind == kDialogNameEntry) return 0;
  close_dialog(e);
  const bool asks = kind != kDialogNotice && kind != kDialogMessage && kind != kDialogNone;
  return asks ? kind : 0;
}

namespace {

// A Western game's name: the field's UTF-8 text, every character
// printable, cut to the field's byte limit on a character boundary.
std::optional<std::string> western_name(std::string_view utf8) {
  const bool printable = std::none_of(utf8.begin(), utf8.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
  if (!printable) return std::nullopt;
  return std::string(kit::utf8_prefix(utf8, kNameEntryBytes));
}

}  // namespace

// Empty text stands for the default name. A refused name keeps the dialog open with a fresh field
// and returns false; an accepted one is stored before the dialog closes.
bool accept_name(Engine& e, std::string_view text) {
  if (western_text(e)) {
    const std::optional<std::string> name = text.empty() ? e.state.default_names[0] : western_name(text);
    if (!name || name->empty()) {
      start_name_input(e);
      return false;
    }
    set_first_name(e, *name);
    close_dialog(e);
    return true;
  }
  const std::string name = text.empty() ? e.state.default_names[0] : std::string(text);
  // Outside the Western mode a name must consist of double-byte characters only.
  if (!all_double_byte(name)) {
    start_name_input(e);
    return false;
  }
  set_first_name(e, name);
  close_dialog(e);
  return true;
}

void draw_dialog(Engine& e) {
  Dialog& d = e.dialog;
  const int kind = e.state.dialog_kind;
  if (kind == kDialogNone) return;
  if (kind == kDialogNotice) {
    // Counting before the lookup makes the first frame visible, at opacity 32.
    const int opacity = notice_opacity(++d.notice_counter);
    if (opacity == 0) return close_dialog(e);
    draw_panel_and_lines(e, opacity);
  } else {
    draw_panel_and_lines(e, 255);
    draw_buttons(e);
    // Comes last because it may close the dialog and free the pictures drawn above.
    if (kind == kDialogNameEntry) run_name_entry(e);
  }
  kit::set_blend(e.kit, kit::Blend::Alpha, 255);
}

// Makes the drawables anew from the kept images, so neither the files nor the text layout are
// needed again.
void rebuild_dialog_drawables(Engine& e) {
  Dialog& d = e.dialog;
  for (KeptPicture& p : d.pictures) p.drawable = kit::make_drawable(e.kit, p.image);
  d.text_lines.drawable = kit::make_drawable(e.kit, d.text_lines.image);
}

}  // namespace quor
