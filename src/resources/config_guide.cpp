/*
 * Supplies the configuration description game authors start from, and turns a parsed GameConfig
 * into readable warnings. config_warnings hands one message vector through the checks in turn;
 * each appends its findings and leaves the configuration untouched, so one run reports problems
 * from different areas together. The screen check goes back to the raw bytes, because the parsed
 * width and height are already the outcome of the size rule, while the layout check first works
 * out the metrics the window would use. The typical text size and opacity are quoted in both the
 * description and the messages, so they have to change together.
 */
#include "resources/config_guide.h"

#include <array>

#include "kit/bytes.h"

namespace quor {
namespace {

// The description `quor-config init` writes. Every key of config_text.cpp is
// here (a test holds the two together); the values are the demo game's where
// it has them.
constexpr const char* kInitText = R"(# Game configuration of a quor game. `quor-config build config.toml` turns it
# into _CONFIG.QRX, the file the engine reads first from the game folder.
#
# Every field is here with its meaning, its unit and a typical value: a
# 1280 x 720 game whose text, message window, menus and sound work. A field
# left out is 0 (a text, empty). `quor-config build` warns of values that make
# a game unusable. Positions are pixels from the top-left corner of the game
# screen unless a comment says otherwise. Texts are UTF-8 here and Shift_JIS
# in the file, so every character needs a Shift_JIS form; the byte counts are
# Shift_JIS bytes (a full-width character takes two).

# ---- Names ----------------------------------------------------------------

# The maker, up to 63 bytes. The registry key when registry_key is empty.
maker = "Example Works"
# The game's title, up to 63 bytes: the window caption, and the registry
# section when registry_section is empty.
title = "はじめてのゲーム"
# Where the engine's registry file keeps this game's values (character names,
# font, second data folder): key "Software\<registry_key>" (31 bytes) and its
# section (31 bytes).
registry_key = "ExampleWorks"
registry_section = "FirstGame"
# The four character names the player can change ($0-$3 in scripts), 15 bytes
# each; "" for a name the game does not use.
default_names = ["遥", "湊", "", ""]
# Free text the engine does not read (127 bytes).
note = ""

# ---- Screen ---------------------------------------------------------------

# Screen size: 0 is 640 x 480, 1 is 800 x 600, 2 is 1024 x 768, 3 is
# 1280 x 720; 4 or more takes screen_width x screen_height instead.
screen_size_code = 3
# Pixels. Read only when screen_size_code is 4 or more; keep them equal to
# the size the code gives otherwise (build warns when they differ).
screen_width = 1280
screen_height = 720

# ---- Text -----------------------------------------------------------------

# The text face when the player chose none: 0 mincho (serif), 1 gothic
# (sans-serif).
default_face = 1
# 1: use the face "メイリオ" instead when it is installed (its text is one
# pixel larger).
prefer_meiryo = 0
# Pixels: the height of the message text. The settings screen makes it 2
# larger or 2 smaller. Typical 20 to 24 at 1280 x 720, 16 to 20 at 640 x 480.
base_text_size = 22
# 1: a line that wraps goes on one full-width character in.
hanging_indent = 1
# 1: no page wait after message lines: the story does not stop for a click
# after each line (quorc reads it with --config).
no_auto_wait = 0

# ---- Message window ---------------------------------------------------------

# Which layout the window uses: 0 layout_a, 1 layout_b.
window_layout = 0
# 1: characters per line and lines per page are worked out from the text
# layer's size (width / cell width - 1, (height - 10) / line height).
fit_text_to_layer = 0
# Twelve values, pixels except the two counts:
#   cell width (one full-width character to the next; at least
#     base_text_size), line height, characters per line, lines per page,
#   frame width, frame height (the size of the picture sys_tw),
#   window x, window y (the frame's top-left on the screen),
#   text layer width, text layer height, text x, text y (the text's
#     top-left inside the frame).
# Characters per line x cell width must fit the text layer's width, and the
# window must lie on the screen.
layout_a = [32, 40, 32, 4, 1160, 216, 60, 494, 1080, 170, 44, 18]
layout_b = [32, 40, 32, 4, 1160, 216, 60, 494, 1080, 170, 44, 18]

# The speaker's name plate, eight values in pixels: plate width, plate
# height, plate x, plate y (from the window's top-left; negative is above the
# frame), name area width, name area height, name x, name y (inside the
# plate). A name area of 0 x 0 shows no speaker names.
name_plate = [220, 44, 28, -38, 200, 40, 14, 2]
# 1: the name is drawn without a plate, at the name x and y from the
# window's top-left.
name_only = 0

# The click-wait icon (picture sys_clickw, its frames side by side): the
# number of frames (0: no icon), screen frames (16 ms each) per icon frame,
# and its x and y from the window's top-left.
wait_icon_frames = 8
wait_icon_step = 4
wait_icon_x = 1112
wait_icon_y = 146

# The message window frame's opacity, 0 (invisible) to 255 (opaque), until
# the player changes it. Typical 160 to 220.
window_opacity = 200

# Quick buttons 1-16, an [x, y] each from the window's top-left (from the
# screen's with absolute_buttons = 1). A button exists when its picture
# SYS_QBnnA (nn = 01-16; B hovered, C switched on) does. 1 skip, 2 hide the
# window, 3 backlog, 4 auto, 5 quick save, 6 quick load, 7 save, 8 load,
# 9 settings, 10 replay the voice, 11 the game's own action, 12-15 quit,
# 16 panic screen.
absolute_buttons = 0
quick_buttons = [[284, 186], [352, 186], [420, 186], [488, 186], [556, 186], [624, 186],
                 [692, 186], [760, 186], [828, 186], [896, 186], [0, 0], [964, 186],
                 [0, 0], [0, 0], [0, 0], [1072, 186]]

# Six values: the yes button's x and y and the no button's x and y, moved
# from the dialog panel's lower quarter points (pixels); the y of an
# option's text inside a menu frame (pixels from its top); not used.
dialog_offsets = [0, 0, 0, 0, 8, 0]

# ---- Sprites ----------------------------------------------------------------

# Where a sprite's body stands: 0 on the screen's bottom edge, 1 at the
# y offset its set gives (from the screen's top), 2 on sprite_baseline.
sprite_placement = 0
# Placement 2 only: the percentage of the body's height that stands above
# the baseline.
sprite_height_percent = 100
# Placement 2 only: the baseline's height, percent of the screen height from
# its top.
sprite_baseline = 100

# ---- Sound ------------------------------------------------------------------

# Volumes 0-255 on a first start and after "defaults" in the settings
# screen: master, music, voice, effect, looping effect. 0 is silent.
default_volumes = [255, 200, 255, 220, 200]
# Milliseconds: where loose music BGM01.OGG-BGM32.OGG (folder qx_ogm) loops
# back to; 0 loops from the start. Music in qx_bgm.qrx carries its own loop.
music_loop_ms = [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]
# Characters 0-15: a fragment of their voice file names (up to 4 bytes, e.g.
# "HA" for V_HA001), and the rectangle [x1, y1, x2, y2] of their voice switch
# on the settings screen. A character's voice can be switched off when both
# are given.
voice_names = ["HA", "MI", "", "", "", "", "", "", "", "", "", "", "", "", "", ""]
voice_regions = [[0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0],
                 [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0],
                 [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0]]

# ---- Settings screen ------------------------------------------------------------

# The controls of the settings screen (pictures sys_cfg1-sys_cfg4), each a
# rectangle [x1, y1, x2, y2] on the screen (x2, y2 outside it). A control
# exists when all four values are above 0: [0, 0, 0, 0] leaves it out. A
# typical switch is about [100, 120, 180, 150].
# Regions 0-31: 0-2 window, full screen, full screen 1280 x 1024; 3-4 the
# two-way text speed; 5-6 fast background changes; 7-8 the voice goes on
# over clicks; 9-10 small picture cache; 11-13 skip read text, skip read
# text (a toggle also unread), skip everything; 14-18 the right click's
# action; 19-22 music, voice, effect, looping effect off; 23-27 master,
# music, voice, effect, looping effect volume sliders; 28 voice test (plays
# CV_TEST); 29 window opacity slider; 30 font list; 31 a switch for the
# scripts (G68).
settings_regions_0_31 = [[0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0],
                         [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0],
                         [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0],
                         [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0],
                         [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0],
                         [0, 0, 0, 0], [0, 0, 0, 0]]
# Regions 64-70: 64 close keeping the changes, 65 close discarding them,
# 66 defaults, 67 back to the title, 68 quit, 69-70 close keeping the
# changes.
settings_regions_64_70 = [[0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0],
                          [0, 0, 0, 0]]
# Region 71, the auto speed slider, and region 72, the second voice folder's
# switch.
settings_region_71 = [0, 0, 0, 0]
settings_region_72 = [0, 0, 0, 0]
# Regions 73-81: 73-74 read text in the normal colour; 75-76 a choice for
# the scripts (G55); 77-78 backlog as a page or a list; 79-80 a choice for
# the scripts (G57); 81 text speed slider.
settings_regions_73_81 = [[0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0],
                          [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0]]
# The sliders' step buttons, pixels: minus x and y and plus x and y from a
# slider's x1, y1, then the button width and height (width 0: none).
slider_step_buttons = [0, 0, 0, 0, 0, 0]
# Four choices of the game's own (custom options 0-3): the variable each
# copies the player's choice (0-3) into, as an operand code (V n is n, F n is
# 40000 + n; 0 is V0), and the rectangles of its four buttons.
custom_option_variables = [0, 0, 0, 0]
custom_option_regions = [[0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0],
                         [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0],
                         [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0],
                         [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]]

# ---- Save and load screen (docs/save_screen.md) -------------------------------

# Fourteen values, pixels: slot width, slot height; the first slot's x, y;
# the second column's x step, the row step; the summary's x, y inside a
# slot; page tab width, height; the first tab's x, y; the tab step x, y.
save_layout = [560, 104, 60, 90, 600, 112, 140, 12, 100, 40, 60, 30, 110, 0]
# 1: a thumbnail inside each slot; 0: one large thumbnail on the screen.
save_layout_flag = 1
# Pixels: thumbnail width, height, then its x, y (inside the slot, or on the
# screen with save_layout_flag = 0).
save_layout_extra = [120, 80, 10, 12]
# The close and the delete button, [x1, y1, x2, y2] each.
save_rects = [1120, 650, 1240, 700, 990, 650, 1110, 700]
# The copy, move, previous page, next page, to-save-mode and to-load-mode
# buttons, four values each; a button whose x1 is 0 does not exist (the
# previous page's x1 decides for both page buttons).
save_rects_more = [730, 650, 850, 700, 860, 650, 980, 700, 0, 0, 0, 0, 0, 0, 0, 0,
                   40, 650, 160, 700, 170, 650, 290, 700]

# ---- Backlog screen ---------------------------------------------------------------

# Fourteen values, pixels: scroll bar x, y; its track's top and bottom from
# the bar's y; the thumb's x from the bar's x; the up and down buttons' y
# from the bar's y; both buttons' x from the bar's x; text area width,
# height, x, y; line height; the voice buttons' x.
backlog_layout = [1200, 60, 40, 560, 0, 0, 600, 0, 1040, 600, 100, 60, 40, 40]

# Not used by the engine; keep zeros.
reserved = [0, 0, 0, 0, 0, 0, 0, 0]
)";

// GameConfig has no member for the size code, so it comes from the file image. Offset 520 is also
// the place of screen_size_code in the field table of config_text.cpp, and the two must agree. The
// byte is unsigned, so check_screen needs no test for a negative code.
int screen_code(const GameConfig& c) { return c.raw[520]; }
// The width as stored, which can differ from screen_width: with code 3 and 800 stored here, the
// screen is still 1280 wide. It is signed, so the bytes FF FF give -1, not 65535.
int explicit_width(const GameConfig& c) { return kit::read_i16(c.raw, 512); }
int explicit_height(const GameConfig& c) { return kit::read_i16(c.raw, 514); }

// Prints the values as they are, so a message about an impossible size shows the very numbers,
// such as "-1 x 0".
std::string size_text(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// The code decides whether the stored width and height count at all. With a standard size they can
// only contradict it; with 4 or more they are the screen and must both be positive. At most one
// message comes out.
void check_screen(const GameConfig& c, std::vector<std::string>& out) {
  const int code = screen_code(c), width = explicit_width(c), height = explicit_height(c);
  if (code <= 3) {
    // Both at 0 means the fields were left out, which is no contradiction. Otherwise the pair must
    // equal the resolved size: code 3 with 1280 x 720 is silent, while 800 x 600 is reported, and
    // so is 1280 x 0, because one value is set and the pair differs.
    if ((width != 0 || height != 0) && (width != c.screen_width || height != c.screen_height))
      out.push_back("screen_width and screen_height (" + size_text(width, height) + ") are not used: screen_size_code " +
                    std::to_string(code) + " makes the screen " + size_text(c.screen_width, c.screen_height) +
                    " (4 or more takes the width and height)");
  } else if (width <= 0 || height <= 0) {
    out.push_back("screen_size_code " + std::to_string(code) + " takes screen_width and screen_height, and " +
                  size_text(width, height) + " is no screen");
  }
}

void check_text(const GameConfig& c, std::vector<std::string>& out) {
  if (c.title.empty()) out.push_back("title is empty: the window has no caption");
  // Size 0 has its own message because nothing is visible at all, and the else keeps it from also
  // being called too small. Sizes 1 to 7 take the second message; 8 is the smallest that passes.
  if (c.base_text_size == 0)
    out.push_back("base_text_size is 0: message text is invisible (typical 20 to 24 pixels)");
  else if (c.base_text_size < 8)
    out.push_back("base_text_size is " + std::to_string(c.base_text_size) +
                  ": message text is too small to read (typical 20 to 24 pixels)");
  if (c.default_face != 0 && c.default_face != 1)
    out.push_back("default_face " + std::to_string(c.default_face) + " is neither 0 (mincho) nor 1 (gothic)");
}

// The metrics the window will use: fit_text_to_layer works them out from the
// layer, as the window does.
WindowLayout effective_layout(const GameConfig& c) {
  // This is a copy, so the counts computed below never reach the configuration. Only choice 1
  // means layout B; every other value falls to layout A. check_layout picks its key name by the
  // same test, so the messages name the array that was judged.
  WindowLayout l = c.window_layout_choice == 1 ? c.layout_b : c.layout_a;
  // Both divisors must be positive before the divisions. If one is not, the configured counts
  // stay, and check_layout reports the cell or line size before it looks at them.
  if (c.fit_text_to_layer && l.cell_width > 0 && l.line_height > 0) {
    // Integer division drops the partial cell, then one whole cell more is given up. With the
    // description's layer of 1080 and cells of 32, 1080 / 32 is 33, less 1 is 32. A layer narrower
    // than two cells gives 0 or less, which check_layout reports as no text fitting.
    l.chars_per_line = l.layer_width / l.cell_width - 1;
    // Ten pixels are set aside before dividing: a height of 170 with lines of 40 gives 160 / 40 =
    // 4 lines, while a height of 49 leaves 39 and gives 0.
    l.lines_per_page = (l.layer_height - 10) / l.line_height;
  }
  return l;
}

// Judges only the layout the window would use; mistakes in the other array stay silent. The tests
// go from cell and line size to layer size, counts, overlap and position, and past the first one
// several can add a message for the same layout.
void check_layout(const GameConfig& c, std::vector<std::string>& out) {
  const WindowLayout l = effective_layout(c);
  const std::string key = c.window_layout_choice == 1 ? "layout_b" : "layout_a";
  // The counts and widths below rest on these two sizes. Returning leaves one message for the root
  // cause; without it, a cell width of 0 would also be reported as characters overlapping at the
  // base text size.
  if (l.cell_width <= 0 || l.line_height <= 0) {
    out.push_back(key + ": cell width " + std::to_string(l.cell_width) + " and line height " +
                  std::to_string(l.line_height) + " place no text (both must be above 0)");
    return;
  }
  // An empty layer does not end the check, because the window's position can still be judged. With
  // fit_text_to_layer, a layer width of 0 also makes the count 0 / 32 - 1 = -1, so the next test
  // adds its message.
  if (l.layer_width <= 0 || l.layer_height <= 0)
    out.push_back(key + ": the text layer is " + size_text(l.layer_width, l.layer_height) + ": message text is not shown");
  // The width test in the else compares a full line with the layer: 32 characters of 32 pixels
  // need 1024 and fit in 1080, but 34 need 1088 and are reported. It passes over a layer without
  // width, which has its message already. Counts computed by fit_text_to_layer cannot trigger it,
  // because they leave at least one cell free.
  if (l.chars_per_line <= 0 || l.lines_per_page <= 0)
    out.push_back(key + ": " + std::to_string(l.chars_per_line) + " characters per line and " +
                  std::to_string(l.lines_per_page) + " lines per page: no text fits");
  else if (l.chars_per_line * l.cell_width > l.layer_width && l.layer_width > 0)
    out.push_back(key + ": " + std::to_string(l.chars_per_line) + " characters of " + std::to_string(l.cell_width) +
                  " pixels need " + std::to_string(l.chars_per_line * l.cell_width) + " pixels, and the text layer is " +
                  std::to_string(l.layer_width) + " wide: the ends of long lines are cut");
  // Cell width is the step from one full-width character to the next, so it must not be below the
  // text height: 22 passes for text of 22, 20 does not. A base size of 0 is left to check_text.
  if (c.base_text_size > 0 && l.cell_width < c.base_text_size)
    out.push_back(key + ": characters " + std::to_string(l.cell_width) + " pixels apart overlap at base_text_size " +
                  std::to_string(c.base_text_size));
  const bool screen_has_size = c.screen_width > 0 && c.screen_height > 0;  // else warned of already
  // The whole frame must lie on the screen, though it may touch the edge. The description's window
  // passes: 60 + 1160 is 1220 of 1280 across, and 494 + 216 is 710 of 720 down. At y 510 it would
  // end at 726 and be reported. The text layer inside the frame is not tested here.
  if (screen_has_size && (l.window_x < 0 || l.window_y < 0 || l.window_x + l.frame_width > c.screen_width ||
                          l.window_y + l.frame_height > c.screen_height))
    out.push_back(key + ": the message window at " + std::to_string(l.window_x) + ", " + std::to_string(l.window_y) +
                  " of " + size_text(l.frame_width, l.frame_height) + " passes the edge of the " +
                  size_text(c.screen_width, c.screen_height) + " screen");
}

void check_window(const GameConfig& c, std::vector<std::string>& out) {
  // One side of 0 is enough to lose the names, whatever the plate's own size. A game that leaves
  // speaker names out on purpose with 0 x 0 gets this message as well.
  if (c.name_plate.text_width <= 0 || c.name_plate.text_height <= 0)
    out.push_back("name_plate: the name area is " + size_text(c.name_plate.text_width, c.name_plate.text_height) +
                  ": speaker names are not shown");
  if (c.window_opacity == 0)
    out.push_back("window_opacity is 0: the message window's frame is invisible (typical 160 to 220)");
}

void check_volumes(const GameConfig& c, std::vector<std::string>& out) {
  // The verb is part of heard because the subjects differ in number: "the music is", but "voices
  // are".
  struct Channel {
    const char* name;
    const char* heard;
  };
  // The order must match default_volumes, because the loop uses one index for both. A swapped pair
  // would blame the wrong channel, and a sixth entry here without a sixth volume would read past
  // the end of that array.
  static constexpr std::array<Channel, 5> kChannels = {{{"master", "every sound is"},
                                                        {"music", "the music is"},
                                                        {"voice", "voices are"},
                                                        {"effect", "sound effects are"},
                                                        {"looping effect", "looping effects are"}}};
  for (std::size_t i = 0; i < kChannels.size(); ++i) {
    // Only 0 is reported; a volume of 1 passes. Master at 0 does not stop the other channels from
    // being tested, so each silent one gets its own message.
    if (c.default_volumes[i] != 0) continue;
    out.push_back("default_volumes[" + std::to_string(i) + "] (" + kChannels[i].name + ") is 0: " +
                  kChannels[i].heard + " silent until the player raises the volume (typical 200 to 255)");
  }
}

}  // namespace

// The caller gets its own copy of the literal, comments and line breaks included. The literal
// opens directly after the parenthesis, so the text starts with the # of its first comment and not
// with an empty line.
std::string config_init_text() { return kInitText; }

// The order of the calls is the order in which the author reads the messages. check_layout says
// nothing about the window's position when the screen has no size and counts on check_screen to
// report that in the same run, so the two belong together.
std::vector<std::string> config_warnings(const GameConfig& config) {
  std::vector<std::string> out;
  check_screen(config, out);
  check_text(config, out);
  check_layout(config, out);
  check_window(config, out);
  check_volumes(config, out);
  return out;
}

}  // namespace quor
