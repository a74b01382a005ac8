// The system save in the engine's life: start-up reads it before the window
// mode is taken up (a Shift key held keeping the window) and before the
// sound and the archives, and the end of the run writes it back.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/run.h"
#include "kit/files.h"
#include "kit/headless/headless.h"
#include "player/save_format.h"
#include "state/variables.h"
#include "support/paths.h"

namespace quor {
namespace {

constexpr int kMaximised = 3;

// A game folder with an 800x600 configuration and no archives (start-up
// ends at them), and its "save" folder holding a system save.
std::filesystem::path game_with_system_save(const std::string& name, int window_mode) {
  const auto dir = test::fresh_temp_dir(name);
  std::array<std::uint8_t, kConfigSize> raw{};
  raw[520] = 1;
  EXPECT_TRUE(kit::write_file(dir / "_CONFIG.QRX", raw));
  VariableBanks banks;
  std::vector<std::uint8_t> reserve(512);
  set_bit(banks.read_marks, 4242, true);
  banks.g[kSettingWindowMode] = window_mode;
  banks.g[kSettingWindowOpacity] = 77;
  banks.g[kSettingMusicVolume] = 99;
  std::filesystem::create_directories(dir / "save");
  EXPECT_TRUE(kit::write_file(dir / "save" / "save00.sav",
                              build_system_save({}, {banks.read_marks, banks.gallery_marks, reserve, banks.e, banks.g})));
  return dir;
}

TEST(SaveStartUp, TheSavedWindowModeAppliesUnlessShiftIsHeldAndTheEndWritesTheSave) {
  const auto old_dir = std::filesystem::current_path();
  for (bool shift : {false, true}) {
    SCOPED_TRACE(shift ? "Shift held" : "no Shift");
    const auto game = game_with_system_save("save-start-up", kMaximised);
    kit::HeadlessOptions options;
    options.frame_limit = 10;  // the missing archives' message waits for a key
    kit::Kit kit;
    kit.platform = kit::make_headless_platform(options);
    if (shift) kit::queue_events(kit, {{0, kit::InputEvent::Kind::KeyDown, 0, 0, 42, {}}});
    Engine engine(kit);
    engine.options.game_dir = game.string();
    engine.options.registry_path = "/nonexistent/registry.ini";
    engine.options.single_instance = false;
    EXPECT_EQ(run_engine(engine), RunResult::StartFailed);
    std::filesystem::current_path(old_dir);

    EXPECT_EQ(engine.saves.folder, (game / "save").string());
    EXPECT_TRUE(test_bit(engine.vars.read_marks, 4242));
    EXPECT_EQ(setting(engine.vars, kSettingWindowOpacity), 77);
    EXPECT_EQ(setting(engine.vars, kSettingMusicVolume), 99);  // the sound kept the saved volume
    EXPECT_EQ(setting(engine.vars, kSettingWindowMode), shift ? 0 : kMaximised);
    EXPECT_EQ(kit.display.style, shift ? kit::WindowStyle::Framed : kit::WindowStyle::Borderless);

    // The end wrote the run's settings and marks back.
    const auto bytes = kit::read_file(game / "save" / "save00.sav").value_or(std::vector<std::uint8_t>{});
    ASSERT_TRUE(system_save_intact(bytes));
    VariableBanks back;
    std::vector<std::uint8_t> reserve(512);
    merge_system_save(bytes, {back.read_marks, back.gallery_marks, reserve, back.e, back.g});
    EXPECT_TRUE(test_bit(back.read_marks, 4242));
    EXPECT_EQ(back.g[kSettingWindowMode], shift ? 0 : kMaximised);
  }
}

TEST(SaveStartUp, AFirstStartTakesTheDefaultSettings) {
  const auto old_dir = std::filesystem::current_path();
  const auto game = test::fresh_temp_dir("save-first-start");
  std::array<std::uint8_t, kConfigSize> raw{};
  raw[520] = 1;
  ASSERT_TRUE(kit::write_file(game / "_CONFIG.QRX", raw));
  kit::HeadlessOptions options;
  options.frame_limit = 5;
  kit::Kit kit;
  kit.platform = kit::make_headless_platform(options);
  Engine engine(kit);
  engine.options.game_dir = game.string();
  engine.options.registry_path = "/nonexistent/registry.ini";
  engine.options.single_instance = false;
  EXPECT_EQ(run_engine(engine), RunResult::StartFailed);
  std::filesystem::current_path(old_dir);
  EXPECT_TRUE(std::filesystem::is_directory(game / "save"));
  EXPECT_EQ(setting(engine.vars, kSettingAutoSpeed), 127);
  EXPECT_EQ(setting(engine.vars, kSettingTextSpeed), 100);
  EXPECT_EQ(setting(engine.vars, kSettingWindowMode), 0);
  EXPECT_TRUE(system_save_intact(kit::read_file(game / "save" / "save00.sav").value_or(std::vector<std::uint8_t>{})));
}

}  // namespace
}  // namespace quor
