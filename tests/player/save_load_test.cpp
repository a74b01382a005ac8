// Saving and loading whole games on the engine rig: a scene saved, changed
// and loaded comes back field for field and pixel for pixel.
#include <gtest/gtest.h>

#include <functional>

#include "core/frame.h"
#include "graphics/layers.h"
#include "graphics/objects.h"
#include "graphics/transition.h"
#include "core/quick_actions.h"
#include "save_rig.h"
#include "sound/channels_rig.h"
#include "screens/dialog.h"
#include "text/choices.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

constexpr char kScene[] = R"(@BG ROOM,0
@SPR A,0
@FACE F,0
@OVR S00F4,0
@OBJECT ON
@OBJ_LOAD 0,O1
@OBJ_SET 0,40,50
@MASK RULEPIC
@SPECIAL 1
@TITLE 第一章
!V5 = 7
!D3 = -9
!L2 = 300
>$0
一行目です。\
二行目です。
@CLICK
)";

std::vector<std::uint32_t> settled_frame(test::SaveRig& rig) {
  end_transition(rig.e);
  compose_frame(rig.e);
  return rig.kit.back_buffer.pixels;
}

TEST(SaveLoad, ASceneChangedAfterSavingComesBackWhole) {
  test::SaveRig rig("save-round-trip", [](test::TextRig& r) {
    r.add_picture("O1", 20, 20, 0xFF0000FF);
    r.add_painted("RULEPIC", 640, 480, [](int x, int) { return 0xFF000000u | static_cast<std::uint32_t>(x & 0xFF); });
    r.add_picture("SYS_TW2", 300, 140, 0xC0808080);
  });
  rig.e.backlog_lists = {{"old page"}, {"ROOM,#A"}, {"speaker,voice"}};
  rig.run_script(kScene);
  const BacklogLists backlog = rig.e.backlog_lists;
  const std::string speaker = rig.e.typing.speaker;
  ASSERT_FALSE(speaker.empty());
  ASSERT_EQ(rig.e.typing.page_lines.size(), 2u);
  const std::vector<std::uint32_t> saved_frame = settled_frame(rig);
  const auto laid_out = rig.laid_out();
  const int resume = rig.e.interpreter.command_start;  // the page wait runs again
  ASSERT_EQ(save_game(rig.e, 1), 0);

  // Everything the save holds is changed.
  set_background(rig.e, "HALL", -1);
  clear_sprites(rig.e, -1);
  hide_face(rig.e);
  clear_page(rig.e);
  rig.e.vars.v[5] = 1;
  rig.e.vars.d[3] = 2;
  rig.e.vars.l[2] = 3;
  set_overlay(rig.e, "", -1);
  set_object_mode(rig.e, ObjectMode::Clear);
  set_mask(rig.e, "");
  set_frame_picture(rig.e, 0);
  rig.e.state.name_table[kSaveTitleEntry] = "x";
  rig.e.backlog_lists = {};
  clear_speaker(rig.e);
  rig.add_script("OTHER", "@CLICK\n");
  ASSERT_EQ(change_script(rig.e, "OTHER", false), 0);

  ASSERT_EQ(load_game(rig.e, 1), 0);
  EXPECT_EQ(rig.e.layers.background_name, "ROOM");
  EXPECT_EQ(rig.e.layers.slot_count, 1);
  EXPECT_EQ(rig.e.window.face.name, "#F");
  EXPECT_EQ(rig.e.layers.overlay_name, "S00F4");
  EXPECT_EQ(rig.e.objects.pictures, std::vector<std::string>{"O1"});
  EXPECT_EQ(rig.e.transition.mask_name, "RULEPIC");
  EXPECT_EQ(rig.sys(kFrameChoiceVariable), 1);
  EXPECT_EQ(rig.e.state.name_table[kSaveTitleEntry], kit::sjis("第一章"));
  EXPECT_EQ(rig.e.typing.speaker, speaker);
  EXPECT_EQ(rig.e.backlog_lists.texts, backlog.texts);
  EXPECT_EQ(rig.e.backlog_lists.scenes, backlog.scenes);
  EXPECT_EQ(rig.e.backlog_lists.voices, backlog.voices);
  EXPECT_EQ(rig.e.vars.v[5], 7);
  EXPECT_EQ(rig.e.vars.d[3], -9);
  EXPECT_EQ(rig.e.vars.l[2], 300);
  EXPECT_EQ(rig.story().name, "MAIN");
  EXPECT_EQ(rig.story().resume_offset, resume);
  EXPECT_EQ(rig.e.typing.page_lines, (std::vector<std::string>{kit::sjis("一行目です。"), kit::sjis("二行目です。")}));
  EXPECT_EQ(rig.e.transition.kind, 15);
  EXPECT_EQ(rig.laid_out(), laid_out);  // each message where typing put it
  EXPECT_TRUE(settled_frame(rig) == saved_frame);
  EXPECT_EQ(rig.take_reports(), std::vector<std::string>{});
}

constexpr char kChoice[] = R"(!V1 = 0
@SELECT
{
<左へ
	!V1 = 1
<右へ
	!V1 = 2
}
@CLICK
)";

// Picks the first option as a click would.
void choose_first(test::SaveRig& rig) {
  rig.e.state.mouse_x = rig.e.choices.items[0].x1 + 1;
  rig.e.state.mouse_y = rig.e.choices.items[0].y1 + 1;
  hit_test(rig.e);
  choose(rig.e);
}

TEST(SaveLoad, TheMusicStartsAgainFromItsBeginningAndTheLoopingEffectComesBack) {
  test::SaveRig rig("save-music");
  const fs::path game = test::fresh_temp_dir("save-music-game");
  for (const char* folder : {"qx_ogm", "qx_se"}) fs::create_directories(game / folder);
  fs::copy_file(test::sound_fixture("TEST_LOOP"), game / "qx_ogm" / "BGM01.OGG");
  fs::copy_file(test::sound_fixture("TEST_LOW"), game / "qx_se" / "RAIN.OGG");
  rig.e.archives.second_music_folder = (game / "qx_ogm").string() + "/";
  rig.e.archives.effect_folders[0] = (game / "qx_se").string() + "/";
  for (int k = kSettingMasterVolume; k <= kSettingLoopEffectVolume; ++k) rig.g(k) = 255;
  init_sound(rig.e, SoundDevice::None);
  rig.run_script("@BG ROOM,0\n@MUSIC 1\nこんにちは\n@CLICK\n");
  play_loop_effect(rig.e, "RAIN");
  auto mix = [&](std::size_t frames) {
    std::vector<float> out(frames * 2);
    kit::mix_audio(*rig.kit.audio, out.data(), static_cast<int>(frames));
    return out;
  };
  mix(5000);
  ASSERT_EQ(rig.sys(kCurrentMusic), 1);
  ASSERT_EQ(save_game(rig.e, 1), 0);
  stop_loop_effect(rig.e);
  mix(5000);  // the same music plays on, 10000 frames in

  ASSERT_EQ(load_game(rig.e, 1), 0);
  EXPECT_EQ(rig.sys(kCurrentMusic), 1);
  EXPECT_EQ(rig.e.sound.loop_effect_name, "RAIN");
  EXPECT_GE(rig.e.sound.loop_effect, 0);
  // The music from its first frame, with nothing else playing.
  stop_loop_effect(rig.e);
  EXPECT_TRUE(test::plays(mix(2000), "TEST_LOOP", 0, channel_volume(rig.e, rig.g(kSettingMusicVolume)), true));
}

TEST(SaveLoad, AGameSavedDuringAChoiceShowsTheChoiceAgain) {
  test::SaveRig rig("save-choice");
  rig.run_script(kChoice);
  ASSERT_EQ(rig.e.state.scene_mode, kSceneChoice);
  const int depth = rig.e.interpreter.block_depth;
  // Opening the choice made the automatic save; the player saves too.
  ASSERT_TRUE(rig.exists(91));
  ASSERT_EQ(save_game(rig.e, 1), 0);
  EXPECT_EQ(rig.read(1).s[kBlockDepthVariable - kCodeS], depth - 1);
  EXPECT_EQ(rig.read(91).s[kBlockDepthVariable - kCodeS], depth - 1);

  for (int slot : {1, 91}) {
    choose_first(rig);
    end_transition(rig.e);
    rig.story_frames(5);
    ASSERT_EQ(rig.var(1), 1) << slot;
    ASSERT_EQ(load_game(rig.e, slot), 0) << slot;
    EXPECT_EQ(rig.e.state.scene_mode, kSceneStory) << slot;
    end_transition(rig.e);
    rig.story_frames(5);  // the choice command runs again
    EXPECT_EQ(rig.e.state.scene_mode, kSceneChoice) << slot;
    EXPECT_EQ(rig.e.interpreter.block_depth, depth) << slot;
    EXPECT_EQ(rig.e.choices.count, 2) << slot;
    EXPECT_EQ(rig.var(1), 0) << slot;
  }
  // Chosen after the load, the option runs and its block closes as usual.
  choose_first(rig);
  end_transition(rig.e);
  rig.story_frames(5);
  EXPECT_EQ(rig.var(1), 1);
  EXPECT_EQ(rig.e.interpreter.block_depth, depth - 1);
}

// What the engine holds that a refused load must leave alone.
struct Snapshot {
  std::vector<std::int16_t> v;
  std::vector<std::int32_t> s, g;
  std::vector<std::uint8_t> marks;
  std::string background, script;
  std::vector<std::string> page;
  int resume = 0;
  explicit Snapshot(test::SaveRig& rig)
      : v(rig.e.vars.v), s(rig.e.vars.s), g(rig.e.vars.g), marks(rig.e.vars.read_marks),
        background(rig.e.layers.background_name), script(rig.story().name), page(rig.e.typing.page_lines),
        resume(rig.story().resume_offset) {}
  bool operator==(const Snapshot&) const = default;
};

TEST(SaveLoad, ADamagedSlotIsRefusedAndChangesNothing) {
  test::SaveRig rig("save-damaged");
  rig.add_script("CALLER", "@CALL MAIN\n@CLICK\n");
  rig.add_script("MAIN", kScene);
  ASSERT_EQ(change_script(rig.e, "CALLER", false), 0);
  rig.story_frames(50);
  ASSERT_EQ(rig.e.interpreter.call_level, 1);
  ASSERT_EQ(save_game(rig.e, 1), 0);
  const std::vector<std::uint8_t> good = rig.bytes(1);

  using Change = std::function<void(SlotGame&)>;
  auto at = [](SlotGame& g, int number) -> std::int32_t& { return g.s[static_cast<std::size_t>(number - kCodeS)]; };
  struct Case {
    const char* name;
    Change change;                                         // on the file's contents, or
    std::function<void(std::vector<std::uint8_t>&)> bytes;  // on its bytes
    const char* reason;
  } cases[] = {
      {"a story script the game does not have", [](SlotGame& g) { g.story_script = "NOWHERE"; }, {}, "no script NOWHERE"},
      {"a caller script the game does not have", [](SlotGame& g) { g.call_scripts[0] = "GONE"; }, {}, "no script GONE"},
      {"call level 10", [&](SlotGame& g) { at(g, kCallLevelVariable) = 10; }, {}, "call level"},
      {"a negative call level", [&](SlotGame& g) { at(g, kCallLevelVariable) = -1; }, {}, "call level"},
      {"block depth 10", [&](SlotGame& g) { at(g, kBlockDepthVariable) = 10; }, {}, "block depth"},
      {"a call level's block depth of 12", [&](SlotGame& g) { at(g, kEntryDepthVariables + 3) = 12; }, {}, "block depth of call level 3"},
      {"a resume offset past the script", [&](SlotGame& g) { at(g, kCommandStartVariable) = 60000; }, {}, "resume offset"},
      {"a return offset past the caller", [&](SlotGame& g) { at(g, kReturnOffsetVariables) = -4; }, {}, "return offset"},
      {"six sprite slots", [&](SlotGame& g) { at(g, kSpriteCountVariable) = 6; }, {}, "sprite slot count"},
      {"name plate state 3", [&](SlotGame& g) { at(g, kNamePlateVariable) = 3; }, {}, "name plate"},
      {"32 object pictures", [](SlotGame& g) { g.objects.fill("P"); }, {}, "object pictures"},
      {"301 backlog entries", [](SlotGame& g) { g.backlog.assign(301, {"a", "b", "c"}); }, {}, "backlog"},
      {"a file cut short", {}, [](auto& b) { b.resize(b.size() - 1); }, "was expected"},
      {"a file too long", {}, [](auto& b) { b.push_back(0); }, "larger than a save"},
      {"no terminator in the string area", {}, [](auto& b) { std::fill(b.begin() + 2, b.begin() + 32768, 'x'); }, "no end"},
  };
  // The engine moves on before each load.
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = good;
    if (c.change) {
      SlotGame game;
      ASSERT_EQ(read_slot_file(bytes, test::kThumbWidth, test::kThumbHeight, game), "");
      c.change(game);
      int saved = 0;
      std::vector<std::uint32_t> thumbnail(test::kThumbWidth * test::kThumbHeight);
      bytes = build_slot_file(game, thumbnail, test::kThumbWidth, test::kThumbHeight, saved);
    } else {
      c.bytes(bytes);
    }
    ASSERT_TRUE(kit::write_file(rig.file(2), bytes)) << c.name;
    rig.e.vars.v[5] = 99;
    rig.e.vars.g[67] = 17;
    set_background(rig.e, "HALL", -1);
    rig.take_reports();
    const Snapshot before(rig);
    EXPECT_EQ(load_game(rig.e, 2), -1) << c.name;
    EXPECT_TRUE(Snapshot(rig) == before) << c.name;
    const std::vector<std::string> reports = rig.take_reports();
    EXPECT_TRUE(test::has_report(reports, "セーブデータが壊れている")) << c.name;
    EXPECT_TRUE(test::has_report(reports, c.reason)) << c.name << ": " << (reports.empty() ? "" : reports[0]);
  }
  // The sound file still loads.
  EXPECT_EQ(load_game(rig.e, 1), 0);
  EXPECT_EQ(rig.e.interpreter.call_level, 1);
  EXPECT_EQ(rig.e.interpreter.calls[0].script, "CALLER");
}

TEST(SaveLoad, AFlippedByteInTheSystemSaveClearsTheMarksOnTheNextStart) {
  test::SaveRig rig("save-system-flip");
  set_bit(rig.e.vars.read_marks, 1234, true);
  set_bit(rig.e.vars.gallery_marks, 77, true);
  write_variable(rig.e.vars, kGameClearedFlag, 1);
  rig.g(kSettingWindowOpacity) = 90;
  rig.g(kSettingMasterVolume) = 33;
  write_system_save(rig.e);

  // A start reads the marks and the settings back.
  test::SaveRig next("save-system-flip-next");
  choose_save_folder(next.e, rig.folder.string());
  read_system_save(next.e);
  EXPECT_TRUE(test_bit(next.e.vars.read_marks, 1234));
  EXPECT_TRUE(test_bit(next.e.vars.gallery_marks, 77));
  EXPECT_EQ(next.var(kGameClearedFlag), 1);
  EXPECT_EQ(next.g(kSettingMasterVolume), 33);

  std::vector<std::uint8_t> bytes = rig.bytes(0);
  bytes[40000] ^= 0x20;
  ASSERT_TRUE(kit::write_file(rig.file(0), bytes));
  test::SaveRig damaged("save-system-flip-damaged");
  choose_save_folder(damaged.e, rig.folder.string());
  damaged.e.config.window_opacity = 180;
  damaged.e.config.default_volumes = {200, 150, 160, 170, 180};
  damaged.take_reports();
  read_system_save(damaged.e);
  EXPECT_FALSE(test_bit(damaged.e.vars.read_marks, 1234));
  EXPECT_FALSE(test_bit(damaged.e.vars.gallery_marks, 77));
  EXPECT_EQ(damaged.var(kGameClearedFlag), 0);
  // The settings are those of a first start.
  EXPECT_EQ(damaged.g(kSettingMasterVolume), 200);
  EXPECT_EQ(damaged.g(kSettingLoopEffectVolume), 180);
  EXPECT_EQ(damaged.g(kSettingWindowOpacity), 180);
  EXPECT_EQ(damaged.g(kSettingAutoSpeed), 127);
  EXPECT_EQ(damaged.g(kSettingTextSpeed), 100);
  EXPECT_TRUE(test::has_report(damaged.take_reports(), "システムセーブが壊れている"));
  // The next write replaces the damaged file with a sound one.
  write_system_save(damaged.e);
  EXPECT_TRUE(system_save_intact(damaged.bytes(0)));
}

TEST(SaveLoad, OnlyAStoryBeingPlayedIsSaved) {
  test::SaveRig rig("save-guards");
  rig.run_script(kScene);
  rig.sys(kPlayStateVariable) = kPlayStateOutside;
  EXPECT_EQ(save_game(rig.e, 1), -1);
  EXPECT_EQ(quick_save(rig.e), -1);
  auto_save(rig.e);
  EXPECT_FALSE(rig.exists(0));
  EXPECT_FALSE(rig.exists(1));
  EXPECT_FALSE(rig.exists(81));
  EXPECT_FALSE(rig.exists(91));
  EXPECT_EQ(save_game(rig.e, 0), 0);  // the system save alone is written any time
  EXPECT_TRUE(rig.exists(0));

  rig.sys(kPlayStateVariable) = kPlayStatePlaying;
  rig.sys(kSaveLockVariable) = 1;
  auto_save(rig.e);
  EXPECT_FALSE(rig.exists(91));
  rig.sys(kSaveLockVariable) = 0;
  auto_save(rig.e);
  EXPECT_TRUE(rig.exists(91));
  EXPECT_EQ(load_game(rig.e, 5), -1);  // a slot with no file: nothing happens
}

TEST(SaveLoad, TheCommandsThatSave) {
  struct Case {
    const char* name;
    const char* script;
    int slot;  // the file that must be there afterwards
  } cases[] = {
      {"GAMECLR keeps the cleared flag in the system save", "@GAMECLR\n@CLICK\n", 0},
      {"EXITGAME writes the system save before it asks", "@EXITGAME\n@CLICK\n", 0},
      // The automatic save comes before the map is looked for.
      {"a click map opening saves automatically", "@CLICKMAP NOMAP\n{\n<a\n!V1 = 1\n<b\n!V1 = 2\n}\n@CLICK\n", 91},
  };
  for (const Case& c : cases) {
    test::SaveRig rig("save-commands");
    rig.run_script(c.script);
    EXPECT_TRUE(rig.exists(c.slot)) << c.name;
    if (c.slot == 0) {
      EXPECT_TRUE(system_save_intact(rig.bytes(0))) << c.name;
      EXPECT_EQ(rig.bytes(0)[68100 + 124] != 0, std::string(c.name).rfind("GAMECLR", 0) == 0) << c.name;
    } else {
      EXPECT_EQ(rig.read(c.slot).s[kBlockDepthVariable - kCodeS], 0) << c.name;  // its block counted as open
    }
  }
}

TEST(SaveLoad, TheQuickButtonsSaveWithANoticeAndLoad) {
  test::SaveRig rig("save-quick-actions");
  rig.run_script(kScene);
  rig.sys(kSaveLockVariable) = 1;
  run_quick_action(rig.e, kActionQuickSave);
  EXPECT_FALSE(rig.exists(81));
  EXPECT_EQ(rig.e.state.dialog_kind, kDialogNone);
  rig.sys(kSaveLockVariable) = 0;
  run_quick_action(rig.e, kActionQuickSave);
  EXPECT_TRUE(rig.exists(81));
  EXPECT_EQ(rig.e.state.dialog_kind, kDialogNotice);
  EXPECT_EQ(rig.e.saves.summaries[81], "2024/05/06 07:08:09\n" + kit::sjis("第一章"));
  close_dialog(rig.e);

  rig.e.vars.v[5] = 0;
  rig.sys(kSaveLockVariable) = 2;
  run_quick_action(rig.e, kActionQuickLoad);
  EXPECT_EQ(rig.e.vars.v[5], 0);
  rig.sys(kSaveLockVariable) = 1;
  run_quick_action(rig.e, kActionQuickLoad);
  EXPECT_EQ(rig.e.vars.v[5], 7);
}

}  // namespace
}  // namespace quor
