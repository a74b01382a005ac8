// Frame reuse changes nothing a player sees: the demo game played headless
// with its own event file (every screen, transitions, typing, the staff roll,
// the gallery) shows the same picture at every frame with reuse as without,
// and reuse did take over the frames where nothing moved.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/engine.h"
#include "core/run.h"
#include "kit/files.h"
#include "kit/headless/headless.h"
#include "support/paths.h"

namespace quor {
namespace {

constexpr int kFrames = 8000;  // the whole of demo.events, back to the title and through the viewer

// A hash of every pixel, word by word (a mix of multiply and rotate).
std::uint64_t picture_hash(const kit::Image& frame) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(frame.width) << 32 ^ frame.height;
  for (std::uint32_t p : frame.pixels) {
    h = (h ^ p) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
  }
  return h;
}

struct Play {
  std::vector<std::uint64_t> hashes;  // one per presented frame
  int reused = 0;                     // frames the kit did not draw again
};

Play play_demo(bool reuse, const std::string& name) {
  kit::HeadlessOptions options;
  options.frame_limit = kFrames;
  options.fixed_date = true;
  options.date = {2031, 2, 3, 19, 30, 0};
  kit::Kit kit;
  kit.platform = kit::make_headless_platform(options);
  std::vector<kit::InputEvent> events;
  std::string error;
  auto text = kit::read_file_as_string((test::source_dir() / "games" / "demo" / "demo.events").string());
  EXPECT_TRUE(text && kit::parse_events(*text, events, error)) << error;
  kit::queue_events(kit, std::move(events));
  Engine engine(kit);
  engine.options.game_dir = (test::binary_dir() / "games" / "demo").string();
  engine.options.save_dir = test::fresh_temp_dir(name).string();
  engine.options.single_instance = false;
  engine.options.reuse_frames = reuse;
  Play play;
  kit.on_present = [&](const kit::Image& frame) {
    play.hashes.push_back(picture_hash(frame));
    if (kit.frames.reused) ++play.reused;
  };
  EXPECT_EQ(run_engine(engine), RunResult::Played);
  return play;
}

TEST(FrameReuse, TheDemoShowsTheSamePictureAtEveryFrameWithAndWithoutIt) {
  Play drawn = play_demo(false, "frames-drawn");
  Play reused = play_demo(true, "frames-reused");
  ASSERT_EQ(drawn.hashes.size(), static_cast<std::size_t>(kFrames));
  ASSERT_EQ(reused.hashes.size(), drawn.hashes.size());
  for (std::size_t n = 0; n < drawn.hashes.size(); ++n)
    ASSERT_EQ(reused.hashes[n], drawn.hashes[n]) << "the pictures differ at frame " << n;
  EXPECT_EQ(drawn.reused, 0);
  // The title, the click waits and the screens waiting for a click are still.
  EXPECT_GT(reused.reused, kFrames / 10);
}

}  // namespace
}  // namespace quor
