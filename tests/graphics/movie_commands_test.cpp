// ANIM playing a movie made in the test: the picture due, stretched over the
// screen, on the same frame numbers on every run; the story held until the
// movie ends; the movie volume rule; missing and damaged files.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "commands_rig.h"
#include "graphics/objects.h"
#include "graphics/rebuild.h"
#include "kit/audio.h"
#include "kit/movie.h"
#include "support/movie_fixture.h"
#include "support/paths.h"

namespace quor {
namespace {

// A 64 x 48 screen whose sound is mixed by the virtual clock, full volumes.
std::unique_ptr<test::CommandRig> movie_rig() {
  auto rig = std::make_unique<test::CommandRig>();
  EXPECT_EQ(kit::open_audio(rig->g.kit), 0);
  rig->g.g(kSettingMasterVolume) = 255;
  rig->g.g(kSettingLoopEffectVolume) = 255;
  return rig;
}

// Ten pictures at 10 a second over a second of sound, at half the screen's
// size (the composer stretches it).
std::filesystem::path ten_pictures(const std::string& name) {
  const auto path = test::fresh_temp_dir("anim_" + name) / "OPENING.webm";
  test::write_test_movie(path, {.width = 32, .height = 24, .frame_count = 10, .sound_ms = 1000});
  return path;
}

struct Played {
  std::vector<int> pictures;  // picture index at the screen's far corner, per frame while held
  int held_frames = 0;
};

Played play(test::CommandRig& rig, const std::string& source) {
  Played played;
  rig.start(test::CommandRig::compile(source));
  rig.frame();  // ANIM runs, and the movie's first picture is composed
  while (rig.g.e.state.blocking_visual == kBlockingUncuttable && played.held_frames < 400) {
    played.pictures.push_back(test::test_movie_picture(rig.pixel(63, 47)));
    EXPECT_FALSE(rig.ended()) << "the story waits for the movie";
    const std::int64_t clock = kit::movie_stats(rig.g.kit).clock_ms;
    EXPECT_EQ(played.pictures.back(), std::min<std::int64_t>(clock / 100, 9)) << "frame " << played.held_frames;
    rig.frame();
    ++played.held_frames;
  }
  return played;
}

TEST(MovieCommands, AnimPlaysTheMovieStretchedOverTheScreenAndHoldsTheStory) {
  const auto path = ten_pictures("plays");
  auto rig = movie_rig();
  const Played first = play(*rig, "@ANIM #" + path.string());
  // A second of movie at 16 ms a frame; every picture shown, in order.
  EXPECT_NEAR(first.held_frames, 63, 2);
  ASSERT_FALSE(first.pictures.empty());
  EXPECT_EQ(first.pictures.front(), 0);
  EXPECT_EQ(first.pictures.back(), 9);
  EXPECT_TRUE(std::is_sorted(first.pictures.begin(), first.pictures.end()));
  EXPECT_FALSE(kit::movie_open(rig->g.kit));
  EXPECT_EQ(rig->g.e.objects.movie_drawable, kit::kNoHandle);
  EXPECT_TRUE(rig->run_to_end(3)) << "the story goes on once the movie has ended";

  // The same pictures on the same frames on a second run.
  auto again = movie_rig();
  EXPECT_EQ(play(*again, "@ANIM #" + path.string()).pictures, first.pictures);
}

TEST(MovieCommands, TheMovieFolderIsSearchedWithoutRegardToCase) {
  const auto path = ten_pictures("folder");
  auto rig = movie_rig();
  rig->g.e.archives.animation_folder = path.parent_path().string() + "/";
  const Played played = play(*rig, "@ANIM opening.WEBM");
  EXPECT_GT(played.held_frames, 50);
  EXPECT_TRUE(rig->g.take_reports().empty());
}

TEST(MovieCommands, TheMovieSoundPlaysAtTheMovieVolume) {
  // G90 x G94 / 6, at most 10000 (full scale).
  struct Case {
    int master, loop_effect;
    float gain;
  } cases[] = {{255, 255, 1.0f}, {200, 150, 0.5f}, {120, 100, 0.2f}, {0, 255, 0.0f}};
  const auto path = ten_pictures("volume");
  for (const Case& c : cases) {
    auto rig = movie_rig();
    rig->g.g(kSettingMasterVolume) = c.master;
    rig->g.g(kSettingLoopEffectVolume) = c.loop_effect;
    rig->start(test::CommandRig::compile("@ANIM #" + path.string()));
    rig->frame();
    ASSERT_NE(rig->g.kit.audio->movie_stream, nullptr) << c.master << "/" << c.loop_effect;
    EXPECT_FLOAT_EQ(rig->g.kit.audio->movie_stream->gain.load(), c.gain) << c.master << "/" << c.loop_effect;
  }
}

TEST(MovieCommands, AMissingOrDamagedMovieIsReportedOnceAndEndsAsIfFinished) {
  const auto dir = test::fresh_temp_dir("anim_bad");
  std::ofstream(dir / "NOISE.WEBM", std::ios::binary) << std::string(3000, '\x5A');
  struct Case {
    const char* name;
    const char* report;
  } cases[] = {{"MISSING.WEBM", "no such movie"}, {"NOISE.WEBM", "not a movie"}};
  for (const Case& c : cases) {
    auto rig = movie_rig();
    rig->g.e.archives.animation_folder = dir.string() + "/";
    ASSERT_TRUE(rig->run(std::string("@ANIM ") + c.name, 2)) << c.name;
    EXPECT_EQ(rig->g.e.state.blocking_visual, kBlockingNone);
    EXPECT_FALSE(kit::movie_open(rig->g.kit));
    const std::vector<std::string> reports = rig->g.take_reports();
    ASSERT_EQ(reports.size(), 1u) << c.name;
    EXPECT_NE(reports[0].find(c.report), std::string::npos) << reports[0];
  }
}

TEST(MovieCommands, StoppingTheMovieStopsItsSoundAndLetsTheStoryOn) {
  const auto path = ten_pictures("stop");
  auto rig = movie_rig();
  rig->start(test::CommandRig::compile("@ANIM #" + path.string()));
  for (int i = 0; i < 10; ++i) rig->frame();
  ASSERT_EQ(rig->g.e.state.blocking_visual, kBlockingUncuttable);
  ASSERT_NE(rig->g.kit.audio->movie_stream, nullptr);
  stop_movie(rig->g.e);
  EXPECT_EQ(rig->g.e.state.blocking_visual, kBlockingNone);
  EXPECT_EQ(rig->g.kit.audio->movie_stream, nullptr);
  EXPECT_FALSE(kit::movie_open(rig->g.kit));
  EXPECT_TRUE(rig->run_to_end(2));
}

TEST(MovieCommands, ALostMovieDrawableIsMadeAgainAndTheMovieGoesOn) {
  const auto path = ten_pictures("lost");
  auto rig = movie_rig();
  rig->start(test::CommandRig::compile("@ANIM #" + path.string()));
  for (int i = 0; i < 20; ++i) rig->frame();
  const int before = test::test_movie_picture(rig->pixel(63, 47));
  delete_every_drawable(rig->g.kit);  // as a device loss, then the graphics' share of the rebuild
  forget_graphics_drawables(rig->g.e);
  rebuild_object_drawables(rig->g.e);
  ASSERT_NE(rig->g.e.objects.movie_drawable, kit::kNoHandle);
  rig->frame();
  EXPECT_GE(test::test_movie_picture(rig->pixel(63, 47)), before);
  EXPECT_EQ(rig->g.e.state.blocking_visual, kBlockingUncuttable);
  EXPECT_TRUE(rig->run_to_end(60)) << "the movie ends as it would have";
}

}  // namespace
}  // namespace quor
