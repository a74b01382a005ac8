// The settings screen: the slider arithmetic, what the mouse finds, what a
// click sets, the lock-out of a display switch, closing with and without
// cancel, the defaults, the music switch and the voice test, the pictures,
// the font list, the ways in and out, and the state dump.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "core/input.h"
#include "core/main_loop.h"
#include "core/quick_actions.h"
#include "core/state_dump.h"
#include "core/system_screens.h"
#include "graphics/cache.h"
#include "graphics/layers.h"
#include "graphics/transition.h"
#include "kit/bytes.h"
#include "kit/files.h"
#include "kit/font.h"
#include "script/dot_font.h"
#include "player/save_format.h"
#include "player/saves.h"
#include "player/settings_font_list.h"
#include "player/settings_screen.h"
#include "screens/dialog.h"
#include "screens/panel.h"
#include "sound/channels_rig.h"
#include "support/paths.h"
#include "support/golden.h"
#include "support/pinned_font.h"
#include "support/player_input.h"
#include "text/text_rig.h"
#include "text/western_text.h"

namespace quor {
namespace {

// Pictures of one colour each, so that a pixel tells which was drawn.
constexpr std::uint32_t kScreen = 0xFF203040, kLit = 0xFFE0C040, kKnob = 0xFF40E040, kHover = 0xFF4080F0;
constexpr int kKnobWidth = 8;
constexpr int kCustomOptionVariable = 100;  // V100 mirrors custom option 0

// Every region on a grid of 56 x 40 cells, ten to a row; the sliders'
// step buttons (20 x 5) sit in the gap under their bar, at its two ends.
Rect16 grid_rect(int region) {
  const int x = 10 + 62 * (region % 10), y = 10 + 46 * (region / 10);
  return {x, y, x + 56, y + 40};
}
struct Point {
  int x, y;
};
Point centre(int region) {
  const Rect16 r = grid_rect(region);
  return {r.x1 + 28, r.y1 + 20};
}

void use_grid_layout(GameConfig& c) {
  for (int region = 0; region < 82; ++region) {
    c.settings_regions[static_cast<std::size_t>(region)] = grid_rect(region);
    c.settings_region_state[static_cast<std::size_t>(region)] = 1;
  }
  c.slider_step_buttons = {0, 40, 36, 40, 20, 5};
  for (int region : {23, 24, 25, 26, 27, 29, 71, 81}) c.settings_region_state[static_cast<std::size_t>(region)] = 2;
  c.custom_options[0].variable_code = kCustomOptionVariable;
  c.default_volumes = {250, 200, 150, 100, 50};
  c.window_opacity = 180;
  c.base_text_size = 14;
  c.default_face = 1;  // the gothic face
}

void add_settings_pictures(test::TextRig& r) {
  r.add_picture("sys_cfg1", 640, 480, kScreen);
  r.add_picture("sys_cfg2", 640, 480, kLit);
  r.add_picture("sys_cfg3", kKnobWidth, 40, kKnob);
  r.add_picture("sys_cfg4", 640, 480, kHover);
  use_grid_layout(r.e.config);
}

class SettingsTest : public ::testing::Test {
 protected:
  test::TextRig rig{add_settings_pictures};
  Engine& e = rig.e;
  test::PlayerInput hand{rig};
  std::filesystem::path folder = test::fresh_temp_dir("settings-screen");

  SettingsTest() {
    choose_save_folder(e, folder.string());
    for (const char* caption : {"セーブ", "ロード", "設定", "終了"}) kit::menu_add(rig.kit, "", kit::sjis(caption));
  }
  ~SettingsTest() override { std::filesystem::remove_all(folder); }

  bool open() const { return e.state.overlay == kOverlaySettings; }
  // Opens the screen and ends its fade-in, which would take the first click.
  void open_screen() {
    open_settings(e);
    end_transition(e);
  }
  // Screen positions on the drawing surface, where a full-screen display
  // may have placed the screen off its corner.
  Point surface(Point p) const { return {p.x + e.state.screen_offset_x, p.y + e.state.screen_offset_y}; }
  // Moves there by way of the top-left corner, since only a move hovers.
  void move_to(Point p) {
    hand.move(0, 0);
    hand.move(surface(p).x, surface(p).y);
  }
  void click(Point p, int buttons = kit::kMouseLeft) {
    move_to(p);
    hand.press(surface(p).x, surface(p).y, buttons);
  }
  void click_region(int region) { click(centre(region)); }
  int& g(int field) { return rig.g(field); }
  // G`field` as the system save file holds it; -1 when there is no file.
  int saved_g(int field) {
    const auto bytes = kit::read_file(slot_path(e, 0));
    if (!bytes || bytes->size() != kSystemSaveSize) return -1;
    return static_cast<int>(kit::read_u32(*bytes, kGlobalValuesAt + 4 * static_cast<std::size_t>(field)));
  }
};

TEST(SettingsSlider, ValueForTheMouseAndKnobPlace) {
  const Rect16 bar{100, 0, 356, 20};  // knob 16: travel 240, half a knob 8
  struct Case {
    int part, current, mouse_x, value;
  } cases[] = {
      {kSliderBar, 50, 50, 0},     {kSliderBar, 50, 107, 0},    {kSliderBar, 50, 108, 0},
      {kSliderBar, 50, 228, 127},  {kSliderBar, 50, 347, 253},  {kSliderBar, 50, 348, 255},
      {kSliderBar, 50, 900, 255},  {kSliderMinus, 10, 0, 0},    {kSliderMinus, 100, 0, 84},
      {kSliderPlus, 250, 0, 255},  {kSliderPlus, 100, 0, 116},  {kSliderMinus, 999, 0, 239},  // a saved value out of range
      {kSliderPlus, -40, 0, 16},
  };
  for (const Case& c : cases)
    EXPECT_EQ(slider_value(bar, 16, c.part, c.current, c.mouse_x), c.value)
        << "part " << c.part << " current " << c.current << " mouse " << c.mouse_x;
  // A knob as wide as the bar or wider has no travel: half way is the switch point.
  EXPECT_EQ(slider_value({10, 0, 20, 5}, 10, kSliderBar, 0, 14), 0);
  EXPECT_EQ(slider_value({10, 0, 20, 5}, 10, kSliderBar, 0, 15), 255);
  EXPECT_EQ(slider_value({10, 0, 20, 5}, 12, kSliderBar, 0, 16), 255);
  // The knob stands at value / 256 of the travel: at 255 one step short of the end.
  EXPECT_EQ(knob_x(bar, 16, 0), 100);
  EXPECT_EQ(knob_x(bar, 16, 128), 220);
  EXPECT_EQ(knob_x(bar, 16, 255), 339);
  EXPECT_EQ(knob_x(bar, 16, 4000), 339);
}

TEST_F(SettingsTest, HoverFindsTheFirstRegionAndTheStepButtons) {
  e.config.settings_region_state[5] = 0;                 // absent
  e.config.settings_regions[6] = {0, 0, 0, 0};           // present by its state, but without a place
  e.config.settings_regions[64] = grid_rect(30);         // over region 30: the lower number wins
  const Rect16 bar = grid_rect(23);
  struct Case {
    Point at;
    int hovered, part;
  } cases[] = {
      {centre(0), 1, kSliderBar},
      {{grid_rect(12).x2 - 1, grid_rect(12).y2 - 1}, 13, kSliderBar},  // the last pixel
      {{grid_rect(12).x2, grid_rect(12).y1}, 0, kSliderBar},           // the gap after it
      {centre(5), 0, kSliderBar},
      {centre(6), 0, kSliderBar},
      {centre(30), 31, kSliderBar},
      {centre(23), 24, kSliderBar},
      {{bar.x1 + 2, bar.y2 + 2}, 24, kSliderMinus},
      {{bar.x1 + 40, bar.y2 + 2}, 24, kSliderPlus},
      {{grid_rect(28).x1 + 2, grid_rect(28).y2 + 2}, 0, kSliderBar},  // a button has no step buttons
  };
  open_screen();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.at.x << "," << c.at.y);
    move_to(c.at);
    EXPECT_EQ(e.settings.hovered, c.hovered);
    EXPECT_EQ(e.settings.hovered_part, c.part);
  }
}

// The regions, step buttons and pictures are the game's: none of them can
// make the screen read or write outside an image or divide by nothing.
TEST_F(SettingsTest, HostileLayoutsOpenHoverDrawAndCloseSafely) {
  const Rect16 hostile[] = {{600, 400, 100, 50}, {630, 470, 32767, 32767}, {-100, -100, 5, 5},
                            {300, 200, 301, 201}, {0, 0, 0, 0}};
  rig.add_picture("sys_cfg3", 700, 40, kKnob);  // a knob wider than every bar
  e.config.custom_options[1].variable_code = 65535;  // names no variable
  for (int region = 0; region < 82; ++region)
    e.config.settings_regions[static_cast<std::size_t>(region)] = hostile[region % std::size(hostile)];
  e.config.settings_regions[81] = {-32768, -32768, 32767, 32767};  // a slider over everything
  e.config.slider_step_buttons = {-32768, 32767, 32767, -32768, 32767, 32767};
  for (int field = 52; field < 100; ++field) g(field) = field % 2 == 0 ? -5000 : 5000;
  g(kSettingWindowMode) = 0;
  open_screen();
  for (int y = -20; y < 500; y += 37) {
    for (int x = -20; x < 660; x += 41) {
      hand.move(x, y);
      hand.press(x, y, kit::kMouseLeft);
      if (!open()) open_screen();
      if (e.settings.font_list.open) click({x, y});
      e.settings.lockout = 0;
      rig.frame();
    }
  }
  close_settings(e, true);
  EXPECT_FALSE(open());
}

TEST_F(SettingsTest, ClicksSetRadiosFlipSwitchesAndMoveSliders) {
  struct Case {
    int region, field, value;
  } cases[] = {
      {4, kSettingInstantText, 1},        {6, kSettingFastEffects, 1},    {8, kSettingVoiceOnClick, 1},
      {10, kSettingSmallCache, 1},        {13, kSettingSkip, 2},          {17, kSettingRightClick, 3},
      {50, kSettingCustomOptions, 2},     {63, kSettingCustomOptions + 3, 3}, {74, kSettingReadColour, 1},
      {76, kSettingScriptChoiceA, 1},     {78, kSettingBacklogStyle, 1},  {80, kSettingScriptChoiceB, 1},
      {21, kSettingEffectOff, 1},         {31, kSettingScriptSwitch, 1},  {33, kSettingCharacterVoiceOff + 1, 1},
      {47, kSettingCharacterVoiceOff + 15, 1}, {72, kSettingSecondVoiceFolderOff, 1},
      // Sliders at their centre: (28 - 4) * 255 / 48.
      {23, kSettingMasterVolume, 127},    {27, kSettingLoopEffectVolume, 127}, {29, kSettingWindowOpacity, 127},
      {71, kSettingAutoSpeed, 127},       {81, kSettingTextSpeed, 127},
  };
  open_screen();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "region " << c.region);
    click_region(c.region);
    EXPECT_EQ(g(c.field), c.value);
  }
  // A second click flips a switch back; a radio stays.
  click_region(21);
  EXPECT_EQ(g(kSettingEffectOff), 0);
  click_region(13);
  EXPECT_EQ(g(kSettingSkip), 2);
  EXPECT_TRUE(open());
}

TEST_F(SettingsTest, StepButtonsStepBySixteenWithinTheRangeAndAHeldButtonDrags) {
  open_screen();
  const Rect16 bar = grid_rect(23);
  const Point minus{bar.x1 + 2, bar.y2 + 2}, plus{bar.x1 + 40, bar.y2 + 2};
  struct Case {
    Point at;
    int before, after;
  } cases[] = {{minus, 10, 0}, {minus, 100, 84}, {plus, 250, 255}, {plus, 100, 116}};
  for (const Case& c : cases) {
    g(kSettingMasterVolume) = c.before;
    click(c.at);
    EXPECT_EQ(g(kSettingMasterVolume), c.after) << "from " << c.before;
  }
  // Pressed on the text speed bar, the knob follows the mouse until the button is let go.
  const Rect16 speed = grid_rect(81);
  hand.move(speed.x1 + 4, speed.y1 + 5);
  hand.mouse(speed.x1 + 4, speed.y1 + 5, kit::kMouseLeft);
  hand.frame();
  EXPECT_EQ(g(kSettingTextSpeed), 0);
  hand.mouse(speed.x1 + 40, speed.y1 + 5, kit::kMouseLeft);
  hand.frame();
  EXPECT_EQ(g(kSettingTextSpeed), 191);  // (40 - 4) * 255 / 48
  hand.mouse(speed.x2 - 1, speed.y1 + 5, kit::kMouseLeft);
  hand.frame();
  EXPECT_EQ(g(kSettingTextSpeed), 255);
  hand.mouse(speed.x2 - 1, speed.y1 + 5);
  hand.frame();
  hand.move(speed.x1 + 10, speed.y1 + 5);
  EXPECT_EQ(g(kSettingTextSpeed), 255);  // let go: moving no longer sets it
}

TEST_F(SettingsTest, AWindowModeRadioSwitchesTheDisplayAndLocksTheMouseOutForTenFrames) {
  open_screen();
  click_region(1);
  EXPECT_EQ(g(kSettingWindowMode), 1);
  EXPECT_TRUE(rig.kit.display.fullscreen);
  EXPECT_EQ(e.settings.lockout, kSettingsLockoutFrames);
  // Locked out: neither a move nor a click does anything.
  const int hovered = e.settings.hovered;
  click_region(4);
  EXPECT_EQ(g(kSettingInstantText), 0);
  EXPECT_EQ(e.settings.hovered, hovered);
  // Ten frames of the screen count it down.
  for (int frame = 0; frame < kSettingsLockoutFrames; ++frame) frame_step(e);
  EXPECT_EQ(e.settings.lockout, 0);
  click_region(4);
  EXPECT_EQ(g(kSettingInstantText), 1);
  // The screen made its drawables again in the new display.
  rig.frame();
  EXPECT_EQ(rig.screen_pixel(e.state.screen_offset_x + 2, e.state.screen_offset_y + 2), kScreen & 0xFFFFFF);
  // A cancel switches back to the mode of the opening.
  click({2, 2}, kit::kMouseRight);
  EXPECT_FALSE(open());
  EXPECT_EQ(g(kSettingWindowMode), 0);
  EXPECT_FALSE(rig.kit.display.fullscreen);
}

TEST_F(SettingsTest, CancelPutsBackAllButG55AndEveryCloseWritesTheSystemSave) {
  open_screen();
  click_region(76);  // G55 1
  click_region(78);  // G56 1
  click_region(29);  // G67 127
  click_region(22);  // G98 1
  click({2, 2}, kit::kMouseRight);
  EXPECT_FALSE(open());
  EXPECT_EQ(g(kSettingScriptChoiceA), 1);  // kept
  EXPECT_EQ(g(kSettingBacklogStyle), 0);
  EXPECT_EQ(g(kSettingWindowOpacity), 255);
  EXPECT_EQ(g(kSettingLoopEffectOff), 0);
  EXPECT_EQ(saved_g(kSettingScriptChoiceA), 1);
  EXPECT_EQ(saved_g(kSettingBacklogStyle), 0);

  // Each close button keeps the changes.
  for (int button : {64, 69, 70}) {
    SCOPED_TRACE(button);
    open_screen();
    click_region(78);
    click_region(button);
    EXPECT_FALSE(open());
    EXPECT_EQ(g(kSettingBacklogStyle), 1);
    EXPECT_EQ(saved_g(kSettingBacklogStyle), 1);
    g(kSettingBacklogStyle) = 0;
  }
  // The cancel button cancels like a right click.
  open_screen();
  click_region(78);
  click_region(65);
  EXPECT_EQ(g(kSettingBacklogStyle), 0);
  EXPECT_EQ(saved_g(kSettingBacklogStyle), 0);
}

TEST_F(SettingsTest, CustomOptionsAreMirroredIntoTheirVariables) {
  write_variable(e.vars, kCustomOptionVariable, 2);
  write_variable(e.vars, 0, 77);  // V0: what the codes of the options this game lacks name
  for (int region = 52; region < 64; ++region) e.config.settings_region_state[static_cast<std::size_t>(region)] = 0;
  g(kSettingCustomOptions + 1) = 3;
  open_screen();
  EXPECT_EQ(g(kSettingCustomOptions), 2);  // read in at opening
  click_region(49);
  click_region(66);  // the defaults: every option 0
  click_region(51);
  click_region(64);
  EXPECT_EQ(rig.var(kCustomOptionVariable), 3);
  EXPECT_EQ(rig.var(0), 77);  // options without regions are not mirrored
}

TEST_F(SettingsTest, ClosingChoosesTheTextSpeed) {
  struct Case {
    bool two_way;
    int instant, slider, step;
  } cases[] = {{false, 0, 207, 4}, {false, 0, 208, 0}, {false, 0, 0, 1}, {false, 1, 100, 2},
               {true, 0, 208, 2},  {true, 1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "two-way " << c.two_way << " G61 " << c.instant << " G58 " << c.slider);
    e.config.settings_region_state[2] = c.two_way ? 1 : 0;
    open_screen();
    g(kSettingInstantText) = c.instant;
    g(kSettingTextSpeed) = c.slider;
    click_region(64);
    EXPECT_EQ(e.typing.speed_step, c.step);
  }
}

TEST_F(SettingsTest, DefaultsKeepTheWindowModeAndTheSecondVoiceFolder) {
  for (int field = 52; field < 100; ++field) g(field) = 1;
  g(kSettingWindowMode) = 3;
  e.atlas.usable_fonts = {kit::sjis("ＭＳ ゴシック"), kit::sjis("ＭＳ 明朝")};
  e.atlas.face_name = kit::sjis("ＭＳ 明朝");
  e.atlas.text_size = 16;
  open_screen();
  click_region(66);
  struct Field {
    int first, last, value;
  } fields[] = {{52, 57, 0},   {58, 58, 200}, {59, 59, 1},   {60, 60, 3},   {61, 66, 0},  {67, 67, 180},
                {68, 68, 0},   {69, 69, 127}, {70, 89, 0},   {90, 90, 250}, {91, 91, 200}, {92, 92, 150},
                {93, 93, 100}, {94, 94, 50},  {95, 98, 0},   {99, 99, 1}};
  for (const Field& f : fields)
    for (int field = f.first; field <= f.last; ++field) EXPECT_EQ(g(field), f.value) << "G" << field;
  // The text font goes back to the default face at the base size.
  EXPECT_EQ(e.atlas.face_name, kit::sjis("ＭＳ ゴシック"));
  EXPECT_EQ(e.atlas.text_size, 14);
  EXPECT_EQ(e.atlas.cell_size, 30);
  EXPECT_TRUE(open());
}

TEST(SettingsSound, TheMusicSwitchStopsTheMusicAndStartsItAgainFromItsBeginning) {
  test::SoundRig rig("settings-music");
  use_grid_layout(rig.e.config);
  rig.put("qx_ogm", "BGM01.OGG", "TEST_LOOP");
  play_music(rig.e, 1);
  rig.mix(3000);
  open_settings(rig.e);
  end_transition(rig.e);
  const auto click_switch = [&] {
    rig.e.state.mouse_x = centre(19).x;
    rig.e.state.mouse_y = centre(19).y;
    hover_settings(rig.e);
    click_settings(rig.e, kit::kMouseLeft);
  };
  click_switch();
  EXPECT_EQ(setting(rig.e.vars, kSettingMusicOff), 1);
  EXPECT_EQ(test::peak(rig.mix(1000)), 0.0f);
  EXPECT_EQ(system_variable(rig.e.vars, kCurrentMusic), 1);  // still wanted
  click_switch();
  EXPECT_EQ(setting(rig.e.vars, kSettingMusicOff), 0);
  EXPECT_TRUE(test::plays(rig.mix(1000), "TEST_LOOP", 0, 255, true));
  // The music slider changes the playing music at once (after the mixer's
  // 256-frame ramp): 127 is kit volume curve[(255 * 127 / 256) / 8] = 20.
  rig.e.state.mouse_x = centre(24).x;
  rig.e.state.mouse_y = centre(24).y;
  hover_settings(rig.e);
  click_settings(rig.e, kit::kMouseLeft);
  rig.mix(256);
  EXPECT_TRUE(test::plays(rig.mix(1000), "TEST_LOOP", 1256, 20, true));

  EXPECT_TRUE(rig.reports().empty());
}

// The voice settings reach the voice channel: the voice test button plays
// "CV_TEST" at the voice slider's volume, or not at all when the voice, or
// the character whose fragment the name holds, is switched off; the second
// voice folder is skipped when its switch is off; a click that advances the
// text leaves the voice on with G63.
TEST(SettingsSound, TheVoiceSettingsReachTheVoiceChannel) {
  test::SoundRig rig("settings-voice");
  use_grid_layout(rig.e.config);
  rig.e.config.voices[0].name_fragment = "CV_";
  rig.put("qx_cv", "CV_TEST.ogg", "TEST_HIGH");
  rig.put("qx_cv2", "CV_TEST.ogg", "TEST_LOW");  // the second voice folder, searched first
  open_settings(rig.e);
  end_transition(rig.e);
  const auto click_at = [&](Point p) {
    rig.e.state.mouse_x = p.x;
    rig.e.state.mouse_y = p.y;
    hover_settings(rig.e);
    click_settings(rig.e, kit::kMouseLeft);
  };
  const auto test_voice = [&] {
    stop_voice(rig.e);
    click_at(centre(28));
  };
  click_at(centre(25));  // the voice volume at 127: kit volume curve[(255 * 127 / 256) / 8] = 20
  test_voice();
  EXPECT_TRUE(test::plays(rig.mix(1000), "TEST_LOW", 0, 20));
  click_at(centre(72));  // second voice folder off
  test_voice();
  EXPECT_TRUE(test::plays(rig.mix(1000), "TEST_HIGH", 0, 20));
  struct Off {
    int region;
    const char* what;
  } offs[] = {{20, "voice off"}, {32, "character 0 off"}};
  for (const Off& off : offs) {
    click_at(centre(off.region));
    test_voice();
    EXPECT_FALSE(is_voice_playing(rig.e)) << off.what;
    click_at(centre(off.region));
    test_voice();
    EXPECT_TRUE(is_voice_playing(rig.e)) << off.what << " and on again";
  }
  click_at(centre(64));
  // A story click stops the voice, unless G63 says it goes on.
  for (int keeps : {0, 1}) {
    setting(rig.e.vars, kSettingVoiceOnClick) = keeps;
    play_voice(rig.e, "CV_TEST");
    on_button_pressed(rig.e, kit::kMouseLeft);
    EXPECT_EQ(is_voice_playing(rig.e), keeps == 1);
  }
  EXPECT_TRUE(rig.reports().empty());
}

// The fields the screen sets take effect where they are read.
TEST_F(SettingsTest, FieldsTakeEffectWhereTheyAreRead) {
  rig.add_picture("HALL", 640, 480, 0xFF204060);
  struct Case {
    const char* what;
    int region;
    std::function<void()> check;
  } cases[] = {
      {"G62 fast background changes", 6, [&] {
         background_command(e, "HALL", 5, false);
         EXPECT_EQ(e.state.blocking_visual, kBlockingNone);  // a cut, not a fade
       }},
      {"G62 off", 5, [&] {
         background_command(e, "HALL", 5, false);
         EXPECT_EQ(e.state.blocking_visual, kBlockingTransition);
         end_transition(e);
       }},
      {"G64 small graphic cache", 10, [&] { EXPECT_EQ(cache_budget_kb(e), 20000); }},
      {"G65 skip everything", 13, [&] {
         e.state.already_read = 0;
         on_key_pressed(e, kKeyLeftCtrl);
         EXPECT_EQ(e.state.skip_mode, 1);
         on_key_released(e, kKeyLeftCtrl);
       }},
      {"G65 read text only", 11, [&] {
         on_key_pressed(e, kKeyLeftCtrl);
         EXPECT_EQ(e.state.skip_mode, 0);
       }},
      {"G54 read text in the normal colour", 74, [&] {
         e.state.already_read = 1;
         EXPECT_EQ(message_colour(e), kTextWhite);
       }},
      {"G54 off", 73, [&] { EXPECT_EQ(message_colour(e), kTextRead); }},
      {"G67 window opacity", 29, [&] {
         rig.sys(kWindowShownVariable) = 1;
         int frame = 0, text = 0;
         advance_window_fade(e, frame, text);
         EXPECT_EQ(frame, 127);
         EXPECT_EQ(text, 255);
       }},
      {"G69 auto speed", 71, [&] {
         toggle_auto(e);
         EXPECT_EQ(e.state.auto_mode, (255 - 127) / 16 + 1);
         toggle_auto(e);
       }},
      {"G66 right click: settings", 18, [&] {
         hand.press(300, 200, kit::kMouseRight);
         EXPECT_TRUE(open());
         close_settings(e, false);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open_screen();
    click_region(c.region);
    click_region(64);
    ASSERT_FALSE(open());
    c.check();
  }
}

// Bold from the font list, once applied, makes every glyph heavier.
TEST_F(SettingsTest, BoldAppliedFromTheFontListThickensTheGlyphs) {
  e.atlas.usable_fonts = {e.atlas.face_name};
  const auto ink = [&] {
    const std::uint8_t* planes = glyph_planes(e, 0x82A0);  // あ
    int sum = 0;
    for (int i = 0; i < e.atlas.cell * e.atlas.cell; ++i) sum += planes[i];
    return sum;
  };
  const int regular = ink();
  open_screen();
  click_region(30);
  const FontList& f = e.settings.font_list;
  click({f.x + 10, f.y + 10});   // bold
  click({f.x + 160, f.y + 10});  // apply
  ASSERT_FALSE(f.open);
  EXPECT_EQ(g(kSettingBoldText), 1);
  EXPECT_GT(ink(), regular * 11 / 10);
}

TEST_F(SettingsTest, DrawsLitRegionsTheHoveredControlAndTheKnobs) {
  g(kSettingWindowMode) = 0;
  g(kSettingInstantText) = 1;
  g(kSettingMusicOff) = 0;
  g(kSettingVoiceOff) = 1;
  g(kSettingScriptSwitch) = 1;
  write_variable(e.vars, kCustomOptionVariable, 2);  // custom option 0 comes from its variable
  g(kSettingSecondVoiceFolderOff) = 0;
  g(kSettingCharacterVoiceOff + 2) = 1;
  g(kSettingSkip) = 7;  // out of its group's range: nothing lit
  g(kSettingMasterVolume) = 255;
  g(kSettingMusicVolume) = 0;
  open_screen();
  move_to({2, 2});
  rig.frame();
  const auto at = [&](int region) { return rig.screen_pixel(centre(region).x, centre(region).y); };
  for (int region : {0, 4, 19, 31, 50, 72, 32, 33, 35})
    EXPECT_EQ(at(region), kLit & 0xFFFFFF) << "region " << region << " is lit";
  for (int region : {1, 3, 20, 34, 49, 11, 12, 13, 28})
    EXPECT_EQ(at(region), kScreen & 0xFFFFFF) << "region " << region << " is not";
  // Knobs: master at 255 stands at 255 * 48 / 256 = 47, one pixel short of the end.
  const Rect16 master = grid_rect(23), music = grid_rect(24);
  EXPECT_EQ(rig.screen_pixel(master.x1 + 54, master.y1 + 1), kKnob & 0xFFFFFF);
  EXPECT_EQ(rig.screen_pixel(master.x1 + 55, master.y1 + 1), kScreen & 0xFFFFFF);
  EXPECT_EQ(rig.screen_pixel(music.x1, music.y1 + 1), kKnob & 0xFFFFFF);
  EXPECT_EQ(rig.screen_pixel(music.x1 + kKnobWidth, music.y1 + 1), kScreen & 0xFFFFFF);

  // The hovered control is cut from the hover picture; a step button with its bar.
  move_to(centre(28));
  rig.frame();
  EXPECT_EQ(at(28), kHover & 0xFFFFFF);
  move_to({master.x1 + 2, master.y2 + 2});
  rig.frame();
  EXPECT_EQ(rig.screen_pixel(master.x1 + 2, master.y2 + 2), kHover & 0xFFFFFF);
  EXPECT_EQ(rig.screen_pixel(master.x1 + 30, master.y1 + 30), kHover & 0xFFFFFF);
  EXPECT_EQ(rig.screen_pixel(master.x1 + 40, master.y2 + 2), kScreen & 0xFFFFFF);  // not the other button
  click_region(64);

  // Without the hover picture the lit one stands in at half opacity.
  rig.pictures.erase("SYS_CFG4");
  open_screen();
  move_to(centre(28));
  rig.frame();
  std::uint32_t half = 0;
  for (int shift : {0, 8, 16}) {
    const std::uint32_t a = (kLit >> shift) & 0xFF, b = (kScreen >> shift) & 0xFF;
    half |= ((a * 128 + b * 127 + 127) / 255) << shift;
  }
  EXPECT_EQ(at(28), half);
}

TEST_F(SettingsTest, FontListPlacesItsNamesAndFindsWhatIsUnderTheMouse) {
  struct Geometry {
    int fonts, count, columns, rows;
  } geometries[] = {{0, 0, 1, 0}, {5, 5, 1, 5}, {16, 16, 1, 16}, {17, 17, 2, 16}, {32, 32, 2, 16}, {60, 48, 3, 16}};
  open_screen();
  for (const Geometry& c : geometries) {
    SCOPED_TRACE(c.fonts);
    e.atlas.usable_fonts.assign(static_cast<std::size_t>(c.fonts), kit::sjis("書体"));
    open_font_list(e);
    const FontList& f = e.settings.font_list;
    EXPECT_EQ(f.count, c.count);
    EXPECT_EQ(f.columns, c.columns);
    EXPECT_EQ(f.rows, c.rows);
    EXPECT_EQ(f.x, (640 - c.columns * 200 - 16) / 2);
    EXPECT_EQ(f.y, (480 - c.rows * 20 - 32) / 2);
    close_font_list(e, false);
  }
  e.atlas.usable_fonts.assign(20, kit::sjis("書体"));
  open_font_list(e);
  const FontList& f = e.settings.font_list;  // 2 x 16 names, 400 x 352 at (112, 64)
  struct Target {
    int x, y, target;
  } targets[] = {
      {111, 70, 0},                   {112, 64, kFontListBold},       {165, 70, kFontListBold},
      {166, 70, kFontListNormalSize}, {196, 70, kFontListLargeSize}, {226, 95, kFontListSmallSize},
      {266, 70, kFontListApply},      {311, 70, kFontListApply},      {312, 70, 0},  // the top row ends with the first column
      {112, 96, 1},                   {311, 115, 1},                  {112, 116, 2}, {112, 415, 16},
      {312, 96, 17},                  {312, 156, 20},                 {312, 176, 0},  // past the last font
      {511, 415, 0},                  {512, 100, 0},                  {112, 416, 0},
  };
  for (const Target& t : targets)
    EXPECT_EQ(font_list_target(f, t.x, t.y), t.target) << t.x << "," << t.y;
}

TEST_F(SettingsTest, FontListAppliesTheChosenFaceOrPutsBoldAndSizeBack) {
  const std::vector<std::string> families = kit::japanese_font_families(rig.kit);
  ASSERT_GE(families.size(), 2u) << "two Japanese faces are needed";
  e.atlas.usable_fonts = families;
  e.atlas.face_name = families[0];
  build_glyph_atlas(e);
  open_screen();
  const FontList& f = e.settings.font_list;
  const auto at_target = [&](int target) -> Point {
    switch (target) {
      case kFontListBold: return {f.x + 10, f.y + 10};
      case kFontListLargeSize: return {f.x + 90, f.y + 10};
      case kFontListApply: return {f.x + 160, f.y + 10};
      default: return {f.x + 10, f.y + 32 + 20 * (target - 1) + 5};
    }
  };
  // Bold and large, then a click outside: both go back.
  click_region(30);
  ASSERT_TRUE(f.open);
  EXPECT_EQ(f.chosen, 1);
  click(at_target(kFontListBold));
  click(at_target(kFontListLargeSize));
  EXPECT_EQ(g(kSettingBoldText), 1);
  EXPECT_EQ(g(kSettingTextSizeStep), 1);
  EXPECT_EQ(e.atlas.text_size, 16);
  click({f.x - 5, f.y});
  EXPECT_FALSE(f.open);
  EXPECT_EQ(g(kSettingBoldText), 0);
  EXPECT_EQ(g(kSettingTextSizeStep), 0);
  EXPECT_EQ(e.atlas.text_size, 14);
  EXPECT_TRUE(open());  // only the list closed
  // A right click closes it the same way.
  click_region(30);
  click(at_target(kFontListBold));
  click({2, 2}, kit::kMouseRight);
  EXPECT_FALSE(f.open);
  EXPECT_EQ(g(kSettingBoldText), 0);
  EXPECT_TRUE(open());

  // The second face, bold and small, applied: the atlas is made again with them.
  const int font_before = e.atlas.font;
  click_region(30);
  click(at_target(2));
  EXPECT_EQ(f.chosen, 2);
  click(at_target(kFontListBold));
  click({f.x + 120, f.y + 10});  // small
  click(at_target(kFontListApply));
  EXPECT_FALSE(f.open);
  EXPECT_EQ(e.atlas.face_name, families[1]);
  EXPECT_EQ(g(kSettingBoldText), 1);
  EXPECT_EQ(g(kSettingTextSizeStep), 2);
  EXPECT_EQ(e.atlas.text_size, 12);
  EXPECT_EQ(e.atlas.cell, 28);
  EXPECT_NE(e.atlas.font, font_before);
  EXPECT_TRUE(open());
}

// A Western game's list: the game's face first, Latin faces only (no face
// that is only Japanese by name), and the face applied there is the one the
// text is drawn in, until the defaults give the game's face back.
TEST_F(SettingsTest, AWesternGamesFontListOffersLatinFacesAndTheChosenOneIsUsed) {
  e.language.mode = TextMode::western;
  e.language.font = "DejaVu Sans";
  e.atlas.face_name = default_text_face(e);
  e.atlas.usable_fonts = western_font_list(e);
  build_glyph_atlas(e);
  const std::vector<std::string>& faces = e.atlas.usable_fonts;
  ASSERT_FALSE(faces.empty());
  EXPECT_EQ(faces[0], "DejaVu Sans");
  EXPECT_LE(faces.size(), kWesternFontListSize);
  const auto serif = std::find(faces.begin(), faces.end(), "DejaVu Serif");
  ASSERT_NE(serif, faces.end()) << "DejaVu Serif (fonts-dejavu-core) is missing";
  for (const std::string& face : faces) EXPECT_EQ(face.find("IPAゴシック"), std::string::npos);
  if (kit::font_family_name(rig.kit, e.atlas.font) != "DejaVu Sans") GTEST_SKIP() << "DejaVu Sans is missing";

  hand_over_message(e, "A page in the game's face.");
  for (int frame = 0; frame < 200 && typing_busy(e); ++frame) type_message_frame(e);
  ASSERT_EQ(e.typing.page_lines.size(), 1u);
  const std::vector<std::uint32_t> page_before = rig.text_layer().pixels;
  ASSERT_TRUE(test::any_ink(rig.text_layer(), 0, 0, rig.text_layer().width, rig.text_layer().height));
  open_screen();
  click_region(30);
  const FontList& f = e.settings.font_list;
  ASSERT_TRUE(f.open);
  EXPECT_EQ(f.chosen, 1);
  const int entry = static_cast<int>(serif - faces.begin()) + 1;
  click({f.x + 10, f.y + 32 + 20 * (entry - 1) + 5});
  EXPECT_EQ(f.chosen, entry);
  click({f.x + 160, f.y + 10});  // apply
  EXPECT_FALSE(f.open);
  EXPECT_EQ(e.atlas.face_name, "DejaVu Serif");
  EXPECT_EQ(kit::font_family_name(rig.kit, e.atlas.font), "DejaVu Serif");
  EXPECT_EQ(western_glyph(e, 'A').font, e.atlas.font);
  EXPECT_NE(rig.text_layer().pixels, page_before) << "the page on show is drawn again in the chosen face";

  reset_settings(e);
  EXPECT_EQ(e.atlas.face_name, "DejaVu Sans");
  EXPECT_EQ(kit::font_family_name(rig.kit, e.atlas.font), "DejaVu Sans");
}

TEST_F(SettingsTest, OpenersAndTheWaysOut) {
  struct Opener {
    const char* name;
    int save_lock;
    std::function<void()> run;
    bool opens;
  } openers[] = {
      {"quick action 9", 2, [&] { run_quick_action(e, kActionSettings); }, true},
      {"quick action 9, lock 3", 3, [&] { run_quick_action(e, kActionSettings); }, false},
      {"menu 設定", 0, [&] { rig.kit.menu.entries[2].chosen = true; hand.frame(); }, true},
      {"right click with G66 = 4", 0, [&] { g(kSettingRightClick) = 4; hand.press(300, 200, kit::kMouseRight); }, true},
      {"top bar 設定", 0, [&] {
         open_panel(e, kPanelTopBar);
         e.panel.hovered = 5;
         press_on_panel(e, kit::kMouseLeft);
       }, true},
  };
  for (const Opener& o : openers) {
    SCOPED_TRACE(o.name);
    rig.sys(kSaveLockVariable) = o.save_lock;
    o.run();
    ASSERT_EQ(open(), o.opens);
    g(kSettingRightClick) = 0;
    if (!o.opens) continue;
    EXPECT_NE(e.transition.kind, 0);  // it fades in
    for (const kit::MenuEntry& entry : rig.kit.menu.entries) EXPECT_FALSE(entry.enabled) << entry.caption;
    end_transition(e);
    click_region(78);
    // Going back to the story closes it keeping the changes.
    return_to_story(e);
    EXPECT_FALSE(open());
    EXPECT_EQ(e.state.scene_mode, kSceneStory);
    EXPECT_EQ(g(kSettingBacklogStyle), 1);
    EXPECT_EQ(saved_g(kSettingBacklogStyle), 1);
    EXPECT_EQ(e.settings.pictures[kSettingsPictureScreen].image, kit::kNoHandle);  // everything released
    EXPECT_TRUE(rig.kit.menu.entries[2].enabled);  // "設定" again (saving follows the lock)
    g(kSettingBacklogStyle) = 0;
  }
  rig.sys(kSaveLockVariable) = 0;

  // The title and quit buttons close keeping the changes, then ask.
  struct Asking {
    int region, dialog;
  } askings[] = {{67, kDialogBackToTitle}, {68, kDialogQuit}};
  for (const Asking& a : askings) {
    open_screen();
    click_region(78);
    click_region(a.region);
    EXPECT_FALSE(open());
    EXPECT_EQ(e.state.dialog_kind, a.dialog);
    EXPECT_EQ(saved_g(kSettingBacklogStyle), 1);
    close_dialog(e);
    g(kSettingBacklogStyle) = 0;
  }

  // CONFIG opens the screen and yields; the story waits while it is open.
  rig.add_script("MAIN", "!V1 = 1\n@CONFIG\n!V1 = 2\n@CLICK\n");
  ASSERT_EQ(change_script(e, "MAIN", false), 0);
  for (int i = 0; i < 3; ++i) frame_step(e);
  EXPECT_TRUE(open());
  EXPECT_EQ(rig.var(1), 1);
  EXPECT_TRUE(rig.take_reports().empty());
  // Another screen open: the settings screen does not open over it.
  return_to_story(e);
  e.state.overlay = kOverlaySaveLoad;
  open_settings(e);
  EXPECT_EQ(e.state.overlay, kOverlaySaveLoad);
}

TEST_F(SettingsTest, StateDumpShowsTheScreenTheFontListAndTheSettings) {
  e.atlas.usable_fonts.assign(3, kit::sjis("書体"));
  g(kSettingAutoSpeed) = 99;
  open_screen();
  move_to({grid_rect(23).x1 + 40, grid_rect(23).y2 + 2});
  nlohmann::json dump = nlohmann::json::parse(dump_engine_state(e))["settings"];
  EXPECT_TRUE(dump["open"].get<bool>());
  EXPECT_EQ(dump["hovered_region"], 23);
  EXPECT_EQ(dump["hovered_part"], kSliderPlus);
  EXPECT_EQ(dump["g"].size(), 100u);
  EXPECT_EQ(dump["g"][69], 99);
  click_region(30);
  dump = nlohmann::json::parse(dump_engine_state(e))["settings"];
  EXPECT_TRUE(dump["font_list"]["open"].get<bool>());
  EXPECT_EQ(dump["font_list"]["count"], 3);
  EXPECT_EQ(dump["font_list"]["rows"], 3);
  click_region(1);  // outside the list: closes it
  click_region(1);
  dump = nlohmann::json::parse(dump_engine_state(e))["settings"];
  EXPECT_EQ(dump["lockout"], kSettingsLockoutFrames);
}

// The screen as the player sees it: radios and switches lit by their
// fields, knobs at their values, a hovered step button with its bar; then
// the font list over it in the dot font, with a name hovered, one chosen,
// bold on and the large size, compared with stored pictures.
TEST(SettingsGolden, TheScreenAndTheFontListOverIt) {
  test::TextRig rig([](test::TextRig& r) {
    use_grid_layout(r.e.config);
    // 0 outside every control, 1 inside one, 2 on its border.
    const auto part_at = [](int x, int y) {
      static const GameConfig c = [] {
        GameConfig grid;
        use_grid_layout(grid);
        return grid;
      }();
      for (int region = 0; region < 82; ++region) {
        std::vector<Rect16> boxes{grid_rect(region)};
        if (c.settings_region_state[static_cast<std::size_t>(region)] == 2)
          for (int part : {kSliderMinus, kSliderPlus}) boxes.push_back(step_button_rect(c, grid_rect(region), part));
        for (const Rect16& b : boxes)
          if (x >= b.x1 && x < b.x2 && y >= b.y1 && y < b.y2)
            return x == b.x1 || y == b.y1 || x == b.x2 - 1 || y == b.y2 - 1 ? 2 : 1;
      }
      return 0;
    };
    const auto paint = [part_at](std::uint32_t inside, std::uint32_t border) {
      return [=](int x, int y) {
        const int part = part_at(x, y);
        if (part == 2) return border;
        if (part == 1) return inside + (static_cast<std::uint32_t>(x % 62 / 4) << 16);
        return 0xFF14205Au + (static_cast<std::uint32_t>(x / 16) << 16) + (static_cast<std::uint32_t>(y / 12) << 8);
      };
    };
    r.add_painted("sys_cfg1", 640, 480, paint(0xFF304070, 0xFFA0A0C0));
    r.add_painted("sys_cfg2", 640, 480, paint(0xFFD0B040, 0xFFFFF0A0));
    r.add_painted("sys_cfg4", 640, 480, paint(0xFF60A0E0, 0xFFE0F0FF));
    r.add_painted("sys_cfg3", kKnobWidth, 40, [](int x, int y) {
      const bool corner = (x == 0 || x == kKnobWidth - 1) && (y == 0 || y == 39);
      if (corner) return 0x00000000u;  // the knob's corners let the bar through
      return x == 0 || y == 0 || x == kKnobWidth - 1 || y == 39 ? 0xFFFFFFFFu : 0xFFE04040u;
    });
  });
  ASSERT_TRUE(build_dot_font(rig.kit, rig.e.dot_font)) << "no Japanese font is installed";
  SKIP_UNLESS_PINNED_FONT(rig.kit, rig.e.dot_font.font);
  Engine& e = rig.e;
  const int volumes[] = {255, 200, 128, 40, 0};
  for (int k = 0; k < 5; ++k) rig.g(kSettingMasterVolume + k) = volumes[k];
  rig.g(kSettingWindowOpacity) = 180;
  rig.g(kSettingAutoSpeed) = 127;
  rig.g(kSettingTextSpeed) = 207;
  rig.g(kSettingInstantText) = 1;
  rig.g(kSettingSkip) = 2;
  rig.g(kSettingRightClick) = 4;
  rig.g(kSettingVoiceOff) = 1;
  rig.g(kSettingCharacterVoiceOff + 3) = 1;
  write_variable(e.vars, kCustomOptionVariable, 1);
  open_settings(e);
  end_transition(e);
  const Rect16 music = grid_rect(24);
  e.state.mouse_x = music.x1 + 2;
  e.state.mouse_y = music.y2 + 2;
  hover_settings(e);
  rig.frame();
  test::expect_golden(rig.kit, "settings_screen");

  for (const char* name : {"さくら明朝", "こもれびゴシック", "ほしぞら丸ゴシック", "あおば教科書体", "みなも明朝 Ｐ",
                           "ゆうなぎ角ゴシック 太", "つきよ行書", "はるかぜポップ", "ことのは楷書", "しらべ明朝 等幅",
                           "とても長い名前の書体ですから途中で切れます", "ABCゴシック", "ﾊﾝｶｸｶﾅ書体", "そよかぜ丸ゴ",
                           "ともしび明朝", "ひかり隷書", "やまびこゴシック", "うたかた明朝", "しおさい丸ゴ", "はなび楷書"})
    e.atlas.usable_fonts.push_back(kit::sjis(name));
  e.atlas.face_name = e.atlas.usable_fonts[2];
  rig.g(kSettingBoldText) = 1;
  rig.g(kSettingTextSizeStep) = 1;
  open_font_list(e);
  const FontList& f = e.settings.font_list;
  e.state.mouse_x = f.x + 10;
  e.state.mouse_y = f.y + 32 + 20 * 4 + 5;  // the fifth name
  hover_settings(e);
  ASSERT_EQ(f.hovered, 5);
  rig.frame();
  test::expect_golden(rig.kit, "settings_font_list");
}

// A Western game's font list: UTF-8 names in the dot font, a character
// Shift_JIS lacks shown as "?", the current face chosen, the third hovered.
TEST(SettingsGolden, WesternFontList) {
  test::TextRig rig([](test::TextRig& r) {
    add_settings_pictures(r);
    r.e.language.mode = TextMode::western;
    r.e.language.font = r.e.atlas.face_name = "DejaVu Sans";
  });
  ASSERT_TRUE(build_dot_font(rig.kit, rig.e.dot_font)) << "no Japanese font is installed";
  SKIP_UNLESS_PINNED_FONT(rig.kit, rig.e.dot_font.font);
  Engine& e = rig.e;
  e.atlas.usable_fonts = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "IPAGothic", "IPAMincho",
                          "Liberation Serif", "Zoë Grotesk", "Ελληνικά Sans"};
  e.atlas.face_name = "DejaVu Serif";
  open_settings(e);
  end_transition(e);
  open_font_list(e);
  const FontList& f = e.settings.font_list;
  EXPECT_EQ(f.chosen, 2);
  e.state.mouse_x = f.x + 10;
  e.state.mouse_y = f.y + 32 + 20 * 2 + 5;
  hover_settings(e);
  ASSERT_EQ(f.hovered, 3);
  rig.frame();
  test::expect_golden(rig.kit, "settings_font_list_western");
}

}  // namespace
}  // namespace quor
