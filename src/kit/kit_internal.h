#pragma once
// Pieces of the kit shared between its own files and its two backends: raw
// drawing into any image, the default-font text drawer at a given size, the
// window layout (menu bar, magnification, letterboxing), the menu bar and the
// delivery of platform events into the kit's input state. The engine uses
// kit.h only.
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/kit.h"

namespace quor::kit {

// ---------------------------------------------------------------------------
// Drawing helpers (draw.cpp).

// Blends a colour into `target` through 8-bit coverage (width x height bytes,
// rows `pitch` apart) at x, y, each byte scaled by `weight` (0-255).
void blend_coverage(Image& target, int x, int y, const std::uint8_t* coverage, int width,
                    int height, int pitch, std::uint32_t rgb, std::uint32_t weight);
// Fills x1,y1..x2,y2 (exclusive) with a colour, clipped, target alpha kept.
void fill_image_rect(Image& target, int x1, int y1, int x2, int y2, std::uint32_t rgb);
// The current draw target's pixels, or nullptr when it has none.
Image* draw_target_image(Kit&);
// The strength of a draw under the current state: the opacity, or 255 in Blend::None.
std::uint32_t draw_strength(const Kit&);

// ---------------------------------------------------------------------------
// Default-font text at a given pixel em (font.cpp), UTF-8 in.
int text_width_utf8(Kit&, int pixel_em, std::string_view utf8);
// Draws with the top of the line at y.
void draw_text_utf8(Kit&, Image& target, int x, int y, int pixel_em, std::string_view utf8,
                    std::uint32_t rgb, std::uint32_t weight);
// Line height of the default font at a pixel em.
int default_line_height(Kit&, int pixel_em);

// ---------------------------------------------------------------------------
// Window layout (window.cpp). The window shows the menu bar (window pixels,
// not magnified) above the picture area; the picture keeps its aspect and is
// centred in that area (letterboxed) at magnification `fit`.
constexpr int kMenuBarHeight = 20;
constexpr int kMenuFontEm = 13;

struct WindowLayout {
  int window_width = 0, window_height = 0;
  int bar = 0;  // menu bar height
  int picture_x = 0, picture_y = 0, picture_width = 0, picture_height = 0;
  double fit = 1.0;  // window pixels per drawing-surface pixel
};

// The window size a windowed display asks for: graphics mode x scale, plus the bar.
void requested_window_size(const Kit&, int& width, int& height);
// The layout of a window of the given size for the current graphics mode.
WindowLayout layout_window(const Kit&, int window_width, int window_height);
// Window pixel -> drawing-surface pixel (y < 0 over the menu bar), and back
// (the window pixel at the centre of a surface pixel).
void window_to_surface(const WindowLayout&, int window_x, int window_y, int& x, int& y);
void surface_to_window(const WindowLayout&, int x, int y, int& window_x, int& window_y);
// The magnification a window of this size shows the picture at.
double fitted_scale(const Kit&, int window_width, int window_height);

// ---------------------------------------------------------------------------
// Menu bar (menu.cpp), in window pixels.
enum class PointerAction { Move, Press, Release };
// The bar's height: kMenuBarHeight with a top-level entry in windowed display, else 0.
int menu_bar_pixels(const Kit&);
// Offers a pointer event to the menu; true when the menu took it (it then
// does not reach the game).
bool menu_pointer(Kit&, int window_x, int window_y, PointerAction, int button_bit);
// Draws the bar, `width` window pixels wide, kMenuBarHeight high.
void render_menu_bar(Kit&, Image& out, int width);
// Draws the open list of sub-entries, if any, and tells where it goes.
bool render_menu_list(Kit&, Image& out, int& window_x, int& window_y);

// ---------------------------------------------------------------------------
// Event delivery (events.cpp): what a backend calls while it pumps.
struct PointerEvent {
  int x = 0, y = 0;                // drawing-surface position
  int window_x = 0, window_y = 0;  // the same point in window pixels
};
void deliver_mouse_move(Kit&, const PointerEvent&);
void deliver_button(Kit&, const PointerEvent&, int button_bit, bool down);
void deliver_wheel(Kit&, int steps);
// A key by DirectInput scan code; while an input field types, Backspace,
// Enter and Esc also edit, confirm and cancel it.
void deliver_key(Kit&, int scan_code, bool down);
// Committed text (UTF-8) for the active input field.
void deliver_text(Kit&, std::string_view utf8);
// The IME composition (UTF-8) shown after the active field's text.
void deliver_editing(Kit&, std::string_view utf8);
void deliver_drop(Kit&, std::string path);
// A controller button (PadButton) held by any controller, or by none. While
// an input field types, A confirms it and B cancels it, as Enter and Esc do.
void deliver_pad_button(Kit&, int button, bool down);
// A controller axis (PadAxis) moved; the value is clamped to the axis' range.
void deliver_pad_axis(Kit&, int axis, int value);
// The number of controllers connected; with none, every button is let go
// and every axis is at rest.
void deliver_pad_count(Kit&, int connected);
void deliver_focus(Kit&, bool active);
// True while an input field is active and typing.
bool text_input_wanted(Kit&);
// The active field while it types, else nullptr (fields.cpp).
InputField* typing_field(Kit&);

// ---------------------------------------------------------------------------
// Frame changes (frame_changes.cpp). Compares `frame` with `shown` row by
// row and returns the changed areas, then brings `shown` up to date with
// them. Changed rows close together share one rectangle, as wide as the
// widest change among them; a size change makes the whole frame new.
FrameChanges take_frame_changes(Image& shown, const Image& frame);

// ---------------------------------------------------------------------------
// Frame reuse (frame_reuse.cpp; the record is in kit.h).
// True when the draw goes into `kit.frames.calls` instead of the back buffer.
bool keep_draw(Kit&, DrawCall call);
// Draws the kept calls not drawn yet.
void draw_kept(Kit&);
// The back buffer is about to be drawn or read other than by a kept call.
void back_buffer_touched(Kit&);
// A drawable's pixels are about to change: a kept call that reads it is
// drawn first, and the drawable gets a new version.
void drawable_touched(Kit&, Drawable&, int handle);
// The back buffer was replaced (a new graphics mode, lost drawables).
void forget_shown_frame(Kit&);
// Ends the frame at the present: true when the back buffer already holds
// it; otherwise what was kept is drawn.
bool finish_frame(Kit&);

// ---------------------------------------------------------------------------
// UTF-8 decoding (font.cpp): the next code point at `pos`, advancing it;
// U+FFFD for a malformed sequence.
std::uint32_t next_code_point(std::string_view utf8, std::size_t& pos);

}  // namespace quor::kit
