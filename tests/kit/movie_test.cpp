// Movies: the decoder on files made here, the player on the virtual clock
// (the picture due by the clock on every frame, the same on every run), its
// sound through the mixer at the movie's gain, the worker thread on a clock
// moved by hand, and damaged or missing files.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>
#include <vector>

#include "kit/audio.h"
#include "kit/headless/headless.h"
#include "kit/movie.h"
#include "kit/movie_decoder.h"
#include "kit/platform.h"
#include "support/movie_fixture.h"
#include "support/paths.h"

namespace quor::kit {
namespace {

using test::TestMovie;

std::filesystem::path make_movie(const std::string& name, const TestMovie& movie) {
  const auto path = test::fresh_temp_dir("movie_" + name) / "movie.webm";
  test::write_test_movie(path, movie);
  return path;
}

int picture_in(const Image& image) { return test::test_movie_picture(image.pixels[image.pixels.size() / 2 + image.width / 2]); }

TEST(MovieDecoder, GivesEveryPictureAtItsTimeAndTheSoundAtTheMixersRate) {
  const auto path = make_movie("decoder", {.frame_count = 10, .sound_ms = 1000});
  std::string error;
  MovieDecoderPtr decoder = open_movie_decoder(path.string(), error);
  ASSERT_TRUE(decoder) << error;
  EXPECT_EQ(movie_width(*decoder), 64);
  EXPECT_EQ(movie_height(*decoder), 48);
  EXPECT_TRUE(movie_has_sound(*decoder));
  EXPECT_EQ(movie_frame_interval_ms(*decoder), 100);
  std::vector<MovieFrame> frames;
  std::vector<std::int16_t> sound;
  std::vector<Image> spare;
  int steps = 0;
  while (decode_movie_step(*decoder, frames, sound, spare) == DecodeStep::More) {
    ASSERT_LT(++steps, 10000);
  }
  ASSERT_EQ(frames.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(frames[i].time_ms, 100 * i);
    EXPECT_EQ(frames[i].image.width, 64);
    EXPECT_EQ(picture_in(frames[i].image), i) << std::hex << frames[i].image.pixels[0];
  }
  // A second of sound, stereo at 44.1 kHz (the encoder may pad its last block).
  const double seconds = static_cast<double>(sound.size()) / kMixChannels / kMixRate;
  EXPECT_NEAR(seconds, 1.0, 0.03);
  EXPECT_EQ(damaged_packets(*decoder), 0);
  EXPECT_EQ(decode_movie_step(*decoder, frames, sound, spare), DecodeStep::Ended);
}

struct HeadlessRun {
  std::vector<int> pictures;  // the picture on the drawable after each frame's update
  std::vector<std::int64_t> clocks;
  int frames_to_end = -1;
  MovieStats stats;
  std::vector<std::int16_t> sound;
};

HeadlessRun play_headless(const std::filesystem::path& path, float gain, bool open_sound = true) {
  HeadlessRun run;
  Kit kit;
  HeadlessOptions options;
  options.capture_audio = true;
  kit.platform = make_headless_platform(options);
  EXPECT_EQ(init(kit), 0);
  if (open_sound) {
    EXPECT_EQ(open_audio(kit), 0);
  }
  std::string error;
  EXPECT_EQ(open_movie(kit, path.string(), gain, error), 0) << error;
  int width = 0, height = 0;
  EXPECT_TRUE(movie_size(kit, width, height));
  const int drawable = make_screen_drawable(kit, width, height);
  for (int frame = 0; frame < 400; ++frame) {
    const int playing = update_movie(kit, drawable);
    run.stats = movie_stats(kit);
    if (playing == 0) {
      run.frames_to_end = frame;
      break;
    }
    run.pictures.push_back(picture_in(find_drawable(kit, drawable)->image));
    run.clocks.push_back(run.stats.clock_ms);
    present(kit);
  }
  run.sound = captured_audio(kit);
  return run;
}

TEST(MoviePlayer, HeadlessShowsThePictureDueByTheSoundsClockOnEveryFrame) {
  const auto path = make_movie("headless", {.frame_count = 10, .sound_ms = 1000});
  const HeadlessRun run = play_headless(path, 1.0f);
  ASSERT_FALSE(run.pictures.empty());
  for (std::size_t i = 0; i < run.pictures.size(); ++i) {
    const int due = static_cast<int>(std::min<std::int64_t>(run.clocks[i] / 100, 9));
    EXPECT_EQ(run.pictures[i], due) << "frame " << i << " clock " << run.clocks[i];
  }
  // The sound's clock follows the mixing: 16 ms a frame.
  EXPECT_EQ(run.clocks[0], 0);
  EXPECT_NEAR(static_cast<double>(run.clocks[30]), 30 * 16, 1);
  // The last picture shows its 100 ms and the sound plays out: about a second.
  EXPECT_NEAR(run.frames_to_end * 16, 1000, 40);
  EXPECT_EQ(run.stats.dropped, 0);
  EXPECT_EQ(run.stats.shown, 10);
  EXPECT_LT(run.stats.worst_lateness_ms, 16);  // a picture shows within the 16 ms frame it falls due in

  const HeadlessRun again = play_headless(path, 1.0f);
  EXPECT_EQ(again.pictures, run.pictures);
  EXPECT_EQ(again.sound, run.sound);
}

TEST(MoviePlayer, APictureEveryTwoFramesIsNeverDroppedToKeepTheSoundFed) {
  // 30 pictures a second: the sound kept ahead (a quarter second) spans
  // fewer pictures than the queue may hold, so none is dropped early.
  const auto path = make_movie("thirty", {.frames_per_second = 30, .frame_count = 30, .sound_ms = 1000});
  const HeadlessRun run = play_headless(path, 1.0f);
  ASSERT_FALSE(run.pictures.empty());
  EXPECT_EQ(run.pictures.front(), 0);
  EXPECT_EQ(run.stats.dropped, 0);
  EXPECT_EQ(run.stats.shown, 30);
  for (std::size_t i = 0; i < run.pictures.size(); ++i)
    EXPECT_EQ(run.pictures[i], std::min<std::int64_t>(run.clocks[i] * 30 / 1000, 29) % test::kTestMoviePalette) << i;
}

TEST(MoviePlayer, WithoutSoundOutputThePicturesFollowTheKitsClock) {
  // Silent movie, and a movie with sound on a kit that mixes nothing.
  for (bool with_sound : {false, true}) {
    const auto path = make_movie(with_sound ? "silent_kit" : "silent", {.frame_count = 5, .sound_ms = with_sound ? 500 : 0});
    const HeadlessRun run = play_headless(path, 1.0f, /*open_sound=*/!with_sound);
    ASSERT_GT(run.pictures.size(), 20u);
    for (std::size_t i = 0; i < run.pictures.size(); ++i)
      EXPECT_EQ(run.pictures[i], std::min<std::int64_t>(run.clocks[i] / 100, 4)) << i;
    EXPECT_NEAR(run.frames_to_end * 16, 500, 40) << with_sound;
  }
}

double loudness(const std::vector<std::int16_t>& sound) {
  double sum = 0;
  for (std::int16_t s : sound) sum += static_cast<double>(s) * s;
  return sound.empty() ? 0 : std::sqrt(sum / static_cast<double>(sound.size()));
}

TEST(MoviePlayer, TheSoundIsMixedAtTheMoviesGain) {
  const auto path = make_movie("gain", {.frame_count = 5, .sound_ms = 500});
  const double full = loudness(play_headless(path, 1.0f).sound);
  const double quarter = loudness(play_headless(path, 0.25f).sound);
  // The tone's level (12000 of 32767, sine): about 8485 RMS while it plays,
  // less over the whole run with its silent end.
  EXPECT_GT(full, 4000);
  EXPECT_NEAR(quarter / full, 0.25, 0.01);
  EXPECT_EQ(loudness(play_headless(path, 0.0f).sound), 0);
}

// A platform whose clock the test moves, and which is not clocked: the
// player decodes on its worker thread.
class HandClock : public Platform {
 public:
  std::atomic<int> now{0};
  int open(Kit&) override { return 0; }
  void close(Kit&) override {}
  int pump(Kit&) override { return 0; }
  void present(Kit&, const Image&, const FrameChanges&) override {}
  int now_ms() override { return now.load(); }
  int apply_display(Kit&) override { return 0; }
  void set_window_position(Kit&, int, int) override {}
  void set_window_icon(Kit&, const Image&) override {}
  double current_scale(Kit&) override { return 1; }
  std::vector<DisplayMode> display_modes() override { return {}; }
  void desktop_size(int& w, int& h) override { w = 640, h = 480; }
  void work_area_size(int& w, int& h) override { w = 640, h = 480; }
  int refresh_rate() override { return 60; }
  void show_message_box(std::string_view, std::string_view) override {}
};

// Updates until `picture` shows (the worker decodes meanwhile); false after
// five seconds of real time.
bool wait_for_picture(Kit& kit, int drawable, int picture) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < give_up) {
    update_movie(kit, drawable);
    if (picture_in(find_drawable(kit, drawable)->image) == picture) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(MoviePlayer, TheWorkerDecodesAheadAndLatePicturesAreDropped) {
  const auto path = make_movie("worker", {.frame_count = 10});
  Kit kit;
  auto owned = std::make_unique<HandClock>();
  HandClock& clock = *owned;
  kit.platform = std::move(owned);
  ASSERT_EQ(init(kit), 0);
  std::string error;
  ASSERT_EQ(open_movie(kit, path.string(), 1.0f, error), 0) << error;
  const int drawable = make_screen_drawable(kit, 64, 48);
  ASSERT_TRUE(wait_for_picture(kit, drawable, 0));
  clock.now = 150;
  ASSERT_TRUE(wait_for_picture(kit, drawable, 1));
  clock.now = 650;  // pictures 2 to 5 fell due while nothing updated
  ASSERT_TRUE(wait_for_picture(kit, drawable, 6));
  const MovieStats stats = movie_stats(kit);
  EXPECT_EQ(stats.shown + stats.dropped, 7);
  EXPECT_LT(stats.shown, 7);  // the pictures due together were not all shown
  EXPECT_EQ(update_movie(kit, drawable), 1);
  clock.now = 999;
  ASSERT_TRUE(wait_for_picture(kit, drawable, 9));
  EXPECT_EQ(update_movie(kit, drawable), 1);  // the last picture shows its 100 ms
  clock.now = 1000;  // the worker may still have to find the file's end
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (update_movie(kit, drawable) == 1 && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(update_movie(kit, drawable), 0);
  close_movie(kit);
  EXPECT_FALSE(movie_open(kit));
  EXPECT_EQ(update_movie(kit, drawable), 0);
}

TEST(MoviePlayer, ClosingStopsTheWorkerAndTheSoundAtOnce) {
  const auto path = make_movie("close", {.frame_count = 30, .sound_ms = 3000});
  Kit kit;
  kit.platform = std::make_unique<HandClock>();
  ASSERT_EQ(init(kit), 0);
  kit.audio = std::make_unique<KitAudio>();
  kit.audio->clocked = true;  // something mixes: the sound goes to the ring
  std::string error;
  ASSERT_EQ(open_movie(kit, path.string(), 1.0f, error), 0) << error;
  EXPECT_NE(kit.audio->movie_stream, nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  close_movie(kit);
  EXPECT_EQ(kit.audio->movie_stream, nullptr);
  // A second movie replaces the first.
  ASSERT_EQ(open_movie(kit, path.string(), 1.0f, error), 0) << error;
  ASSERT_EQ(open_movie(kit, path.string(), 1.0f, error), 0) << error;
  EXPECT_TRUE(movie_open(kit));
}

TEST(MoviePlayer, DamagedOrMissingFilesAreRefusedOrEndWithoutHarm) {
  const auto dir = test::fresh_temp_dir("movie_damaged");
  const auto good = make_movie("damaged_source", {.frame_count = 10, .sound_ms = 1000});
  std::ifstream in(good, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 400u);
  auto write = [&](const std::string& name, const std::vector<char>& content) {
    std::ofstream(dir / name, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    return (dir / name).string();
  };
  std::vector<char> flipped = bytes;
  for (std::size_t i = 200; i < flipped.size(); i += 97) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
  const std::vector<char> half(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
  const std::vector<char> head(bytes.begin(), bytes.begin() + 64);
  const std::string text = "#EXTM3U\nfile:///etc/passwd\n";
  struct Case {
    std::string path;
    bool may_open;
  };
  const Case cases[] = {
      {(dir / "missing.webm").string(), false},
      {write("empty.webm", {}), false},
      {write("playlist.m3u8", std::vector<char>(text.begin(), text.end())), false},
      {write("head.webm", head), false},
      {write("half.webm", half), true},
      {write("flipped.webm", flipped), true},
  };
  for (const Case& c : cases) {
    Kit kit;
    kit.platform = make_headless_platform();
    ASSERT_EQ(init(kit), 0);
    ASSERT_EQ(open_audio(kit), 0);
    std::string error;
    const int opened = open_movie(kit, c.path, 1.0f, error);
    if (opened != 0) {
      EXPECT_FALSE(error.empty()) << c.path;
      EXPECT_FALSE(movie_open(kit));
      continue;
    }
    EXPECT_TRUE(c.may_open) << c.path;
    int width = 0, height = 0;
    ASSERT_TRUE(movie_size(kit, width, height));
    const int drawable = make_screen_drawable(kit, width, height);
    int frame = 0;
    while (update_movie(kit, drawable) == 1 && frame < 200) {
      present(kit);
      ++frame;
    }
    EXPECT_LT(frame, 200) << c.path << ": a damaged movie ends no later than the whole one would";
  }
}

}  // namespace
}  // namespace quor::kit
