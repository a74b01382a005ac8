// Blocking effects that run their own loop go through core's inner frame,
// which does the input, the sound work and the picture of every frame: the
// music goes on playing through a long scroll.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "graphics/moves.h"
#include "kit/headless/headless.h"
#include "sound/channels_rig.h"

namespace quor {
namespace {

kit::HeadlessOptions capturing_sound() {
  kit::HeadlessOptions options;
  options.capture_audio = true;  // the kit mixes by the virtual clock and keeps what it mixed
  return options;
}

// A 64 x 48 screen whose sound is mixed as its frames are presented, with a
// looping tone as music 1.
struct MusicRig : test::EngineRig {
  MusicRig() : EngineRig(64, 48, capturing_sound()) {
    test::put_music_archive(e, test::fresh_temp_dir("blocking_loops"), {{1, test::tone_stream(440, 1.5, 0)}});
    for (int k = kSettingMasterVolume; k < kSettingMasterVolume + 5; ++k) setting(e.vars, k) = 255;
    init_sound(e, SoundDevice::Open);
  }
};

// The loudest sample of each presented frame's share of the mixed sound.
std::vector<int> peaks_per_frame(const std::vector<std::int16_t>& mixed, std::size_t from_frame) {
  constexpr std::size_t kSamplesPerFrame = 2 * kit::kMixRate * 16 / 1000;  // stereo, 16 ms
  std::vector<int> peaks;
  for (std::size_t at = from_frame * kSamplesPerFrame; at + kSamplesPerFrame <= mixed.size(); at += kSamplesPerFrame) {
    int peak = 0;
    for (std::size_t i = at; i < at + kSamplesPerFrame; ++i) peak = std::max(peak, std::abs(int{mixed[i]}));
    peaks.push_back(peak);
  }
  return peaks;
}

TEST(BlockingLoops, MusicPlaysOnThroughAScrollLongerThanTheStreamBuffer) {
  MusicRig rig;
  // Travel 400 at one pixel a frame: 6.4 s, longer than the stream's 4 s.
  rig.add_painted("TALL", 64, 448, [](int, int y) { return 0xFF000000u | static_cast<std::uint32_t>(y / 2) << 8; });
  std::vector<std::uint32_t> top_rows;  // the scroll draws its picture through the frame's composer
  rig.kit.on_present = [&](const kit::Image& frame) { top_rows.push_back(frame.pixels[0] & 0xFFFFFF); };
  play_music(rig.e, 1);
  const int before = kit::presented_frames(rig.kit);
  scroll_picture(rig.e, "TALL", 0, 0);
  ASSERT_EQ(kit::presented_frames(rig.kit) - before, 400);
  EXPECT_EQ(top_rows.at(0), 0x00C800u);    // picture row 400 at the top of the screen
  EXPECT_EQ(top_rows.at(100), 0x009600u);  // row 300

  std::vector<int> peaks = peaks_per_frame(kit::captured_audio(rig.kit), before);
  ASSERT_GE(peaks.size(), 399u);
  const auto first_silent = std::find_if(peaks.begin(), peaks.end(), [](int peak) { return peak < 4000; }) - peaks.begin();
  EXPECT_EQ(first_silent, std::ssize(peaks)) << "the music fell silent in frame " << first_silent << " of the scroll";
}

}  // namespace
}  // namespace quor
