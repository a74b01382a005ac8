// The SDL backend: one window showing the back buffer magnified and
// letterboxed below the kit's menu bar, events pumped into the kit, and the
// primary display's facts (its modes, desktop, work area, refresh rate).
//
// Full screen is real full screen: the monitor is switched to the display
// mode of the graphics mode's size, which must be one the primary display
// offers; any other size is refused (-1), so that the engine can choose
// another way. Leaving it gives the window back its size. A borderless
// window stays where it was put (the engine puts it at the desktop's corner,
// sized by the magnification to cover the desktop) and is never taken for a
// frame the player dragged.
//
// The display's density (kit/density.h) is read once, from the display the
// window opens on and the environment: the standard size the engine works
// from must not change under the player.
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "kit/backend.h"
#include "kit/density.h"
#include "kit/kit_internal.h"
#include "kit/sdl/keymap.h"
#include "kit/sdl/pads.h"
#include "kit/sdl/x11_dpi.h"
#include "kit/sjis.h"

namespace quor::kit {

namespace {

constexpr int kFallbackDesktopWidth = 1920, kFallbackDesktopHeight = 1080;
constexpr int kFallbackRefresh = 60;
constexpr int kDisplay = 0;     // the primary display: its modes, desktop and full screen
constexpr int kMaxModes = 1000;

int button_bit(Uint8 sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return kMouseLeft;
    case SDL_BUTTON_RIGHT: return kMouseRight;
    case SDL_BUTTON_MIDDLE: return kMouseMiddle;
    default: return 0;
  }
}

// A streaming texture of the image's size, remade when the size changed;
// `fresh` tells that it holds nothing yet.
bool fit_texture(SDL_Renderer* renderer, SDL_Texture*& texture, const Image& image, bool& fresh) {
  int width = 0, height = 0;
  if (texture != nullptr) SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
  fresh = texture == nullptr || width != image.width || height != image.height;
  if (!fresh) return true;
  if (texture != nullptr) SDL_DestroyTexture(texture);
  texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, image.width,
                              image.height);
  return texture != nullptr;
}

// Streams a whole image into a texture of its size.
bool upload(SDL_Renderer* renderer, SDL_Texture*& texture, const Image& image) {
  bool fresh = false;
  if (!fit_texture(renderer, texture, image, fresh)) return false;
  return SDL_UpdateTexture(texture, nullptr, image.pixels.data(), image.width * 4) == 0;
}

bool same_pixels(const Image& a, const Image& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// True for an OpenGL renderer whose GL draws on the processor (Mesa's
// software drivers, as on a machine without a GPU or under Xvfb): it spends
// several times the processor time of SDL's own software renderer on every
// present, and its vertical-blank wait is not real. A renderer the player
// chose through SDL_RENDER_DRIVER is kept.
bool drawn_by_software_gl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr || SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (info.name == nullptr || std::string_view(info.name).substr(0, 6) != "opengl") return false;
  if (SDL_GL_GetCurrentContext() == nullptr) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get_string != nullptr ? get_string(kGlRenderer) : nullptr;
  if (name == nullptr) return false;
  std::string_view text(reinterpret_cast<const char*>(name));
  for (std::string_view software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (text.find(software) != std::string_view::npos) return true;
  return false;
}

std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

void destroy(SDL_Texture*& texture) {
  if (texture != nullptr) SDL_DestroyTexture(texture);
  texture = nullptr;
}

class SdlPlatform final : public Platform {
 public:
  SdlPlatform() : start_(std::chrono::steady_clock::now()) {}
  ~SdlPlatform() override {
    close_window();
    if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  int open(Kit& kit) override {
    if (window_ != nullptr) return 0;
    if (!start_video()) return -1;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");  // keep running while inactive
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    int width = 0, height = 0;
    requested_window_size(kit, width, height);
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (kit.display.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (kit.display.style == WindowStyle::Borderless) flags |= SDL_WINDOW_BORDERLESS;
    int x = position_ ? position_->first : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    int y = position_ ? position_->second : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    window_ = SDL_CreateWindow(kit.display.caption.c_str(), x, y, width, height, flags);
    if (window_ == nullptr) return -1;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ != nullptr && drawn_by_software_gl(renderer_)) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
      // Its window surface is then the server's own, not one more GL texture.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
      close_window();
      return -1;
    }
    requested_ = {width, height};
    bar_shown_ = menu_bar_pixels(kit);
    refresh_ = std::max(1, refresh_rate());
    closed_ = false;
    pads_.start();  // controllers connected now are reported as added by the first pump
    show_all_ = true;
    SDL_StopTextInput();  // SDL starts with text input on; only an input field wants it
    text_input_on_ = false;
    SDL_ShowCursor(kit.display.cursor_visible ? SDL_ENABLE : SDL_DISABLE);
    if (icon_) apply_icon();
    // Full screen asked before the window existed: a window it is when the
    // display cannot take the graphics mode.
    if (kit.display.fullscreen && apply_display(kit) != 0) {
      kit.display.fullscreen = false;
      apply_display(kit);
    }
    return 0;
  }

  void close(Kit&) override { close_window(); }

  int pump(Kit& kit) override {
    if (window_ == nullptr) return -1;
    release_deferred(kit);
    pads_.release_deferred(kit);
    bool wanted = text_input_wanted(kit);
    if (wanted != text_input_on_) {
      wanted ? SDL_StartTextInput() : SDL_StopTextInput();
      text_input_on_ = wanted;
    }
    if (wanted) place_composition(kit);
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) handle(kit, event);
    return closed_ ? -1 : 0;
  }

  // Uploads what changed and presents only when the window would show
  // something new; either way the frame is paced.
  void present(Kit& kit, const Image& frame, const FrameChanges& changes) override {
    if (renderer_ != nullptr) show(kit, frame, changes);
    pace_frames();
  }

  bool shows_changes_only() const override { return true; }

  int now_ms() override {
    auto elapsed = std::chrono::steady_clock::now() - start_;
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  }

  int apply_display(Kit& kit) override {
    if (window_ == nullptr) return 0;
    if (kit.display.fullscreen) {
      if (!enter_full_screen(kit)) return -1;
    } else {
      if (is_full_screen() && SDL_SetWindowFullscreen(window_, 0) != 0) return -1;
      SDL_SetWindowBordered(window_, kit.display.style == WindowStyle::Framed ? SDL_TRUE : SDL_FALSE);
      SDL_SetWindowResizable(window_, kit.display.resizable ? SDL_TRUE : SDL_FALSE);
      int width = 0, height = 0;
      requested_window_size(kit, width, height);
      requested_ = {width, height};
      SDL_SetWindowSize(window_, width, height);
      // Taking the frame away may move the window by the frame's width.
      if (kit.display.style == WindowStyle::Borderless && position_)
        SDL_SetWindowPosition(window_, position_->first, position_->second);
    }
    bar_shown_ = menu_bar_pixels(kit);
    refresh_ = std::max(1, refresh_rate());
    show_all_ = true;
    SDL_SetWindowTitle(window_, kit.display.caption.c_str());
    SDL_ShowCursor(kit.display.cursor_visible ? SDL_ENABLE : SDL_DISABLE);
    return 0;
  }

  void warp_pointer(Kit& kit, int x, int y) override {
    if (window_ == nullptr) return;
    int width = 0, height = 0, window_x = 0, window_y = 0;
    SDL_GetWindowSize(window_, &width, &height);
    surface_to_window(layout_window(kit, width, height), x, y, window_x, window_y);
    SDL_WarpMouseInWindow(window_, window_x, window_y);
  }

  void set_window_position(Kit&, int x, int y) override {
    position_ = std::make_pair(x, y);
    if (window_ != nullptr) SDL_SetWindowPosition(window_, x, y);
  }

  void set_window_icon(Kit&, const Image& icon) override {
    if (icon.width <= 0 || icon.height <= 0) return;
    Image copy = icon;
    if (copy.indexed) {
      copy.pixels.resize(copy.index.size());
      for (std::size_t i = 0; i < copy.index.size(); ++i) copy.pixels[i] = copy.palette[copy.index[i]];
    }
    if (copy.pixels.size() != static_cast<std::size_t>(copy.width) * copy.height) return;
    icon_ = std::move(copy);
    if (window_ != nullptr) apply_icon();
  }

  double current_scale(Kit& kit) override { return kit.display.scale; }

  std::vector<DisplayMode> display_modes() override {
    std::vector<DisplayMode> modes;
    if (!start_video()) return modes;
    int count = std::min(SDL_GetNumDisplayModes(kDisplay), kMaxModes);
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode mode;
      if (SDL_GetDisplayMode(kDisplay, i, &mode) != 0) continue;
      int bits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
      DisplayMode entry{mode.w, mode.h, bits >= 24 ? 32 : bits};
      // SDL lists a size once per refresh rate; the engine wants it once.
      bool known = std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& m) {
        return m.width == entry.width && m.height == entry.height && m.bits == entry.bits;
      });
      if (!known) modes.push_back(entry);
    }
    return modes;
  }

  void desktop_size(int& width, int& height) override {
    SDL_DisplayMode mode;
    if (start_video() && SDL_GetDesktopDisplayMode(kDisplay, &mode) == 0 && mode.w > 0 && mode.h > 0) {
      width = mode.w;
      height = mode.h;
      return;
    }
    width = kFallbackDesktopWidth;
    height = kFallbackDesktopHeight;
  }

  void work_area_size(int& width, int& height) override {
    SDL_Rect area;
    if (start_video() && SDL_GetDisplayUsableBounds(kDisplay, &area) == 0 && area.w > 0 && area.h > 0) {
      width = area.w;
      height = area.h;
      return;
    }
    desktop_size(width, height);
  }

  // The rate of the mode shown now: a full-screen mode may have its own.
  int refresh_rate() override {
    SDL_DisplayMode mode;
    if (start_video() && SDL_GetCurrentDisplayMode(kDisplay, &mode) == 0 && mode.refresh_rate > 0) {
      return mode.refresh_rate;
    }
    if (start_video() && SDL_GetDesktopDisplayMode(kDisplay, &mode) == 0 && mode.refresh_rate > 0) {
      return mode.refresh_rate;
    }
    return kFallbackRefresh;
  }

  double density_scale() override {
    if (!density_) density_ = read_density();
    return *density_;
  }

  // SDL's simple message box needs no video start-up, so it also works when
  // the window could not be opened; it blocks until dismissed.
  void show_message_box(std::string_view title, std::string_view message) override {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, std::string(title).c_str(), std::string(message).c_str(),
                             window_);
  }

 private:
  bool start_video() {
    if (!video_started_) video_started_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    return video_started_;
  }

  // The dpi, first found: on X11 the desktop's chosen Xft.dpi; the
  // display's as SDL measures it (horizontal, else diagonal); on X11 the
  // screen's as the server states it.
  double read_density() {
    X11Dpi x11;
    const char* driver = start_video() ? SDL_GetCurrentVideoDriver() : nullptr;
    if (driver != nullptr && std::string_view(driver) == "x11") x11 = read_x11_dpi();
    double dpi = x11.chosen;
    int display = window_ != nullptr ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : kDisplay;
    float diagonal = 0, across = 0;
    if (dpi <= 0 && start_video() && SDL_GetDisplayDPI(display, &diagonal, &across, nullptr) == 0)
      dpi = across > 0 ? across : diagonal;
    if (dpi <= 0) dpi = x11.screen;
    return density_factor({dpi, environment("QUOR_SCALE"), environment("GDK_SCALE")});
  }

  bool is_full_screen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  }

  // The primary display's mode of the graphics mode's size: the first SDL
  // lists, which is its deepest and fastest.
  std::optional<SDL_DisplayMode> offered_mode(int width, int height) {
    int count = std::min(SDL_GetNumDisplayModes(kDisplay), kMaxModes);
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode mode;
      if (SDL_GetDisplayMode(kDisplay, i, &mode) == 0 && mode.w == width && mode.h == height) return mode;
    }
    return std::nullopt;
  }

  // Switches the monitor to the graphics mode's size and the window to full
  // screen on it (on the primary display, whose modes the engine chose
  // from); false when that size is not offered or SDL cannot switch.
  bool enter_full_screen(Kit& kit) {
    std::optional<SDL_DisplayMode> mode = offered_mode(kit.display.width, kit.display.height);
    if (!mode) return false;
    bool was_full_screen = is_full_screen();
    if (!was_full_screen && SDL_GetWindowDisplayIndex(window_) != kDisplay) {
      SDL_SetWindowPosition(window_, static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(kDisplay)),
                            static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(kDisplay)));
    }
    // In full screen the new mode applies at once; otherwise with the switch.
    if (SDL_SetWindowDisplayMode(window_, &*mode) != 0) return false;
    return was_full_screen || SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) == 0;
  }

  void close_window() {
    lose_textures();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
  }

  void apply_icon() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon_->pixels.data(), icon_->width, icon_->height, 32, icon_->width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
  }

  PointerEvent pointer(Kit& kit, int window_x, int window_y) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    PointerEvent event;
    event.window_x = window_x;
    event.window_y = window_y;
    window_to_surface(layout_window(kit, width, height), window_x, window_y, event.x, event.y);
    return event;
  }

  // The IME shows its candidates next to the field as it was last drawn.
  void place_composition(Kit& kit) {
    const InputField* field = typing_field(kit);
    if (field == nullptr) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    WindowLayout layout = layout_window(kit, width, height);
    SDL_Rect area{0, 0, 1, 0};
    surface_to_window(layout, field->drawn_x, field->drawn_y, area.x, area.y);
    area.h = std::max(1, static_cast<int>(kit.draw.default_font_size * layout.fit));
    SDL_SetTextInputRect(&area);
  }

  // A press and its release within one pump would never be seen by the
  // engine, which reads states once a frame: the release waits a pump.
  void release_deferred(Kit& kit) {
    for (int bit : {kMouseLeft, kMouseRight, kMouseMiddle}) {
      if ((deferred_buttons_ & bit) != 0) {
        deliver_button(kit, pointer_at_mouse(kit), bit, false);
      }
    }
    for (int code : deferred_keys_) deliver_key(kit, code, false);
    deferred_buttons_ = pressed_buttons_ = 0;
    deferred_keys_.clear();
    pressed_keys_.clear();
  }

  PointerEvent pointer_at_mouse(Kit& kit) {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    return pointer(kit, x, y);
  }

  void window_resized(Kit& kit, int width, int height) {
    if (kit.display.fullscreen || std::make_pair(width, height) == requested_) return;
    // A borderless window has no frame to drag: a size the window system
    // gave it (one that keeps it on the desktop) leaves the magnification.
    if (kit.display.style == WindowStyle::Borderless) return;
    // A size event left over from an earlier switch (leaving full screen
    // restores the old size before ours applies) is not the player's doing.
    int current_width = 0, current_height = 0;
    SDL_GetWindowSize(window_, &current_width, &current_height);
    if (current_width != width || current_height != height) return;
    // The player dragged the frame: the magnification follows the new size.
    requested_ = {width, height};
    kit.display.scale = fitted_scale(kit, width, height);
  }

  void handle(Kit& kit, const SDL_Event& event) {
    if (pads_.handle(kit, event)) return;
    switch (event.type) {
      case SDL_QUIT: closed_ = true; break;
      case SDL_WINDOWEVENT: handle_window(kit, event.window); break;
      case SDL_RENDER_TARGETS_RESET: show_all_ = true; break;
      case SDL_RENDER_DEVICE_RESET: lose_textures(); break;
      case SDL_MOUSEMOTION:
        deliver_mouse_move(kit, pointer(kit, event.motion.x, event.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: handle_button(kit, event.button); break;
      case SDL_MOUSEWHEEL: {
        int steps = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
        deliver_wheel(kit, steps);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: handle_key(kit, event.key); break;
      case SDL_TEXTINPUT: deliver_text(kit, event.text.text); break;
      case SDL_TEXTEDITING: deliver_editing(kit, event.edit.text); break;
      case SDL_DROPFILE:
        if (event.drop.file != nullptr) {
          deliver_drop(kit, event.drop.file);
          SDL_free(event.drop.file);
        }
        break;
      default: break;
    }
  }

  void handle_window(Kit& kit, const SDL_WindowEvent& event) {
    switch (event.event) {
      case SDL_WINDOWEVENT_CLOSE: closed_ = true; break;
      case SDL_WINDOWEVENT_FOCUS_GAINED: deliver_focus(kit, true); break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        deliver_focus(kit, false);
        pads_.forget_buttons();
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        window_resized(kit, event.data1, event.data2);
        show_all_ = true;
        break;
      // The window system may have lost what the window showed.
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_DISPLAY_CHANGED: show_all_ = true; break;
      default: break;
    }
  }

  void handle_button(Kit& kit, const SDL_MouseButtonEvent& event) {
    int bit = button_bit(event.button);
    if (bit == 0) return;
    PointerEvent where = pointer(kit, event.x, event.y);
    if (event.state == SDL_PRESSED) {
      deliver_button(kit, where, bit, true);
      pressed_buttons_ |= bit;
    } else if ((pressed_buttons_ & bit) != 0 && (kit.input.buttons & bit) != 0) {
      deferred_buttons_ |= bit;
    } else {
      deliver_button(kit, where, bit, false);
    }
  }

  void handle_key(Kit& kit, const SDL_KeyboardEvent& event) {
    int code = direct_input_scan_code(event.keysym.scancode);
    if (code == 0) return;
    if (event.state == SDL_PRESSED) {
      deliver_key(kit, code, true);  // repeats reach the input field (Backspace held)
      pressed_keys_.insert(code);
    } else if (pressed_keys_.count(code) != 0) {
      deferred_keys_.push_back(code);
    } else {
      deliver_key(kit, code, false);
    }
  }

  // Shows the frame and the menu when either differs from what the window
  // shows, or when the window must be drawn again whole.
  void show(Kit& kit, const Image& frame, const FrameChanges& changes) {
    if (menu_bar_pixels(kit) != bar_shown_) apply_display(kit);  // the bar came or went
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    WindowLayout layout = layout_window(kit, width, height);
    bool menu_changed = render_menu(kit, layout);
    bool picture_changed = upload_picture(kit, frame, changes);
    if (!show_all_ && !menu_changed && !picture_changed) return;
    // The renderer's buffer is undefined after a present: every one draws all.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (picture_ready_) {
      SDL_Rect to{layout.picture_x, layout.picture_y, layout.picture_width, layout.picture_height};
      SDL_RenderCopy(renderer_, picture_, nullptr, &to);
    }
    if (bar_texture_ != nullptr && layout.bar > 0) {
      SDL_Rect to{0, 0, bar_image_.width, bar_image_.height};
      SDL_RenderCopy(renderer_, bar_texture_, nullptr, &to);
    }
    if (list_texture_ != nullptr && list_open_) {
      SDL_Rect to{list_x_, list_y_, list_image_.width, list_image_.height};
      SDL_RenderCopy(renderer_, list_texture_, nullptr, &to);
    }
    SDL_RenderPresent(renderer_);
    show_all_ = false;
  }

  // Brings the picture's texture up to date: the changed areas only, or the
  // whole frame when the texture is new or was lost; true when anything was
  // uploaded.
  bool upload_picture(Kit& kit, const Image& frame, const FrameChanges& changes) {
    bool fresh = false;
    if (!fit_texture(renderer_, picture_, frame, fresh)) {
      picture_ready_ = false;
      return false;
    }
    if (fresh || filter_shown_ != kit.display.scale_filter) {
      bool sharp = kit.display.scale_filter != ScaleFilter::Linear;
      SDL_SetTextureScaleMode(picture_, sharp ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
      filter_shown_ = kit.display.scale_filter;
    }
    if (fresh || changes.whole || !picture_ready_) {
      picture_ready_ = SDL_UpdateTexture(picture_, nullptr, frame.pixels.data(), frame.width * 4) == 0;
      return true;
    }
    for (const PixelRect& area : changes.rects) {
      SDL_Rect rect{area.x, area.y, area.width, area.height};
      const std::uint32_t* first = frame.pixels.data() + static_cast<std::size_t>(area.y) * frame.width + area.x;
      if (SDL_UpdateTexture(picture_, &rect, first, frame.width * 4) != 0) picture_ready_ = false;
    }
    return !changes.rects.empty();
  }

  // Draws the menu bar and its open list; true when either looks other than
  // the window shows (their textures are then uploaded again).
  bool render_menu(Kit& kit, const WindowLayout& layout) {
    bar_scratch_ = Image{};
    list_scratch_ = Image{};
    int x = 0, y = 0;
    bool open = false;
    if (layout.bar > 0) {
      render_menu_bar(kit, bar_scratch_, layout.window_width);
      open = render_menu_list(kit, list_scratch_, x, y);
    }
    bool same_list = open == list_open_ && (!open || (x == list_x_ && y == list_y_ && same_pixels(list_scratch_, list_image_)));
    if (same_pixels(bar_scratch_, bar_image_) && same_list && !show_all_) return false;
    std::swap(bar_scratch_, bar_image_);
    std::swap(list_scratch_, list_image_);
    list_open_ = open;
    list_x_ = x;
    list_y_ = y;
    if (layout.bar > 0 && !upload(renderer_, bar_texture_, bar_image_)) destroy(bar_texture_);
    if (open && !upload(renderer_, list_texture_, list_image_)) destroy(list_texture_);
    return true;
  }

  // After a device loss (or with the window) the textures are gone: the next
  // present makes and fills them again.
  void lose_textures() {
    destroy(picture_);
    destroy(bar_texture_);
    destroy(list_texture_);
    picture_ready_ = false;
    bar_image_ = list_image_ = Image{};
    list_open_ = false;
    show_all_ = true;
  }

  // Frames come at most once per refresh period, presented or not, even when
  // the renderer does not wait for the vertical blank (software rendering,
  // Xvfb): the rest of the period is slept, never spun.
  void pace_frames() {
    using namespace std::chrono;
    auto period = duration_cast<steady_clock::duration>(duration<double>(1.0 / refresh_));
    auto now = steady_clock::now();
    if (last_present_ && now - *last_present_ < period) {
      std::this_thread::sleep_for(period - (now - *last_present_));
      now = steady_clock::now();
    }
    last_present_ = now;
  }

  // Declared first so that it is destroyed last, after the window.
  SdlPads pads_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;
  SDL_Texture* bar_texture_ = nullptr;
  SDL_Texture* list_texture_ = nullptr;
  Image bar_image_, list_image_;      // what the bar and list textures hold
  Image bar_scratch_, list_scratch_;  // the menu drawn for this frame
  bool list_open_ = false;
  int list_x_ = 0, list_y_ = 0;
  bool picture_ready_ = false;  // the picture texture holds the last frame
  bool show_all_ = true;        // the next present draws the window whole
  ScaleFilter filter_shown_ = ScaleFilter::Linear;  // the picture texture's
  bool video_started_ = false;
  bool closed_ = false;
  bool text_input_on_ = false;
  int bar_shown_ = 0;
  int refresh_ = kFallbackRefresh;
  std::optional<double> density_;  // read on first use
  std::pair<int, int> requested_{0, 0};  // the window size last asked for
  std::optional<std::pair<int, int>> position_;
  std::optional<Image> icon_;
  int pressed_buttons_ = 0, deferred_buttons_ = 0;  // within the current pump
  std::set<int> pressed_keys_;
  std::vector<int> deferred_keys_;
  std::chrono::steady_clock::time_point start_;
  std::optional<std::chrono::steady_clock::time_point> last_present_;
};

}  // namespace

std::unique_ptr<Platform> make_sdl_platform() { return std::make_unique<SdlPlatform>(); }

}  // namespace quor::kit
