/*
 * Types the story's messages onto the window's text layer a few characters at a time.
 * hand_over_message leaves a text in `pending`; each call of type_message_frame starts it if it is
 * new, then counts down a wait or lets type_line go on from `read_position`. A character is
 * placed, drawn, noted and then stepped over, in that order, all through the one cursor in
 * e.typing. clear_page ends a page and files its lines in the backlog before emptying them. The
 * redraw functions start the layout again from the top, and Western text takes its own routines at
 * the same points.
 */
#include "text/typing.h"

#include <algorithm>
#include <array>

#include "core/engine.h"
#include "graphics/layers.h"
#include "kit/sjis.h"
#include "kit/utf8.h"
#include "resources/text_fields.h"
#include "sound/sound.h"
#include "text/glyphs.h"
#include "text/kept_picture.h"
#include "text/typing_internal.h"
#include "text/western_text.h"
#include "text/window.h"

namespace quor {
namespace {

constexpr int kRubyBand = 12;  // pixels above each line's text
constexpr int kRubyStep = 5;   // pixels per byte of ruby text

constexpr std::array<int, 36> kProhibited = {
    0x8141, 0x8142, 0x8145, 0x8148, 0x8149, 0x8158, 0x815B, 0x815C, 0x8160, 0x8163,
    0x8176, 0x8178, 0x817A, 0x817C, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8362,
    0x8383, 0x8385, 0x8387, 0x838E, 0x8395, 0x8396, 0x829F, 0x82A1, 0x82A3, 0x82A5,
    0x82A7, 0x82C1, 0x82E1, 0x82E3, 0x82E5, 0x82EC};
constexpr std::array<int, 4> kOpeningBrackets = {0x8175, 0x8177, 0x8169, 0x8179};

kit::Image* text_layer_image(Engine& e) { return kit::find_image(e.kit.images, e.window.text_layer.image); }

int indent_column(const Engine& e) { return e.config.hanging_indent ? 2 : 0; }

void new_line(Typing& t, int column) {
  t.column = column;
  ++t.line;
}

// Where the next character goes: the look-ahead, the wrap
// with its overhang, and the hanging indent. `next` is the following
// character's code, or -1 when `code` ends the text.
void place_character(Engine& e, int code, int next) {
  Typing& t = e.typing;
  const int line_cells = t.chars_per_line * 2;
  const bool prohibited = is_line_start_prohibited(code);
  // With 20 characters a line, `line_cells` is 40. A prohibited character that ends the text may
  // still stand at column 40 rather than wrap alone.
  const int overhang = next < 0 && prohibited ? 2 : 0;
  // At column 38, the last place, a character moves down early when the next one may not start a
  // line, so that the pair wraps together.
  if (next >= 0 && t.column == line_cells - 2 && !prohibited && is_line_start_prohibited(next)) new_line(t, 0);
  if (t.column >= line_cells + overhang) new_line(t, indent_column(e));
  // The wrap above already starts at the indent, so this serves column 0 at the page's start or
  // after the look-ahead: an opening bracket stays there, others move in by one character.
  if (e.config.hanging_indent && t.column == 0) t.column = is_opening_bracket(code) ? 0 : 2;
}


void draw_at_cursor(Engine& e, int code, std::uint32_t colour) {
  Typing& t = e.typing;
  if (kit::Image* layer = text_layer_image(e)) {
    draw_glyph(e, code, colour, t.column * t.cell_width / 2 + t.left_offset, *layer, t.line * t.line_height + kRubyBand);
  }
  t.layer_dirty = true;
}

int next_code(std::string_view text, std::size_t after) {
  if (after >= text.size()) return -1;
  int length = 1;
  return char_code_at(text, after, length);
}

void draw_ruby(Engine& e, std::string_view ruby) {
  Typing& t = e.typing;
  kit::Image* layer = text_layer_image(e);
  if (layer == nullptr) return;
  // Ruby starts at the cursor, so its command stands before the characters it belongs to, and it
  // is drawn in the band that kRubyBand leaves above them.
  int x = t.column * t.cell_width / 2 + t.left_offset;
  for (std::size_t i = 0; i < ruby.size();) {
    int length = 1;
    int code = char_code_at(ruby, i, length);
    draw_ruby_glyph(e, code, x + kRubyStep * static_cast<int>(i), *layer, t.line * t.line_height);
    i += static_cast<std::size_t>(length);
  }
  t.layer_dirty = true;
}

}  // namespace

void note_laid_out(Engine& e, std::string_view bytes) {
  Typing& t = e.typing;
  // Must run after place_character and before the column moves on, or a new entry would record the
  // wrong starting cell.
  if (t.laid_out.empty() || t.laid_out.back().line != t.line) t.laid_out.push_back({t.line, t.column, {}});
  t.laid_out.back().text.append(bytes);
}

// Runs the text between "[" and "]". True ends this frame's typing; false lets it go on with the
// next character, which is also the answer to an unknown keyword.
bool run_text_command(Engine& e, std::string_view command) {
  EngineState& s = e.state;
  if (!command.empty() && command[0] == '~') {
    draw_ruby(e, command.substr(1));
    return false;
  }
  if (command == "=") {
    s.text_wait = kWaitLineClick;
    return true;
  }
  std::size_t blank = command.find(' ');
  std::string_view keyword = command.substr(0, blank);
  std::string_view argument = blank == std::string_view::npos ? std::string_view{} : command.substr(blank + 1);
  const bool skipping = s.skip_mode != 0;
  if (keyword == "U") {
    if (argument.empty()) {
      if (is_voice_playing(e) || is_effect_playing(e)) s.text_wait = kWaitVoiceAndEffect;
      return s.text_wait == kWaitVoiceAndEffect;
    }
    if (argument == "CV") {
      if (is_voice_playing(e)) s.text_wait = kWaitVoice;
      return s.text_wait == kWaitVoice;
    }
    if (argument == "SE") {
      if (is_effect_playing(e)) s.text_wait = kWaitEffect;
      return s.text_wait == kWaitEffect;
    }
    return true;
  }
  if (keyword == "CV") {
    if (!skipping) play_voice(e, argument);
    return false;
  }
  if (keyword == "SE") {
    if (!skipping) play_effect(e, argument);
    return false;
  }
  if (keyword == "BG") {
    if (!skipping) set_background(e, argument, 4);
    return false;
  }
  if (keyword == "FACE") {
    set_face(e, argument, 4);
    return false;
  }
  if (keyword == "W") {
    if (skipping) return false;
    s.wait_timer = parse_integer(argument);
    return true;
  }
  if (keyword == "S") {
    // A negative delay reads as none: its countdown would never reach 0.
    e.typing.char_delay = std::max(0, parse_integer(argument));
    // Starting the countdown too makes the first pause full: "S 2" leaves two idle frames before
    // each one that types.
    e.typing.delay_countdown = e.typing.char_delay;
    return true;
  }
  return false;
}

std::size_t command_end(std::string_view line, std::size_t open, bool utf8) {
  // Steps by whole characters, because the second byte of a Shift_JIS character can equal "]".
  for (std::size_t j = open + 1; j < line.size();) {
    if (line[j] == ']') return j;
    j += static_cast<std::size_t>(kit::char_length(line, j, utf8));
  }
  return std::string_view::npos;
}

// `units` counts half-width cells in type_line, two a character, so a speed step of 1 or 2 shows
// one character a frame and 3 or 4 shows two. Auto mode is tested first and outranks skipping and
// finishing unless its speed is 255.
bool keep_typing(const Engine& e, int units) {
  const EngineState& s = e.state;
  if (s.auto_mode != 0 && setting(e.vars, kSettingAutoSpeed) != 255) return false;
  return s.skip_mode != 0 || e.typing.state == kTypingFinish || units < e.typing.speed_step;
}

namespace {

void start_pending_message(Engine& e) {
  Typing& t = e.typing;
  t.page_lines.push_back(std::move(t.pending));
  t.pending.clear();
  t.read_position = 1;
  t.state = kTyping;
  // A plate still at 2 belongs to the page that ended, and no new speaker has been set since;
  // set_speaker_name would have made it 1.
  if (t.name_plate == 2) {
    t.name_plate = 0;
    t.speaker.clear();
  }
  if (e.typing.speed_step == 0) {
    t.state = kTypingFinish;
    system_variable(e.vars, kWindowShownVariable) = 1;
  }
  if (!window_shown(e)) start_window_fade_in(e, kFadeOpen);
}

void type_line(Engine& e, const std::string& line) {
  Typing& t = e.typing;
  const std::uint32_t colour = message_colour(e);
  int units = 0;
  const auto size = static_cast<int>(line.size());
  while (t.read_position <= size) {
    const auto i = static_cast<std::size_t>(t.read_position - 1);
    int length = 1;
    const int code = char_code_at(line, i, length);
    if (length == 1) {
      bool stop = false;
      std::size_t close = code == '[' ? command_end(line, i) : std::string_view::npos;
      if (close == std::string_view::npos) {
        t.read_position += 1;  // a plain single-byte character, or "[" without its "]"
      } else {
        // Moved past the command before it runs, so a stopped frame resumes behind it. For "[S 2]"
        // at index 0, `close` is 4 and the 1-based position becomes 6.
        t.read_position = static_cast<int>(close) + 2;
        stop = run_text_command(e, std::string_view(line).substr(i + 1, close - i - 1));
      }
      if (t.read_position > size) t.state = kTypingIdle;
      if (stop) return;
      continue;
    }
    place_character(e, code, next_code(line, i + 2));
    draw_at_cursor(e, code, colour);
    note_laid_out(e, std::string_view(line).substr(i, 2));
    t.column += 2;
    units += 2;
    t.read_position += 2;
    if (t.read_position > size) {
      auto_wait(e, t.read_position);
      new_line(t, indent_column(e));
      t.state = kTypingIdle;
      return;
    }
    if (!keep_typing(e, units)) return;
  }
}

// One message as type_line places it, with no command but ruby run.
void lay_out_typed_line(Engine& e, std::string_view line, std::uint32_t colour) {
  // Has to step through the line as type_line does, including the line break after a final
  // double-byte character; otherwise the next message would be typed in another place than before.
  Typing& t = e.typing;
  for (std::size_t i = 0; i < line.size();) {
    int length = 1;
    const int code = char_code_at(line, i, length);
    if (length == 1) {
      const std::size_t close = code == '[' ? command_end(line, i) : std::string_view::npos;
      if (close == std::string_view::npos) {
        i += 1;
        continue;
      }
      const std::string_view command = line.substr(i + 1, close - i - 1);
      if (!command.empty() && command[0] == '~') draw_ruby(e, command.substr(1));
      i = close + 1;
      continue;
    }
    place_character(e, code, next_code(line, i + 2));
    draw_at_cursor(e, code, colour);
    note_laid_out(e, line.substr(i, 2));
    t.column += 2;
    i += 2;
    if (i >= line.size()) new_line(t, indent_column(e));
  }
}

}  // namespace

bool is_line_start_prohibited(int code) {
  return std::find(kProhibited.begin(), kProhibited.end(), code) != kProhibited.end();
}

bool is_opening_bracket(int code) {
  return std::find(kOpeningBrackets.begin(), kOpeningBrackets.end(), code) != kOpeningBrackets.end();
}

std::uint32_t message_colour(const Engine& e) {
  return e.state.already_read != 0 && setting(e.vars, kSettingReadColour) == 0 ? kTextRead : kTextWhite;
}

void hand_over_message(Engine& e, std::string_view text) {
  e.typing.pending = substitute_names(e, text);
  prepare_glyphs(e, e.typing.pending);
}

void type_message_frame(Engine& e) {
  EngineState& s = e.state;
  Typing& t = e.typing;
  if (s.overlay != kOverlayNone) return;
  if (!t.pending.empty()) start_pending_message(e);
  if (t.state == kTypingIdle) return;
  if (s.text_wait != kWaitNone) return;  // an in-text wait holds the rest of the message
  if (s.auto_mode != 0) {
    if (s.auto_countdown != 0) {
      --s.auto_countdown;
      return;
    }
    // Reloaded before typing, so that auto_wait can replace it at the message's end. At auto mode
    // 8 two idle frames pass between those that type.
    s.auto_countdown = s.auto_mode / 4;
  }
  if (t.char_delay != 0) {
    if (t.delay_countdown != 0) {
      --t.delay_countdown;
      return;
    }
    t.delay_countdown = t.char_delay;
  }
  if (t.page_lines.empty()) {
    // clear_page can empty the page in the middle of a message without changing the state.
    t.state = kTypingIdle;
    return;
  }
  // A copy: an in-text command may change what the page holds.
  const std::string line = t.page_lines.back();
  if (western_text(e)) western_type_line(e, line);
  else type_line(e, line);
}

// The waits still apply to this call; if one holds, the state stays kTypingFinish and a later
// frame goes on with the rest.
void finish_typing(Engine& e) {
  if (e.typing.state != kTyping) return;
  e.typing.state = kTypingFinish;
  type_message_frame(e);
}

bool typing_busy(const Engine& e) { return e.typing.state != kTypingIdle || !e.typing.pending.empty(); }

void apply_text_speed(Engine& e) {
  constexpr int kSliderStep = 52;     // slider units per speed step
  constexpr int kInstantFrom = 208;   // four steps up: whole messages at once
  if (e.config.settings_region_state[2] != 0) {
    e.typing.speed_step = setting(e.vars, kSettingInstantText) == 0 ? 2 : 0;
    return;
  }
  const int slider = std::clamp(setting(e.vars, kSettingTextSpeed), 0, 255);  // saved settings are outside data
  // 0 to 51 gives 1, 52 to 103 gives 2, up to 4 at 207; from 208 it is 0.
  e.typing.speed_step = slider >= kInstantFrom ? 0 : slider / kSliderStep + 1;
}

void auto_wait(Engine& e, int length) {
  EngineState& s = e.state;
  // 60 bytes at auto mode 8 wait (4 + 5) * 9 = 81 frames; the 5 keeps a pause after the shortest
  // message.
  if (s.auto_mode != 0) s.auto_countdown = (length / 15 + 5) * (s.auto_mode + 1);
}

void clear_page(Engine& e) {
  Typing& t = e.typing;
  if (kit::Image* layer = text_layer_image(e)) kit::fill_image(*layer, 0);
  t.column = 0;
  t.line = 0;
  t.previous = 0;
  t.layer_dirty = true;
  t.char_delay = 0;
  t.delay_countdown = 0;
  t.laid_out.clear();

  if (system_variable(e.vars, kPlayStateVariable) != 0) {
    BacklogLists& b = e.backlog_lists;
    std::string text;
    for (std::size_t i = 0; i < t.page_lines.size(); ++i) text += (i ? "\n" : "") + t.page_lines[i];
    std::string scene = e.layers.background_name;
    for (int i = 0; i < std::clamp(e.layers.slot_count, 0, kSpriteSlots); ++i) scene += "," + e.layers.slots[i].name;
    // The three lists gain one entry each, for an empty page too, so that an index names the same
    // page in all of them.
    b.texts.push_back(std::move(text));
    b.scenes.push_back(std::move(scene));
    b.voices.push_back(t.backlog_speaker + "," + e.sound.page_voice);
  }
  t.page_lines.clear();
  t.backlog_speaker.clear();
  e.sound.page_voice.clear();
  BacklogLists& b = e.backlog_lists;
  if (b.texts.size() > kBacklogLimit) {
    auto drop = [](std::vector<std::string>& list) {
      // The oldest pages go, the same number from each list; the minimum guards a list shorter
      // than the rest.
      list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(std::min(kBacklogDrop, list.size())));
    };
    drop(b.texts);
    drop(b.scenes);
    drop(b.voices);
  }
  if (t.name_plate == 1) {
    if (e.config.name_only) {
      t.name_plate = 0;
      t.speaker.clear();
    } else {
      // The plate stays until the next message starts, which removes it unless a speaker was set
      // first.
      t.name_plate = 2;
    }
  }
  // A face hidden by an empty FACE keeps its offset until the page ends; the
  // full width comes back here in both cases.
  if (e.window.face.shown != 0 || t.left_offset != 0) hide_face(e);
}

// An empty text layer with the cursor at the page's start.
static Typing& restart_page_layout(Engine& e) {
  Typing& t = e.typing;
  if (kit::Image* layer = text_layer_image(e)) kit::fill_image(*layer, 0);
  t.column = 0;
  t.line = 0;
  t.previous = 0;
  t.laid_out.clear();
  t.layer_dirty = true;
  return t;
}

void redraw_page(Engine& e, std::uint32_t colour, std::span<const std::string> lines) {
  Typing& t = restart_page_layout(e);
  if (western_text(e)) return western_redraw_lines(e, colour, lines);
  // Draws single-byte characters too, half a cell wide, and shows commands as plain text instead
  // of running them. No line break is added between entries of `lines`.
  for (const std::string& line : lines) {
    for (std::size_t i = 0; i < line.size();) {
      int length = 1;
      int code = char_code_at(line, i, length);
      place_character(e, code, next_code(line, i + static_cast<std::size_t>(length)));
      // Control characters take their cell without showing anything.
      if (code >= 32) draw_at_cursor(e, code, colour);
      note_laid_out(e, std::string_view(line).substr(i, static_cast<std::size_t>(length)));
      t.column += length;
      i += static_cast<std::size_t>(length);
    }
  }
}

void redraw_typed_page(Engine& e, std::uint32_t colour, std::span<const std::string> lines) {
  restart_page_layout(e);
  for (const std::string& line : lines) {
    if (western_text(e)) western_lay_out_typed_line(e, line, colour);
    else lay_out_typed_line(e, line, colour);
  }
}

void change_text_font(Engine& e, std::string_view face, int text_size) {
  constexpr int kCellMargin = 16;  // the glyph cell around the face's em
  GlyphAtlas& a = e.atlas;
  a.face_name = std::string(face);
  a.text_size = text_size;
  a.cell_size = text_size + kCellMargin;
  build_glyph_atlas(e);
  // The pictures already drawn keep the old face; the page and the name in
  // the window are what the player looks at while choosing.
  Typing& t = e.typing;
  // During a message page_lines already holds its whole text, so a redraw would show the untyped
  // part and move the cursor.
  if (!typing_busy(e)) redraw_typed_page(e, message_colour(e), t.page_lines);
  if (t.name_plate != 0 && !t.speaker.empty()) {
    const int plate = t.name_plate;
    // The copy is needed because set_speaker_name takes a view and assigns to `speaker` itself;
    // the call also sets the plate to 1, so its former value is put back.
    set_speaker_name(e, std::string(t.speaker));
    t.name_plate = plate;
  }
}

void set_speaker_name(Engine& e, std::string_view name, std::int64_t colour) {
  Typing& t = e.typing;
  if (name.empty()) {
    t.name_plate = 0;
    return;
  }
  KeptPicture& plate_text = e.window.name_text;
  if (kit::Image* image = kit::find_image(e.kit.images, plate_text.image)) {
    kit::fill_image(*image, 0);
    auto rgb = colour < 0 ? kTextWhite : static_cast<std::uint32_t>(colour);
    draw_text_colour(e, name, 0, 0, rgb, *image, e.config.layout_a.cell_width);
  }
  t.name_plate = 1;
  t.speaker = std::string(name);
  // Kept apart from `speaker`, so the backlog entry still names the speaker after clear_speaker.
  if (system_variable(e.vars, kPlayStateVariable) != 0) t.backlog_speaker = t.speaker;
  remake_drawable(e, plate_text);
}

void clear_speaker(Engine& e) {
  e.typing.name_plate = 0;
  e.typing.speaker.clear();
}

}  // namespace quor
