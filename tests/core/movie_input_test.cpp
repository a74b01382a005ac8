// A playing movie and the player's hand: a click of either button stops the
// movie and its sound at once and does nothing else; the next click is the
// story's again.
#include <gtest/gtest.h>

#include "graphics/objects.h"
#include "kit/audio.h"
#include "kit/movie.h"
#include "support/movie_fixture.h"
#include "support/paths.h"
#include "support/player_input.h"

namespace quor {
namespace {

TEST(MovieInput, AClickStopsTheMovieAndItsSoundAndDoesNothingElse) {
  const auto path = test::fresh_temp_dir("movie_input") / "m.webm";
  ASSERT_TRUE(test::write_test_movie(path, {.frame_count = 20, .sound_ms = 2000}));
  for (int buttons : {kit::kMouseLeft, kit::kMouseRight}) {
    test::EngineRig rig;
    test::PlayerInput hand{rig};
    ASSERT_EQ(kit::open_audio(rig.kit), 0);
    rig.g(kSettingMasterVolume) = rig.g(kSettingLoopEffectVolume) = 255;
    rig.e.state.text_wait = kWaitPageClick;
    start_movie(rig.e, "#" + path.string(), "");
    ASSERT_EQ(rig.e.state.blocking_visual, kBlockingUncuttable);
    for (int i = 0; i < 5; ++i) rig.frame();
    ASSERT_NE(rig.kit.audio->movie_stream, nullptr);
    EXPECT_FALSE(hand.press(100, 100, buttons)) << buttons;
    EXPECT_FALSE(kit::movie_open(rig.kit));
    EXPECT_EQ(rig.kit.audio->movie_stream, nullptr) << "the sound stops with the pictures";
    EXPECT_EQ(rig.e.objects.movie_drawable, kit::kNoHandle);
    EXPECT_EQ(rig.e.state.blocking_visual, kBlockingNone);
    EXPECT_EQ(rig.e.state.panel_kind, 0) << "the right click opened no panel";
    EXPECT_EQ(rig.e.state.text_wait, kWaitPageClick) << "the page still waits for its click";
  }
}

}  // namespace
}  // namespace quor
