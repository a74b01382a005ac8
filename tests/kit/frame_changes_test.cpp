// The changed areas between two frames, which a window of software presents
// uploads instead of the whole picture: every changed pixel is inside them,
// nearby rows share one, an unchanged frame has none, and the kit hands them
// to a backend that asks for them.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kit/headless/headless.h"
#include "kit/kit_internal.h"
#include "kit/platform.h"

namespace quor::kit {
namespace {

constexpr int kSide = 40;

Image frame_of(int width, int height, std::uint32_t fill) {
  Image image;
  image.width = width;
  image.height = height;
  image.has_alpha = false;
  // One factor is widened before the multiplication, so the product is formed in size_t and not in
  // int.
  image.pixels.assign(static_cast<std::size_t>(width) * height, fill);
  return image;
}

void set(Image& image, int x, int y, std::uint32_t value) {
  image.pixels[static_cast<std::size_t>(y) * image.width + x] = value;
}

// Rectangles are half open: {5, 7, 1, 1} holds pixel (5, 7) and neither (6, 7) nor (5, 8).
bool inside(const std::vector<PixelRect>& rects, int x, int y) {
  for (const PixelRect& r : rects)
    if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
  return false;
}

struct Case {
  const char* what;
  std::vector<std::pair<int, int>> changed;  // pixels given a new colour
  // Compared as a whole vector, so the order counts too: rectangles are listed from the top of the
  // frame down.
  std::vector<PixelRect> expected;
};

TEST(FrameChanges, ChangedPixelsGiveTheirRectangles) {
  // In the shared case the changes at (30, 3) and (2, 11) span columns 2 to 30 and rows 3 to 11,
  // giving 29 by 9. One row further apart they stay two single pixels. Within a row the span runs
  // from the first change to the last, so two end pixels yield all 40 columns.
  const std::vector<Case> cases = {
      {"nothing", {}, {}},
      {"one pixel", {{5, 7}}, {{5, 7, 1, 1}}},
      {"the corners of the frame", {{0, 0}, {39, 39}}, {{0, 0, 1, 1}, {39, 39, 1, 1}}},
      {"rows 8 apart share one", {{30, 3}, {2, 11}}, {{2, 3, 29, 9}}},
      {"rows 9 apart do not", {{30, 3}, {2, 12}}, {{30, 3, 1, 1}, {2, 12, 1, 1}}},
      {"a whole row", {{0, 20}, {39, 20}}, {{0, 20, 40, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image shown = frame_of(kSide, kSide, 0xFF102030);
    Image frame = shown;
    for (auto [x, y] : c.changed) set(frame, x, y, 0xFFFFFFFF);
    FrameChanges changes = take_frame_changes(shown, frame);
    EXPECT_FALSE(changes.whole);
    EXPECT_EQ(changes.rects, c.expected);
    // The call has a second effect: it brings the shown copy up to the new frame, ready for the
    // next comparison.
    EXPECT_EQ(shown.pixels, frame.pixels);
  }
}

// Scattered changes over many frames: each frame's rectangles hold every
// pixel that differs from the frame before, and the kept copy follows.
TEST(FrameChanges, EveryChangedPixelIsCoveredFrameAfterFrame) {
  Image shown = frame_of(kSide, kSide, 0xFF000000);
  Image frame = shown;
  take_frame_changes(shown, frame);
  std::uint32_t seed = 12345;
  // A fixed seed makes each run draw the same pixels. The unsigned product wraps by definition,
  // the comma returns the second expression, and the shift drops the low bits, which repeat
  // soonest in such a generator. The remainder keeps the index below 1600.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % (kSide * kSide); };
  for (int round = 0; round < 50; ++round) {
    Image before = frame;
    // Between 0 and 6 pixels flip, so rounds 0, 7, 14 and so on test an unchanged frame. Flipping
    // one pixel twice restores it, which is why the check below compares with the earlier frame
    // instead of noting the drawn positions.
    for (int n = 0; n < round % 7; ++n) frame.pixels[next()] ^= 0x00FFFFFF;
    FrameChanges changes = take_frame_changes(shown, frame);
    ASSERT_FALSE(changes.whole);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        std::size_t at = static_cast<std::size_t>(y) * kSide + x;
        if (before.pixels[at] != frame.pixels[at]) {
          // Coverage is required in one direction: a rectangle may also hold pixels that did not
          // change, as happens when rows are joined.
          ASSERT_TRUE(inside(changes.rects, x, y)) << "round " << round << " pixel " << x << "," << y;
        }
      }
    }
    for (const PixelRect& r : changes.rects) {
      EXPECT_GE(r.x, 0);
      EXPECT_GE(r.y, 0);
      EXPECT_LE(r.x + r.width, kSide);
      EXPECT_LE(r.y + r.height, kSide);
    }
    // A copy that lagged behind would make the next round compare with an older picture, so the
    // test stops at the first difference.
    ASSERT_EQ(shown.pixels, frame.pixels);
  }
}

TEST(FrameChanges, ANewSizeIsWhollyNew) {
  Image shown = frame_of(kSide, kSide, 0xFF000000);
  // The fill is the same and one column is added, so the size alone must cause the whole upload.
  // The kept copy has to take on the new width as well.
  Image frame = frame_of(kSide + 1, kSide, 0xFF000000);
  FrameChanges changes = take_frame_changes(shown, frame);
  EXPECT_TRUE(changes.whole);
  EXPECT_EQ(shown.width, kSide + 1);
  EXPECT_EQ(shown.pixels, frame.pixels);
}

// A headless display that asks for the changes and keeps what it was given.
class ChangesSeen : public Platform {
 public:
  // The list is held by reference and belongs to the test, so it must outlive this object. The
  // test below declares it before the kit, which is therefore destroyed first, together with the
  // platform it owns.
  explicit ChangesSeen(std::vector<FrameChanges>& seen) : inner_(make_headless_platform()), seen_(seen) {}
  // Returning true is how a backend asks for changes.
  bool shows_changes_only() const override { return true; }
  void present(Kit& kit, const Image& frame, const FrameChanges& changes) override {
    // Recorded before forwarding, so seen holds one entry a present, in order.
    seen_.push_back(changes);
    inner_->present(kit, frame, changes);
  }
  int open(Kit& kit) override { return inner_->open(kit); }
  void close(Kit& kit) override { inner_->close(kit); }
  int pump(Kit& kit) override { return inner_->pump(kit); }
  int now_ms() override { return inner_->now_ms(); }
  int apply_display(Kit& kit) override { return inner_->apply_display(kit); }
  void set_window_position(Kit& kit, int x, int y) override { inner_->set_window_position(kit, x, y); }
  void set_window_icon(Kit& kit, const Image& icon) override { inner_->set_window_icon(kit, icon); }
  double current_scale(Kit& kit) override { return inner_->current_scale(kit); }
  std::vector<DisplayMode> display_modes() override { return inner_->display_modes(); }
  void desktop_size(int& width, int& height) override { inner_->desktop_size(width, height); }
  void work_area_size(int& width, int& height) override { inner_->work_area_size(width, height); }
  int refresh_rate() override { return inner_->refresh_rate(); }
  void show_message_box(std::string_view title, std::string_view message) override {
    inner_->show_message_box(title, message);
  }

 private:
  std::unique_ptr<Platform> inner_;
  std::vector<FrameChanges>& seen_;
};

TEST(FrameChanges, TheKitHandsABackendWhatChangedSinceItsLastPresent) {
  std::vector<FrameChanges> seen;
  Kit kit;
  // Installed before the mode is set and the kit initialised, so both calls already reach this
  // backend.
  kit.platform = std::make_unique<ChangesSeen>(seen);
  ASSERT_EQ(set_graphics_mode(kit, 64, 48), 0);
  ASSERT_EQ(init(kit), 0);
  present(kit);                         // the first frame: all of it
  present(kit);                         // the same again: nothing
  // The last two coordinates are an exclusive corner: 10 to 14 and 20 to 22 make a box 4 wide and
  // 2 high, the rectangle expected at the end.
  fill_rect(kit, 10, 20, 14, 22, 0xFF8000);
  present(kit);                         // the filled box alone
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[0].whole);
  EXPECT_FALSE(seen[1].whole);
  EXPECT_TRUE(seen[1].rects.empty());
  EXPECT_FALSE(seen[2].whole);
  EXPECT_EQ(seen[2].rects, (std::vector<PixelRect>{{10, 20, 4, 2}}));
}

}  // namespace
}  // namespace quor::kit
