// The demo game's viewer, played headless after the story with the demo's
// own events and a visit to each view from the title menu: the gallery
// knows what the story showed, enlarges and pans its pictures, the scene
// recollection plays the falling stars again and comes back, and the music
// room plays the three themes in a ring.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "kit/files.h"
#include "support/paths.h"
#include "support/process.h"

namespace quor {
namespace {

using nlohmann::json;

// After the demo's own events (the story, the staff roll, back at the
// title menu), as docs/viewer.md lists them for the demo.
constexpr const char* kViewerEvents =
    "6860 click 430 667\n"   // the title menu's gallery
    "6900 move 520 260\n"
    "6930 click 520 260\n"   // the street, large
    "6990 click 520 260\n"   // its next picture, the room
    "7020 press right\n7021 release right\n"
    "7040 click 1110 565\n"  // NEXT: page 2
    "7070 click 220 260\n"   // the tall picture pans
    "7300 press right\n7301 release right\n"
    "7320 click 1140 665\n"  // EXIT: the title menu
    "7400 click 640 667\n"   // the scene recollection
    "7440 click 880 250\n"   // the falling stars again
    "7520 click 640 400\n7580 click 640 400\n7640 click 640 400\n7700 click 640 400\n"
    "7820 click 620 665\n"   // M3: the music room
    "7860 click 640 260\n"   // theme 2
    "7880 click 840 445\n"   // NEXT: 3
    "7900 click 840 445\n"   // NEXT: 1
    "7940 click 1140 665\n"; // EXIT
constexpr int kGallery = 6890, kZooming = 6940, kPanning = 7100, kScenes = 7420, kReplaying = 7560,
              kReplayed = 7800, kMusicWrapped = 7920, kLeft = 7960;
constexpr int kFrames = 7970;

json state_at(const std::filesystem::path& dir, int frame) {
  json state = json::parse(kit::read_file_as_string(dir / (std::to_string(frame) + ".json")).value_or(""), nullptr, false);
  return state.is_discarded() ? json{} : state;
}

TEST(DemoViewer, EveryViewIsVisitedAfterTheStory) {
  const std::filesystem::path dir = test::fresh_temp_dir("demo-viewer");
  const std::string events = kit::read_file_as_string(test::source_dir() / "games" / "demo" / "demo.events").value_or("");
  ASSERT_FALSE(events.empty());
  ASSERT_TRUE(kit::write_file(dir / "viewer.events", events + kViewerEvents));
  std::string command = (test::binary_dir() / "tools" / "quor-headless").string() + " --game '" +
                        (test::binary_dir() / "games" / "demo").string() + "' --frames " + std::to_string(kFrames) +
                        " --events '" + (dir / "viewer.events").string() + "' --save-dir '" + (dir / "save").string() + "'";
  for (int frame : {kGallery, kZooming, kPanning, kScenes, kReplaying, kReplayed, kMusicWrapped, kLeft})
    command += " --dump " + std::to_string(frame) + "='" + (dir / (std::to_string(frame) + ".json")).string() + "'";
  const test::CommandRun run = test::run_command(command + " 2>&1");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find(" 0 reports"), std::string::npos) << run.output;

  const json gallery = state_at(dir, kGallery)["viewer"];
  EXPECT_EQ(gallery["open"], true);
  EXPECT_EQ(gallery["view"], 1);
  EXPECT_EQ(gallery["cells"], json({3, 3, 3, 2}));  // the promise on the hill was never shown
  EXPECT_EQ(gallery["percentage"], 81);             // 9 of its 11 pictures
  EXPECT_EQ(state_at(dir, kZooming)["viewer"]["enlarged"]["cell"], 2);
  EXPECT_GT(state_at(dir, kZooming)["viewer"]["enlarged"]["step"].get<int>(), 1);

  const json panning = state_at(dir, kPanning)["viewer"];
  EXPECT_EQ(panning["page"], 1);
  EXPECT_EQ(panning["cells"], json({3, 3, 1, 0}));
  EXPECT_EQ(panning["pan"]["state"], 1);

  EXPECT_EQ(state_at(dir, kScenes)["viewer"]["cells"], json({3, 3}));  // both scenes played in the story
  const json replaying = state_at(dir, kReplaying);
  EXPECT_EQ(replaying["modes"]["scene_mode"], 1);
  EXPECT_EQ(replaying["viewer"]["replay"], true);
  EXPECT_EQ(replaying["script"]["name"], "STORY1");
  const json replayed = state_at(dir, kReplayed);
  EXPECT_EQ(replayed["modes"]["scene_mode"], 5);
  EXPECT_EQ(replayed["viewer"]["view"], 2);
  EXPECT_EQ(replayed["script"]["name"], "STITLE");

  const json music = state_at(dir, kMusicWrapped);
  EXPECT_EQ(music["viewer"]["view"], 3);
  EXPECT_EQ(music["viewer"]["music"], 1);
  EXPECT_EQ(music["variables"]["53808"], 1);
  const json left = state_at(dir, kLeft);
  EXPECT_EQ(left["modes"]["scene_mode"], 1);
  EXPECT_EQ(left["viewer"]["open"], false);
  EXPECT_EQ(left["script"]["name"], "STITLE");
}

}  // namespace
}  // namespace quor
