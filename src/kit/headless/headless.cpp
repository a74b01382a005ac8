// The headless backend: nothing is shown, time is virtual and input comes
// from queued events (headless.h describes the rules).
#include "kit/headless/headless.h"

#include <algorithm>

#include "kit/audio.h"
#include "kit/density.h"
#include "kit/kit_internal.h"

namespace quor::kit {

namespace {

constexpr int kReadsPerMillisecond = 64;

// The nine sizes in 32 bits, then the same nine in 16 bits: 18 modes.
std::vector<DisplayMode> typical_modes() {
  const int sizes[][2] = {{640, 480},   {800, 600},   {1024, 768},  {1280, 720}, {1280, 800},
                          {1280, 1024}, {1366, 768},  {1600, 900},  {1920, 1080}};
  std::vector<DisplayMode> modes;
  for (int bits : {32, 16}) {
    for (const auto& size : sizes) modes.push_back({size[0], size[1], bits});
  }
  return modes;
}

// queue() turns scripted events into pending_, pump() applies those whose frame has been reached,
// and present() advances the frame count and the clock. Events of later frames therefore wait
// until something is presented, however often pump() runs.
class HeadlessPlatform final : public Platform {
 public:
  explicit HeadlessPlatform(const HeadlessOptions& options) : options_(options) {
    // Filled in once here, so the full screen check and display_modes() work from the same list.
    if (options_.modes.empty()) options_.modes = typical_modes();
    // A negative step counts as 0, with which only clock reads move the time.
    options_.ms_per_frame = std::max(0, options_.ms_per_frame);
  }

  int open(Kit& kit) override {
    // Starting in an impossible full screen mode falls back to a window and still succeeds;
    // apply_display() reports -1 for the same case.
    if (kit.display.fullscreen && !fullscreen_possible(kit.display)) kit.display.fullscreen = false;
    return 0;
  }
  void close(Kit&) override {}

  int pump(Kit& kit) override {
    // Events come before the two end tests, so a close due now ends the run in this very pump.
    apply_due_events(kit);
    if (closed_) return -1;
    // A negative limit means none. A limit of 0 ends the run at the first pump, before anything is
    // presented.
    if (options_.frame_limit >= 0 && presented_ >= options_.frame_limit) return -1;
    return 0;
  }

  void present(Kit& kit, const Image&, const FrameChanges&) override {
    ++presented_;
    // With 16 ms a frame and the last present at 100, the next is due at 116. If clock reads have
    // already brought the time to 120, it stays 120 and the following present is due at 136.
    long long next = last_present_ + options_.ms_per_frame;
    now_ = std::max(now_, next);
    last_present_ = now_;
    // Reads short of a full 64 are dropped here, so they do not carry over into the next frame.
    reads_in_frame_ = 0;
    if (kit.audio) {
      // The buffer is lent to the audio state for this one call and taken back below, so no
      // pointer into this object stays behind in the kit.
      kit.audio->clocked_capture = options_.capture_audio ? &captured_audio_ : nullptr;
      advance_clocked_audio(*kit.audio, now_);
      kit.audio->clocked_capture = nullptr;
    }
  }

  bool clocked_audio() const override { return true; }

  int now_ms() override {
    // Counts before testing, so the 64th read itself returns the raised time and the 63 before it
    // do not.
    if (++reads_in_frame_ % kReadsPerMillisecond == 0) ++now_;
    return static_cast<int>(now_);
  }

  LocalTime local_time() override {
    // Without a fixed date this is the real clock, and what a run sees then differs from one run
    // to the next.
    if (!options_.fixed_date) return system_local_time();
    // Whole seconds only: at clock 1999 the date has moved on by one second.
    return add_seconds(options_.date, now_ / 1000);
  }

  int apply_display(Kit& kit) override {
    // Only answers whether the state is possible; kit.display is left as it is for the caller to
    // restore or keep.
    return kit.display.fullscreen && !fullscreen_possible(kit.display) ? -1 : 0;
  }
  void set_window_position(Kit&, int, int) override {}
  void set_window_icon(Kit&, const Image&) override {}
  double current_scale(Kit& kit) override { return kit.display.scale; }
  std::vector<DisplayMode> display_modes() override { return options_.modes; }
  void desktop_size(int& width, int& height) override {
    width = options_.desktop_width;
    height = options_.desktop_height;
  }
  void work_area_size(int& width, int& height) override {
    width = options_.work_area_width;
    height = options_.work_area_height;
  }
  int refresh_rate() override { return options_.refresh_rate; }
  double density_scale() override { return density_factor({options_.dpi, {}, {}}); }
  // Nothing is shown: the box is kept for whoever ran the kit to read.
  void show_message_box(std::string_view title, std::string_view message) override {
    message_boxes_.push_back({std::string(title), std::string(message)});
  }

  bool open_address(std::string_view utf8) override {
    opened_addresses_.emplace_back(utf8);
    return true;
  }

  // Clicks and one-frame keys become their press and their release a frame later.
  void queue(std::vector<InputEvent> events) {
    for (InputEvent& event : events) {
      using Kind = InputEvent::Kind;
      if (event.kind == Kind::Click) {
        // The move must come first, because a press carries no position and is applied at the
        // kit's current mouse position. A click at frame 5 becomes a move and a press at 5 and a
        // release at 6.
        pending_.push_back({event.frame, Kind::Move, event.x, event.y, 0, {}});
        // A click queued from code with no button set counts as left.
        pending_.push_back({event.frame, Kind::Press, 0, 0, event.value ? event.value : kMouseLeft, {}});
        pending_.push_back({event.frame + 1, Kind::Release, 0, 0, event.value ? event.value : kMouseLeft, {}});
      } else if (event.kind == Kind::Key) {
        pending_.push_back({event.frame, Kind::KeyDown, 0, 0, event.value, {}});
        // Held until the next frame, so the key is down between two pumps separated by a present.
        pending_.push_back({event.frame + 1, Kind::KeyUp, 0, 0, event.value, {}});
      } else if (event.kind == Kind::Pad) {
        pending_.push_back({event.frame, Kind::PadDown, 0, 0, event.value, {}});
        pending_.push_back({event.frame + 1, Kind::PadUp, 0, 0, event.value, {}});
      } else {
        pending_.push_back(std::move(event));
      }
    }
    // Sorts new events in among those still waiting. It must be stable: within one frame the queue
    // order decides, and a click's press has to stay behind its move.
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
  }

  int presented() const { return presented_; }
  const std::vector<std::int16_t>& captured_audio() const { return captured_audio_; }
  const std::vector<ShownMessageBox>& message_boxes() const { return message_boxes_; }
  const std::vector<std::string>& opened_addresses() const { return opened_addresses_; }

 private:
  bool fullscreen_possible(const DisplayState& display) const {
    // Size and depth must all match one entry: a list with 640x480 in 16 bits only does not allow
    // 640x480 in 32.
    return !options_.fail_fullscreen && std::any_of(options_.modes.begin(), options_.modes.end(), [&](const DisplayMode& m) {
      return m.width == display.width && m.height == display.height && m.bits == display.bits;
    });
  }

  // The virtual window: the graphics mode times the scale plus the menu bar,
  // or the desktop in full screen.
  PointerEvent pointer(Kit& kit, int x, int y) const {
    int width = options_.desktop_width, height = options_.desktop_height;
    // In a window the desktop size set above is replaced by the size the kit asks for; in full
    // screen it stands.
    if (!kit.display.fullscreen) requested_window_size(kit, width, height);
    WindowLayout layout = layout_window(kit, width, height);
    PointerEvent event;
    event.x = x;
    event.y = y;
    // The script gives drawing-surface coordinates; the matching window position is worked out
    // from the layout, so the event carries both.
    surface_to_window(layout, x, y, event.window_x, event.window_y);
    return event;
  }

  void apply(Kit& kit, const InputEvent& event) {
    using Kind = InputEvent::Kind;
    switch (event.kind) {
      case Kind::Move: deliver_mouse_move(kit, pointer(kit, event.x, event.y)); break;
      case Kind::Press:
      case Kind::Release:
        // Uses the position the kit holds at this moment, so a script moves the mouse before it
        // presses.
        deliver_button(kit, pointer(kit, kit.input.mouse_x, kit.input.mouse_y), event.value,
                       event.kind == Kind::Press);
        break;
      case Kind::KeyDown: deliver_key(kit, event.value, true); break;
      case Kind::KeyUp: deliver_key(kit, event.value, false); break;
      case Kind::Wheel: deliver_wheel(kit, event.value); break;
      case Kind::Drop: deliver_drop(kit, event.text); break;
      // Only sets the flag: other events due in the same pump are still applied. Nothing clears
      // it, so each later pump returns -1 too.
      case Kind::Close: closed_ = true; break;
      case Kind::Text: deliver_text(kit, event.text); break;
      case Kind::PadDown:
      case Kind::PadUp:
        // The controller is announced before its first button or axis event is delivered.
        connect_pad(kit);
        deliver_pad_button(kit, event.value, event.kind == Kind::PadDown);
        break;
      case Kind::PadAxis:
        connect_pad(kit);
        deliver_pad_axis(kit, event.value, event.amount);
        break;
      case Kind::Click:
      case Kind::Key:
      case Kind::Pad: break;  // split by `queue`
    }
  }

  // The scripted controller is plugged in by its first event.
  static void connect_pad(Kit& kit) {
    if (kit.input.pads == 0) deliver_pad_count(kit, 1);
  }

  void apply_due_events(Kit& kit) {
    // pending_ is sorted by frame, so the due events form its front part. The test is <=, so an
    // event queued late for a frame already past is applied at the next pump.
    std::size_t due = 0;
    while (due < pending_.size() && pending_[due].frame <= presented_) ++due;
    for (std::size_t i = 0; i < due; ++i) apply(kit, pending_[i]);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(due));
  }

  HeadlessOptions options_;
  std::vector<InputEvent> pending_;  // by frame, in queue order within a frame
  // Serves both as the frame number events are matched against and as the count held against
  // frame_limit.
  int presented_ = 0;
  std::vector<std::int16_t> captured_audio_;
  std::vector<ShownMessageBox> message_boxes_;
  std::vector<std::string> opened_addresses_;
  bool closed_ = false;
  long long now_ = 0;
  // The clock as the last present left it, from which the next step is counted; now_ may run ahead
  // of it through clock reads.
  long long last_present_ = 0;
  long long reads_in_frame_ = 0;
};

// Gives null for another backend, and also when the kit has no platform, so the functions below
// need just one test.
HeadlessPlatform* headless(Kit& kit) { return dynamic_cast<HeadlessPlatform*>(kit.platform.get()); }

}  // namespace

std::unique_ptr<Platform> make_headless_platform(const HeadlessOptions& options) {
  return std::make_unique<HeadlessPlatform>(options);
}

void queue_events(Kit& kit, std::vector<InputEvent> events) {
  if (HeadlessPlatform* platform = headless(kit)) platform->queue(std::move(events));
}

int presented_frames(Kit& kit) {
  HeadlessPlatform* platform = headless(kit);
  return platform ? platform->presented() : 0;
}

const std::vector<std::int16_t>& captured_audio(Kit& kit) {
  // The function returns a reference, so another backend needs an empty list that outlives the
  // call. For a headless kit the reference is to the platform's own list, which ends with the
  // platform.
  static const std::vector<std::int16_t> none;
  HeadlessPlatform* platform = headless(kit);
  return platform ? platform->captured_audio() : none;
}

const std::vector<std::string>& opened_addresses(Kit& kit) {
  static const std::vector<std::string> none;
  HeadlessPlatform* platform = headless(kit);
  return platform ? platform->opened_addresses() : none;
}

const std::vector<ShownMessageBox>& shown_message_boxes(Kit& kit) {
  static const std::vector<ShownMessageBox> none;
  HeadlessPlatform* platform = headless(kit);
  return platform ? platform->message_boxes() : none;
}

}  // namespace quor::kit
