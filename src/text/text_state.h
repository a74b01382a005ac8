#pragma once
// Records of the text module: the glyph atlas, the message typing, the
// message window with its quick buttons and face, the choices and click maps,
// the backlog lists that finished pages go to, and the services of later
// modules (sound, saves, screens) that the quick buttons call. Data only: the
// operations are in glyphs.h, typing.h, window.h and choices.h.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kit/image.h"
#include "resources/config.h"

namespace quor {

struct Engine;

// ---------------------------------------------------------------------------
// Glyph atlas. Every slot holds two planes of cell * cell bytes: intensity
// (the glyph) and alpha (the glyph spread out into a soft outline). Slots are
// rendered the first time a character is drawn; the pixels are the same as if
// the whole atlas had been rendered at start-up.

constexpr int kAtlasSlots = 9264;
constexpr int kRubyCell = 18;        // ruby glyphs have their own small cells
constexpr int kRubyFontHeight = 9;   // pixel em of ruby text

enum class SlotState : std::uint8_t { Unrendered, Blank, Rendered };

// A glyph of the Western text mode: keyed by code point, in a box of its own
// (the glyph with a margin for its outline) rather than a square cell.
struct WesternGlyph {
  int left = 0, top = 0;      // the box's top-left corner from the pen on the baseline (top: pixels above)
  int width = 0, height = 0;  // of the box; 0 when nothing is drawn (a space, a missing glyph)
  int advance = 0;            // pixels the pen moves
  int font = -1;              // the face it came from: the text face, or a fallback face that has it
  std::vector<std::uint8_t> planes;  // intensity, then alpha, width * height bytes each
};

struct GlyphAtlas {
  // The text font chosen at start-up (from the registry, the configuration
  // and the settings); the atlas is built from it.
  std::string face_name;  // Shift_JIS family name; in the Western mode a fontconfig family (UTF-8)
  int text_size = 0;      // points
  int cell_size = 0;      // text size + 16 (+1 for one face)
  // The usable fonts found at start-up (Shift_JIS names; in the Western
  // mode Latin faces, UTF-8), which the settings screen's font list offers.
  std::vector<std::string> usable_fonts;

  int cell = 0;       // side of a slot in pixels: text size + 16
  int font = -1;      // kit font handle of the text face; -1: every glyph is blank
  int ruby_font = -1;
  int ascent = 0;     // of the text face, pixels
  int ruby_ascent = 0;
  std::vector<SlotState> states;                 // kAtlasSlots entries once built
  std::vector<std::vector<std::uint8_t>> planes;  // per slot: intensity then alpha, when rendered
  std::unordered_map<int, std::vector<std::uint8_t>> ruby;  // code -> 18 x 18 intensity and alpha
  // The Western text mode's glyphs, by code point, of the text face and of the ruby face.
  std::unordered_map<std::uint32_t, WesternGlyph> western, western_ruby;
  std::size_t bytes = 0;  // pixel bytes held by rendered slots and ruby cells
};

// ---------------------------------------------------------------------------
// Message typing.

enum TypingState : int { kTypingIdle = 0, kTyping = 1, kTypingFinish = 2 };

// One display line of the page as it was laid out (for the state dump).
struct LaidOutLine {
  int line = 0;
  int column = 0;    // half-width cell where its first character stands
  std::string text;  // Shift_JIS
};

struct Typing {
  std::string pending;                  // handed over by the interpreter, not yet started
  std::vector<std::string> page_lines;  // messages of the current page, oldest first
  int read_position = 1;                // 1-based byte index into the newest page line
  int state = kTypingIdle;
  // Characters a frame: 1-4, or 0 for whole messages at once (from the
  // text speed settings at the game-state initialisation).
  int speed_step = 0;
  int column = 0;     // half-width cells (pixels in the Western text mode)
  int line = 0;
  int left_offset = 0;  // px added to every x; the face width while a face shows
  // The Western text mode keeps `column` in pixels, and the character before
  // the pen on its line for the kerning (0 at the start of a line).
  std::uint32_t previous = 0;
  int char_delay = 0, delay_countdown = 0;  // frames, from the in-text command S
  bool layer_dirty = false;
  std::string speaker;  // Shift_JIS
  int name_plate = 0;   // 0 none, 1 shown for this message, 2 shown but the page ended
  std::string backlog_speaker;  // the page's voice is the sound module's page_voice
  // Metrics in use: set by the window layout; a face shortens the lines.
  int cell_width = 0, line_height = 0, chars_per_line = 0, lines_per_page = 0;
  std::vector<LaidOutLine> laid_out;
};

// ---------------------------------------------------------------------------
// Message window.

constexpr int kQuickButtons = 16;

// A picture the window keeps for the whole run: the memory image and the
// drawable made from it.
struct KeptPicture {
  int image = kit::kNoHandle;
  int drawable = kit::kNoHandle;
  int width = 0, height = 0;
};

struct QuickButton {
  int state = -1;  // -1 missing, 0 normal, 1 hover, 2 on
  std::array<KeptPicture, 3> pictures;  // A normal, B hover, C on
  int x = 0, y = 0;  // position from the configuration
};

struct FacePicture {
  std::string name;  // normalised set name, empty = none
  int shown = 0;     // 0 hidden, 1 face, 2 face with part
  int drawable = kit::kNoHandle;
  int part_drawable = kit::kNoHandle;
  std::string picture, part_picture;  // graphic names of the face and its part
  int x = 0, y = 0, width = 0, height = 0;
  int part_x = 0, part_y = 0;
};

enum FadeStyle : int { kFadeOpen = 0, kFadeHide = 2 };

struct MessageWindow {
  WindowLayout layout;  // the layout in use
  KeptPicture frame, text_layer, plate, name_text, wait_icon, parts;
  std::array<KeptPicture, 8> backlog_pictures;
  KeptPicture select_frame, select_hover;
  int icon_frame_width = 0, icon_frame_height = 0, icon_timer = 0, icon_frame = 0;
  int fade_in = 0, fade_out = 0;  // 0 idle, else steps taken + 1
  int fade_style = kFadeOpen;
  std::array<QuickButton, kQuickButtons> buttons;
  int hovered_button = 0;  // 1-16, 0 none
  FacePicture face;
  int panic_drawable = kit::kNoHandle;
};

// ---------------------------------------------------------------------------
// Choices (SELECT) and click maps (CLICKMAP).

constexpr int kMaxChoiceItems = 20;

struct ChoiceItem {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // logical screen, x2 and y2 exclusive
  KeptPicture normal, highlight;       // option text pictures (SELECT)
  int source_x = 0, source_y = 0;      // area pixels in the hover picture (click map)
  int glow = 0;                        // frames of fading highlight left (click map)
  int option = 0;                      // index into the offered options
};

struct Choices {
  int count = 0;
  int hovered = 0;  // 1-based item, 0 none
  std::array<ChoiceItem, kMaxChoiceItems> items;
  int frame_drawable = kit::kNoHandle, hover_drawable = kit::kNoHandle;  // "sys_sel", "sys_sel2"
  int frame_width = 0, frame_height = 0;
  KeptPicture map_base, map_hover, map_extra;
  int glow_step = 1;
};

// The backlog history: one entry per finished page in each list.
struct BacklogLists {
  std::vector<std::string> texts;   // the page's messages joined with "\n"
  std::vector<std::string> scenes;  // background name, then "," and each sprite name
  std::vector<std::string> voices;  // speaker "," voice
};


}  // namespace quor
