/*
 * Checks what the engine settles before its first frame: frame skipping, window scale, sprite
 * positions, font face and size, text speed and the single-instance lock. The plain tests call one
 * function with tables of inputs and expected results. The GameFolder tests write a binary
 * configuration, a registry file and sometimes a language file into a fresh folder, then run
 * first_startup_stage on a new Engine and read the result from its state, settings, language and
 * atlas. The files have to be in place before that call, and choose_text_font comes after it
 * because it picks between the faces the stage has read.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "core/main_loop.h"
#include "core/run.h"
#include "core/startup.h"
#include "kit/files.h"
#include "kit/host.h"
#include "kit/sjis.h"
#include "support/engine_rig.h"
#include "support/paths.h"

namespace quor {
namespace {

// The expected skip is the elapsed time divided by 16, rounded down: 31 ms gives 1 and 143 ms
// gives 8. From 144 ms, where the division would give 9, the result drops to 0, so a long stall
// skips nothing instead of a burst of frames.
TEST(FrameClock, SkipCountFromFrameTime) {
  struct Case {
    int elapsed, skip;
  } cases[] = {{0, 0}, {15, 0}, {16, 1}, {31, 1}, {32, 2}, {143, 8}, {144, 0}, {1000, 0}};
  for (auto c : cases) EXPECT_EQ(compute_frame_skip(c.elapsed), c.skip) << c.elapsed << " ms";
}

// The density is the wished scale, and the result never exceeds it in these cases. The screen at
// that scale plus 64 rows must fit the work area's height, and the screen alone its width; the
// tighter side shrinks the scale in proportion. For 1280x720 at density 2 the height needed is
// 1440 + 64 = 1504, so 1503 rows give 2 * 1503 / 1504. The 64 is not multiplied by the density.
TEST(Startup, WindowScaleShrinksToTheWorkArea) {
  struct Case {
    int work_width, work_height, screen_width, screen_height;
    double density, scale;
  } cases[] = {
      {1920, 728, 1280, 720, 1.0, 728.0 / 784.0},
      {1920, 784, 1280, 720, 1.0, 1.0},
      {1920, 1040, 1280, 720, 1.0, 1.0},
      {1000, 1040, 1280, 720, 1.0, 1000.0 / 1280.0},  // a game wider than the work area
      {2560, 1504, 1280, 720, 2.0, 2.0},               // just room for twice the screen and the margin
      {2560, 1503, 1280, 720, 2.0, 2.0 * 1503 / 1504},
      {2559, 1560, 1280, 720, 2.0, 2559.0 / 1280.0},
      {1920, 1040, 640, 480, 1.5, 1.5},
      {1920, 1040, 640, 480, 4.0, 4.0 * 1040 / (4 * 480 + 64)},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(window_scale_for(c.work_width, c.work_height, c.screen_width, c.screen_height, c.density), c.scale)
        << c.work_width << "x" << c.work_height << " at density " << c.density;
}

TEST(Startup, StandardSpritePositions) {
  VariableBanks vars;
  set_standard_sprite_positions(vars, 800);
  EXPECT_EQ(system_variable(vars, 53070), 400);
  EXPECT_EQ(system_variable(vars, 53073), 150);
  EXPECT_EQ(system_variable(vars, 53084), 700);
  // The same banks are used again, so this call must overwrite the first layout. Positions do not
  // simply stretch with the width: 53073 goes from 150 to 320, where plain scaling by 1280 / 800
  // would give 240.
  set_standard_sprite_positions(vars, 1280);
  EXPECT_EQ(system_variable(vars, 53073), 320);
  EXPECT_EQ(system_variable(vars, 53071), 440);
  EXPECT_EQ(system_variable(vars, 53080), 140);
}

// Meiryo is chosen only when it is both preferred and installed; otherwise the configured face is
// named. That face is not checked against the installed list, as neither MS face appears in the
// lists given here.
TEST(Startup, DefaultFaceFromConfigurationAndInstalledFonts) {
  GameConfig config;
  const std::string meiryo = kit::sjis("メイリオ");
  std::vector<std::string> with_meiryo = {kit::sjis("ＩＰＡゴシック"), meiryo};
  std::vector<std::string> without = {kit::sjis("ＩＰＡゴシック")};
  config.default_face = 1;
  config.prefer_meiryo = true;
  EXPECT_EQ(choose_default_face(config, with_meiryo), meiryo);
  EXPECT_EQ(choose_default_face(config, without), kit::sjis("ＭＳ ゴシック"));
  config.default_face = 0;
  config.prefer_meiryo = false;
  EXPECT_EQ(choose_default_face(config, with_meiryo), kit::sjis("ＭＳ 明朝"));
  config.default_face = 5;
  EXPECT_EQ(choose_default_face(config, without), "");
}

// Runs a test in a game folder and restores the working directory after.
class GameFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = std::filesystem::current_path();
    dir_ = test::fresh_temp_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  // GoogleTest runs this even when an ASSERT has ended the test body early, so a changed working
  // directory does not leak into the next test.
  void TearDown() override { std::filesystem::current_path(old_dir_); }

  // An ASSERT inside a helper returns from the helper alone: the failure is recorded, but the
  // calling test goes on.
  void write_config(const std::array<std::uint8_t, kConfigSize>& raw) {
    ASSERT_TRUE(kit::write_file(dir_ / "_CONFIG.QRX", raw));
  }
  void write_registry(const std::string& utf8_text) {
    ASSERT_TRUE(kit::write_file(dir_ / "registry.ini", utf8_text));
  }
  // The registry path points into the test's own folder, so the result does not depend on settings
  // stored elsewhere on the machine.
  EngineOptions options() {
    EngineOptions o;
    o.game_dir = dir_.string();
    o.registry_path = (dir_ / "registry.ini").string();
    o.single_instance = false;
    return o;
  }

  std::filesystem::path old_dir_, dir_;
};

// Builds a configuration image with text at fixed offsets: maker at 0, title at 64, section at 160
// and four names of 16 bytes each from 192. Lengths are not checked, so a maker over 64 bytes, a
// title over 96 or a section over 32 would run into the next field.
std::array<std::uint8_t, kConfigSize> config_with(std::string_view maker, std::string_view title,
                                                  std::string_view section) {
  std::array<std::uint8_t, kConfigSize> raw{};
  // Only the characters are copied, without a terminator; the zero-filled array supplies the zero
  // bytes after each text.
  std::memcpy(raw.data(), maker.data(), maker.size());
  std::memcpy(raw.data() + 64, title.data(), title.size());
  std::memcpy(raw.data() + 160, section.data(), section.size());
  std::string names[4] = {kit::sjis("遥"), kit::sjis("湊"), "Kai", ""};
  for (int k = 0; k < 4; ++k) std::memcpy(raw.data() + 192 + 16 * k, names[k].data(), names[k].size());
  // Size code 1 makes the screen 800 pixels wide, and the 180 stored below comes back as setting
  // 67 in the first test that uses this image.
  raw[520] = 1;
  raw[1544] = 180;
  return raw;
}

// The section argument is left empty, so the registry key must be built from the title. The
// registry file is UTF-8 while the title and names here are Shift_JIS, so the matches also depend
// on conversion.
TEST_F(GameFolder, RegistrySectionFallsBackToTheTitleAndNamesChangeOnlyWhenDifferent) {
  std::string title = kit::sjis("星降る坂");
  write_config(config_with("Maker", title, ""));
  write_registry("[Software\\Maker\\星降る坂]\nNAME0 = 遥\nNAME2 = Ren\nFONT = ＩＰＡ明朝\n"
                 "this line is not valid\nNAME3 = Sora\n");
  kit::Kit kit;
  Engine e(kit);
  e.options = options();
  ASSERT_EQ(first_startup_stage(e), 0);
  EXPECT_EQ(e.state.name_table[0], kit::sjis("遥"));  // equal to the default: unchanged
  EXPECT_EQ(e.state.name_table[2], "Ren");
  EXPECT_EQ(e.state.name_table[3], "Sora");  // valid lines after a bad one still count
  // This is a flag and not a count: two names differ from their defaults, yet it is 1.
  EXPECT_EQ(e.state.names_changed, 1);
  EXPECT_EQ(e.atlas.face_name, kit::sjis("ＩＰＡ明朝"));
  EXPECT_EQ(e.state.screen_width, 800);
  EXPECT_EQ(setting(e.vars, 67), 180);
  // Neither the configuration image nor the registry text gives a value for this setting or the
  // next, so both numbers are what startup supplies by itself.
  EXPECT_EQ(setting(e.vars, 69), 127);
  EXPECT_EQ(setting(e.vars, 58), 100);
}

// Both names are present in the registry but equal their defaults, so it is the comparison that
// sets the flag, not the presence of an entry.
TEST_F(GameFolder, NameEqualToItsDefaultLeavesTheFlagClear) {
  write_config(config_with("Maker", "Title", "Sec"));
  write_registry("[Software\\Maker\\Sec]\nNAME1 = 湊\nNAME2 = Kai\n");
  kit::Kit kit;
  Engine e(kit);
  e.options = options();
  ASSERT_EQ(first_startup_stage(e), 0);
  EXPECT_EQ(e.state.names_changed, 0);
}

// A game folder copied from a system that keeps names as typed.
TEST_F(GameFolder, ConfigurationIsFoundInAnyLetterCase) {
  for (const char* name : {"_config.qrx", "_Config.Qrx"}) {
    SCOPED_TRACE(name);
    // Empties the folder first; otherwise the second pass could succeed by finding the file left
    // by the first.
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) std::filesystem::remove(entry.path());
    ASSERT_TRUE(kit::write_file(dir_ / name, config_with("Maker", "Title", "Sec")));
    kit::Kit kit;
    Engine e(kit);
    e.options = options();
    ASSERT_EQ(first_startup_stage(e), 0);
    EXPECT_EQ(e.state.screen_width, 800);
    EXPECT_EQ(e.state.game_title, "Title");
  }
}

// A translated game: its language file beside the configuration turns the
// text to UTF-8, so the names and the title from the Shift_JIS configuration
// and registry arrive converted; a bad value is reported, not fatal.
TEST_F(GameFolder, LanguageFileChoosesTheWesternModeAndItsTextIsUtf8) {
  write_config(config_with("Maker", kit::sjis("星降る坂"), "Sec"));
  write_registry("[Software\\Maker\\Sec]\nNAME2 = Рен\n");
  // The mixed-case name shows that the language file, too, is found in any letter case.
  ASSERT_TRUE(kit::write_file(dir_ / "Quor.Toml",
                              std::string("[text]\nmode = \"western\"\nfont = \"DejaVu Sans\"\nline_breaking = 7\n")));
  kit::Kit kit;
  Engine e(kit);
  e.options = options();
  ASSERT_EQ(first_startup_stage(e), 0);
  EXPECT_EQ(e.language.mode, TextMode::western);
  EXPECT_EQ(e.language.font, "DejaVu Sans");
  // The value 7 is refused and the field holds words instead; that refusal is the single report
  // counted below.
  EXPECT_EQ(e.language.line_breaking, LineBreaking::words);
  EXPECT_EQ(e.kit.reporter.count, 1);
  EXPECT_EQ(e.state.game_title, "星降る坂");
  EXPECT_EQ(e.state.name_table[0], "遥");
  EXPECT_EQ(e.state.default_names[1], "湊");
  EXPECT_EQ(e.state.name_table[2], "Рен");
  EXPECT_EQ(e.state.names_changed, 1);
}

// A Western game's face: the one the player chose (the registry's FONT)
// wins over the game's own (quor.toml's font), which wins over nothing.
TEST_F(GameFolder, AWesternGamesFaceIsThePlayersElseTheGames) {
  ASSERT_TRUE(kit::write_file(dir_ / "quor.toml", std::string("[text]\nmode = \"western\"\nfont = \"DejaVu Sans\"\n")));
  write_config(config_with("Maker", "Title", "Sec"));
  struct Case {
    const char* registry;
    const char* face;
  } cases[] = {{"", "DejaVu Sans"}, {"FONT = DejaVu Serif\n", "DejaVu Serif"}};
  // Both faces are offered as installed in each pass, so only the registry line can change the
  // outcome.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.registry);
    write_registry(std::string("[Software\\Maker\\Sec]\n") + c.registry);
    kit::Kit kit;
    Engine e(kit);
    e.options = options();
    ASSERT_EQ(first_startup_stage(e), 0);
    choose_text_font(e, {"DejaVu Sans", "DejaVu Serif"});
    EXPECT_EQ(e.atlas.face_name, c.face);
  }
}

TEST_F(GameFolder, WithoutALanguageFileTheGameIsJapanese) {
  write_config(config_with("Maker", kit::sjis("星降る坂"), "Sec"));
  kit::Kit kit;
  Engine e(kit);
  e.options = options();
  ASSERT_EQ(first_startup_stage(e), 0);
  EXPECT_EQ(e.language.mode, TextMode::japanese);
  EXPECT_EQ(e.state.game_title, kit::sjis("星降る坂"));
  // No registry file was written either, so the absence of both optional files goes unreported.
  EXPECT_EQ(e.kit.reporter.count, 0);
}

TEST_F(GameFolder, MissingConfigurationEndsTheStartSilently) {
  kit::Kit kit;
  Engine e(kit);
  e.options = options();
  EXPECT_EQ(first_startup_stage(e), 1);
  EXPECT_EQ(start_engine(e), RunResult::NoConfig);
}

// The configuration is filled in by hand, with no startup stage run. Step 1 in setting 53 turns
// the base size of 20 into 23, and the glyph cell is larger than the text, at 39.
TEST(Startup, TextSizeFromStepAndFace) {
  kit::Kit kit;
  Engine e(kit);
  e.config.base_text_size = 20;
  e.config.default_face = 1;
  e.config.prefer_meiryo = true;
  setting(e.vars, 53) = 1;
  choose_text_font(e, {kit::sjis("メイリオ")});
  EXPECT_EQ(e.atlas.face_name, kit::sjis("メイリオ"));
  EXPECT_EQ(e.atlas.text_size, 23);
  EXPECT_EQ(e.atlas.cell_size, 39);
}

// The speed step a game starts with (and GAMEINIT gives): the slider's
// value / 52 + 1 up to 207, whole messages at once from 208; or the two-way
// switch when the settings screen offers it (region 2).
TEST(Startup, TextSpeedStepFromTheSliderOrTheTwoWaySwitch) {
  test::EngineRig rig;
  struct Case {
    bool two_way;
    int slider, instant, step;
  } cases[] = {{false, 0, 0, 1},   {false, 51, 0, 1},  {false, 52, 0, 2}, {false, 155, 0, 3},
               {false, 156, 0, 4}, {false, 207, 0, 4}, {false, 208, 0, 0}, {false, 255, 1, 0},
               {true, 255, 0, 2},  {true, 0, 1, 0},
               {false, -60, 0, 1}, {false, 300, 0, 0}};  // a damaged save: read as 0 and 255
  // One rig serves every case, so each pass sets all three inputs again. Reading -60 as 0 matters:
  // -60 / 52 + 1 is 0 in integer arithmetic, which would mean whole messages at once instead of
  // the slowest step.
  for (const Case& c : cases) {
    rig.e.config.settings_region_state[2] = c.two_way ? 1 : 0;
    rig.g(kSettingTextSpeed) = c.slider;
    rig.g(kSettingInstantText) = c.instant;
    initialise_game_state(rig.e);
    EXPECT_EQ(rig.e.typing.speed_step, c.step) << "slider " << c.slider << (c.two_way ? ", two-way" : "");
  }
}

// The process id in the name keeps test runs at the same time from refusing each other. Once the
// first lock is released, the object that was refused can be used again to take it.
TEST(Startup, SecondCopyIsRefusedWhileTheFirstHoldsTheLock) {
  kit::InstanceLock first, second;
  std::string name = "quor-test-lock-" + std::to_string(::getpid());
  ASSERT_TRUE(kit::acquire_instance_lock(first, name));
  // flock locks belong to the open file: a second open in the same process
  // behaves as another process would.
  EXPECT_FALSE(kit::acquire_instance_lock(second, name));
  kit::release_instance_lock(first);
  EXPECT_TRUE(kit::acquire_instance_lock(second, name));
  kit::release_instance_lock(second);
}

}  // namespace
}  // namespace quor
