#pragma once
// The kit: the engine's only door to the platform. One `Kit` record holds the
// images, the drawing state, the input snapshot, the window menu, the text
// input fields and the display state; free functions operate on it. The window,
// events and clock come from a `Platform` backend (platform.h): SDL for a real
// window, headless for tests and batch runs. All drawing is done in software
// here, so both backends show exactly the same pixels.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/image.h"
#include "kit/report.h"

namespace quor::kit {

class Platform;
struct KitAudio;   // sound handles and the music stream (kit/audio.h)
struct FontCache;  // opened font faces (kit/font.h)
struct MoviePlayer;  // the movie playing (kit/movie.h)
struct MoviePlayerDeleter {
  void operator()(MoviePlayer*) const;
};

// ---------------------------------------------------------------------------
// Drawables ("video images"): what the drawing functions draw. Made from a
// memory image (a copy of its pixels at the time of making), or blank
// off-screen images that receive copies of the draw target, or rule images
// made from 8-bit masks. All of them can be lost at once (a device loss);
// the engine then rebuilds them from what it kept.
struct Drawable {
  Image image;          // pixels as drawn (32-bit); rule images keep levels in `image.index`
  bool is_rule = false;
  bool opaque = false;  // every alpha byte is 0xFF, so an opaque draw may copy whole rows
  std::uint64_t version = 0;  // new for every change of its pixels through the kit (frame reuse)
};

struct DrawableTable {
  std::vector<Drawable> slots;
  std::vector<bool> used;
};

// The back buffer is the default draw target; -1 names it.
constexpr int kBackBuffer = -1;

enum class Blend { None, Alpha };  // None: opacity ignored (drawn at 255)

struct DrawState {
  int target = kBackBuffer;  // drawable receiving draws, or the back buffer
  Blend blend = Blend::None;
  int opacity = 255;         // 0-255, used in Blend::Alpha
  int default_font_size = 16;  // pixel em of the default-font text drawer
};

// ---------------------------------------------------------------------------
// Game controllers, in the standard controller layout (the face buttons by
// their position: A below, B right, X left, Y above).
enum PadButton : int {
  kPadA, kPadB, kPadX, kPadY, kPadBack, kPadGuide, kPadStart, kPadLeftStick, kPadRightStick,
  kPadLeftShoulder, kPadRightShoulder, kPadUp, kPadDown, kPadLeft, kPadRight, kPadButtons
};
// Sticks run -32768..32767 (left and up negative), triggers 0..32767.
enum PadAxis : int { kPadLeftX, kPadLeftY, kPadRightX, kPadRightY, kPadLeftTrigger, kPadRightTrigger, kPadAxes };
constexpr int pad_bit(int button) { return 1 << button; }

// ---------------------------------------------------------------------------
// Input as the platform last reported it.
struct InputState {
  int mouse_x = 0, mouse_y = 0;  // drawing-surface coordinates; y < 0 over the menu bar
  int buttons = 0;               // bit 0 left, bit 1 right, bit 2 middle
  int wheel = 0;                 // movement since the last `read_wheel`
  std::uint8_t keys[256] = {};   // 1 = down, by DirectInput scan code
  std::vector<std::string> dropped_files;  // oldest first; paths as the file system names them
  bool window_active = true;
  // Every connected controller together: a button is down while any holds
  // it; an axis is where the controller that moved it last left it.
  int pad_buttons = 0;  // pad_bit(PadButton) bits
  std::array<int, kPadAxes> pad_axes{};
  int pads = 0;  // controllers connected
};

// Mouse button bits.
constexpr int kMouseLeft = 1, kMouseRight = 2, kMouseMiddle = 4;

// ---------------------------------------------------------------------------
// Window menu: top-level entries with optional sub-entries, found by caption
// (Shift_JIS). Drawn by the kit as a menu bar above the picture in windowed
// display; a chosen entry raises its `chosen` flag until asked.
struct MenuEntry {
  std::string caption;   // Shift_JIS
  std::string parent;    // empty for a top-level entry
  bool enabled = true;
  bool chosen = false;
};

struct Menu {
  std::vector<MenuEntry> entries;  // in the order they were added
  int open_top = -1;               // index of the top-level entry whose list is open
  int hover = -1;
  int captured_buttons = 0;        // buttons pressed on the menu: their release is the menu's too
};

// Text-input field: typing (0), confirmed with Enter (1), cancelled with Esc (2);
// -1 for a field that does not exist.
struct InputField {
  int max_bytes = 0;
  bool utf8 = false;    // holds UTF-8 (a translated game's name entry) instead of Shift_JIS
  std::string text;     // Shift_JIS or UTF-8, at most max_bytes bytes, whole characters
  std::string editing;  // IME composition shown but not yet committed (UTF-8)
  int state = 0;
  bool active = false;
  int drawn_x = 0, drawn_y = 0;  // where it was last drawn, so the IME can place its window
};

struct InputFields {
  std::vector<InputField> slots;
  std::vector<bool> used;
};

// ---------------------------------------------------------------------------
// Display.
struct DisplayMode {
  int width = 0, height = 0, bits = 32;
};

enum class WindowStyle { Framed, Borderless };

// How the picture is magnified into the window: smoothly, by repeating
// pixels, or by repeating them a whole number of times (the largest that
// fits; black bars around the rest).
enum class ScaleFilter { Linear, Nearest, Integer };

struct DisplayState {
  int width = 640, height = 480, bits = 32;  // the graphics mode: size of the back buffer
  bool fullscreen = false;
  WindowStyle style = WindowStyle::Framed;
  double scale = 1.0;          // window magnification last set or dragged to
  bool resizable = true;
  bool cursor_visible = true;
  std::string caption;         // UTF-8
  ScaleFilter scale_filter = ScaleFilter::Linear;
};

// ---------------------------------------------------------------------------
// What changed in the back buffer since the frame last handed to a backend
// that shows only changes (kit/frame_changes.cpp).
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

struct FrameChanges {
  bool whole = true;             // the first frame or a new size: everything is new
  std::vector<PixelRect> rects;  // otherwise the changed areas; none when nothing changed
};

// ---------------------------------------------------------------------------
// Frame reuse (kit/frame_reuse.cpp). While `enabled`, the simple draws into
// the back buffer (clear, image, image part, stretched image, filled box) are
// kept as calls and drawn at the present, unless they are the very calls that
// drew the back buffer as it stands, from the same drawables unchanged: the
// frame is then already there. Any other touch of the back buffer draws what
// is kept first and makes that frame one to draw; so does a change of a
// drawable a kept call reads.
struct DrawCall {
  enum class Kind : std::uint8_t { Clear, Image, Part, Stretched, Fill } kind = Kind::Clear;
  Blend blend = Blend::None;
  int opacity = 255;
  bool use_alpha = false;
  int drawable = -1;
  std::uint64_t version = 0;  // the drawable's, when the call was made
  int v[6] = {};              // the call's numbers in order (positions, sizes, colour)
  bool operator==(const DrawCall&) const = default;
};

struct FrameRecord {
  bool enabled = false;
  bool replaying = false;         // the kept calls are being drawn
  std::vector<DrawCall> calls;    // this frame's kept draws
  std::size_t drawn = 0;          // how many of them were drawn already
  bool touched = false;           // something else used the back buffer this frame
  std::vector<DrawCall> shown;    // the calls that drew the back buffer as it stands
  bool shown_valid = false;       // ... and they alone did (their first covers it whole)
  bool reused = false;            // the last present reused the frame before
  std::uint64_t versions = 0;     // the last drawable version handed out
};

// ---------------------------------------------------------------------------
struct Kit {
  std::unique_ptr<Platform> platform;
  ImageTable images;
  DrawableTable drawables;
  Image back_buffer;  // the graphics mode's surface
  DrawState draw;
  InputState input;
  Menu menu;
  InputFields fields;
  DisplayState display;
  std::unique_ptr<FontCache> fonts;
  std::unique_ptr<KitAudio> audio;
  // After `audio`, so that it goes first: its worker writes the audio's ring.
  std::unique_ptr<MoviePlayer, MoviePlayerDeleter> movie;
  std::function<void()> on_restore;  // called after all drawables were lost
  std::function<void(const Image& frame)> on_present;  // sees every presented frame
  Reporter reporter;  // bad data and script errors (kit/report.h)
  Image shown;        // the last frame handed to a backend that shows only changes
  FrameRecord frames;  // frame reuse
  bool initialised = false;

  Kit();
  ~Kit();
  Kit(const Kit&) = delete;
  Kit& operator=(const Kit&) = delete;
};

// Lifecycle. `init` opens the window (or the virtual display) at the current
// graphics mode; 0 ok, -1 failure.
int init(Kit&);
void shutdown(Kit&);

// Window and display settings (before or after init). Full screen shows the
// graphics mode as the display's own mode: a size the display does not offer
// (display_modes) is refused, by set_fullscreen and by set_graphics_mode while
// in full screen, and a refused change leaves the display as it was.
int set_graphics_mode(Kit&, int width, int height, int bits = 32);  // 0 ok, -1 refused
int set_fullscreen(Kit&, bool fullscreen);                          // 0 ok, -1 failure
void set_window_style(Kit&, WindowStyle);
void set_window_scale(Kit&, double scale);
void set_scale_filter(Kit&, ScaleFilter);
// "linear", "nearest" or "integer"; false for anything else.
bool parse_scale_filter(std::string_view text, ScaleFilter& out);
double window_scale(Kit&);  // current magnification (changes when the user drags the frame)
void set_window_position(Kit&, int x, int y);
void set_resizable(Kit&, bool);
void set_window_caption(Kit&, std::string_view sjis_caption);
// The same for a caption in UTF-8 (a translated game's title).
void set_window_caption_utf8(Kit&, std::string_view utf8_caption);
void set_window_icon(Kit&, const Image& icon);
void show_cursor(Kit&, bool visible);
std::vector<DisplayMode> display_modes(Kit&);
void desktop_size(Kit&, int& width, int& height);
void work_area_size(Kit&, int& width, int& height);
int refresh_rate(Kit&);

// A failure that ends the program: printed on stderr and shown in a message
// box (UTF-8 texts), so that a player who started the game from a desktop
// sees it too.
void show_fatal_error(Kit&, std::string_view title_utf8, std::string_view message_utf8);

// Opens a path or address (UTF-8) with the desktop's default handler, as
// one argument and without a shell; false when nothing was started.
bool open_address(Kit&, std::string_view utf8);

// Events and time. `process_messages` pumps the platform's events into the
// input state and returns -1 once the window was closed, else 0.
int process_messages(Kit&);
int now_ms(Kit&);
// The local date and time of day (for the summaries of saved games). A
// headless run may start it at a given moment; it then runs on with the
// virtual clock.
struct LocalTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
LocalTime local_time(Kit&);
// The real local time of the system.
LocalTime system_local_time();
// `base` moved on by `seconds`, by the calendar (no time zone, no leap seconds).
LocalTime add_seconds(const LocalTime& base, long long seconds);
void present(Kit&);

// Memory images live in `kit.images` (image.h functions). Drawables:
int make_drawable(Kit&, int image_handle);   // copy of a memory image; -1 when it has none
int make_drawable(Kit&, const Image& image);
int make_screen_drawable(Kit&, int width, int height);  // blank, opaque, receives copies
int make_rule_drawable(Kit&, const Image& indexed_mask);  // levels = palette index value
void update_drawable(Kit&, int drawable, const Image& image);  // replace its pixels
void delete_drawable(Kit&, int drawable);
// Loses every drawable at once (a device loss) and calls `on_restore`.
void delete_all_drawables(Kit&);
Drawable* find_drawable(Kit&, int drawable);
bool drawable_size(Kit&, int drawable, int& width, int& height);

// Drawing into the draw target. Coordinates are drawing-surface pixels;
// everything is clipped to the target. With Blend::Alpha each source pixel
// weighs opacity (times its alpha when `use_alpha`); the target's alpha is
// left as it was.
void set_draw_target(Kit&, int drawable_or_back_buffer);
void set_blend(Kit&, Blend, int opacity);
void clear_target(Kit&);  // opaque black
void draw_image(Kit&, int x, int y, int drawable, bool use_alpha);
void draw_image_part(Kit&, int x, int y, int src_x, int src_y, int width, int height, int drawable,
                     bool use_alpha);
void draw_stretched(Kit&, int x1, int y1, int x2, int y2, int drawable, bool use_alpha);
// Draws `drawable` through `rule` (same size, placed at x, y): where the rule
// level is above `threshold` the picture stays; low levels vanish first as the
// threshold rises 0..255; `edge` 1 is a hard edge, 64 a soft ramp of 64 levels.
void draw_through_rule(Kit&, int x, int y, int drawable, int rule, int threshold, int edge);
// Copies the target rectangle x1,y1..x2,y2 (exclusive) into `drawable` at 0,0.
void copy_target_rect(Kit&, int x1, int y1, int x2, int y2, int drawable);
void fill_rect(Kit&, int x1, int y1, int x2, int y2, std::uint32_t rgb);

// Default-font text (Shift_JIS), a Japanese gothic face at any pixel size.
void set_default_font_size(Kit&, int pixel_em);
int text_width(Kit&, std::string_view sjis_text);
void draw_text(Kit&, int x, int y, std::string_view sjis_text, std::uint32_t rgb);
// The same into a memory image at a pixel em, at full strength, the top of
// the line at y; characters that would reach past x + max_width are left out.
void draw_text_into(Kit&, Image& image, int x, int y, int pixel_em, std::string_view sjis_text,
                    std::uint32_t rgb, int max_width);

// Input, as the platform reported it by the last `process_messages`.
void mouse_position(Kit&, int& x, int& y);  // drawing-surface coordinates
int mouse_buttons(Kit&);
int read_wheel(Kit&);  // movement since the last call, then reset
void read_keys(Kit&, std::uint8_t out[256]);
const std::vector<std::string>& dropped_files(Kit&);
void clear_dropped_files(Kit&);
bool window_active(Kit&);
int pad_buttons(Kit&);           // pad_bit(PadButton) bits held now
int pad_axis(Kit&, int axis);    // PadAxis; 0 for an unknown axis
// Moves the pointer to a drawing-surface point, as if the mouse went there
// (a controller's focus), and the window system's pointer with it.
void warp_mouse(Kit&, int x, int y);

// Window menu.
void menu_clear(Kit&);
void menu_add(Kit&, std::string_view parent_sjis, std::string_view caption_sjis);  // parent "" = top level
void menu_remove(Kit&, std::string_view caption_sjis);
void menu_enable(Kit&, std::string_view caption_sjis, bool enabled);
bool menu_has(Kit&, std::string_view caption_sjis);
bool menu_was_chosen(Kit&, std::string_view caption_sjis);  // true once per choice
int menu_bar_height(Kit&);  // pixels above the picture; 0 in full screen or with no entries

// Text-input fields.
// A field of Shift_JIS text, or of UTF-8 text when `utf8`: a character
// Shift_JIS lacks can then be typed too.
int make_input_field(Kit&, int max_bytes, bool utf8 = false);
void activate_input_field(Kit&, int field);
int input_field_state(Kit&, int field);  // 0 typing, 1 confirmed, 2 cancelled, -1 none
std::string input_field_text(Kit&, int field);  // Shift_JIS, or UTF-8 for a UTF-8 field
void draw_input_field(Kit&, int field, int x, int y);
void draw_input_cursor(Kit&, int x, int y);
void delete_input_field(Kit&, int field);

}  // namespace quor::kit
