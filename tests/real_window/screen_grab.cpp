// Kept apart from the tests: Xlib's macros (None, Bool, Status ...) would
// clash with the engine's names.
#include "real_window/screen_grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <algorithm>

namespace quor::test {

namespace {

// The 8-bit channel a mask selects, whatever its position and width.
std::uint32_t channel(unsigned long pixel, unsigned long mask) {
  // A zero mask has no set bit, so the search below would never stop at one. Zero is returned
  // before any shift is tried.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  // Once shifted down to bit 0, a mask of consecutive bits equals the largest value its channel
  // can hold. That makes it the divisor which stretches the channel to 0..255. With mask 0xF800
  // the shift is 11 and bits is 31, so a raw 31 gives 255 and a raw 16 gives 16 * 255 / 31 = 131.
  unsigned long bits = mask >> shift;
  unsigned long value = (pixel & mask) >> shift;
  return static_cast<std::uint32_t>(value * 255 / bits);
}

}  // namespace

bool grab_screen(ScreenGrab& out) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) {
    XCloseDisplay(display);
    return false;
  }
  out.width = attributes.width;
  out.height = attributes.height;
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      unsigned long pixel = XGetPixel(image, x, y);
      out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(x)] =
          channel(pixel, image->red_mask) << 16 | channel(pixel, image->green_mask) << 8 |
          channel(pixel, image->blue_mask);
    }
  }
  // The image is a client-side copy with its own memory, which closing the connection does not
  // release.
  XDestroyImage(image);
  XCloseDisplay(display);
  return true;
}

std::string window_name(SDL_Window* sdl_window) {
  SDL_SysWMinfo info;
  // SDL compares this version with its own before it fills the structure, so it has to be set
  // before the call.
  SDL_VERSION(&info.version);
  // The x11 member belongs to a union and holds a window id only under the X11 subsystem, hence
  // this test before it is read.
  if (!SDL_GetWindowWMInfo(sdl_window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  const Window window = info.info.x11.window;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return {};
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string name;
  const Atom utf8_string = XInternAtom(display, "UTF8_STRING", False);
  // The length 1024 counts 32-bit units, so at most 4096 bytes of the name come back.
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False, utf8_string,
                         &type, &format, &count, &after, &data) == Success &&
      data != nullptr && type == utf8_string && format == 8)
    name.assign(reinterpret_cast<const char*>(data), count);
  // Xlib may hand back a buffer even when the type or format is not the wanted one, so it is freed
  // outside the condition.
  if (data != nullptr) XFree(data);
  XCloseDisplay(display);
  return name;
}

PixelBox box_of_colour(const ScreenGrab& grab, std::uint32_t rgb) {
  // The box starts inside out, with its near corner at the far edges and its far corner at 0, so
  // the first match sets all four sides. A single match at (3, 5) gives 3, 5, 4, 6.
  PixelBox box{grab.width, grab.height, 0, 0};
  for (int y = 0; y < grab.height; ++y) {
    for (int x = 0; x < grab.width; ++x) {
      if (grab.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(grab.width) + static_cast<std::size_t>(x)] !=
          rgb)
        continue;
      box.x1 = std::min(box.x1, x);
      box.y1 = std::min(box.y1, y);
      box.x2 = std::max(box.x2, x + 1);
      box.y2 = std::max(box.y2, y + 1);
    }
  }
  // A match sets x2 to at least 1, so 0 here means that no pixel matched.
  if (box.x2 == 0) return PixelBox{};
  return box;
}

}  // namespace quor::test
