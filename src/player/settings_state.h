#pragma once
// Record of the settings screen: what the mouse is over, the lock-out after a
// display switch, the settings as they were when the screen opened, its
// pictures, and the font list it can open. Data only: the operations are in
// settings_screen.h.
#include <array>

#include "text/text_state.h"

namespace quor {

// Settings G55-G99 are kept at opening; a cancel puts G56-G99 back.
constexpr int kFirstKeptSetting = 55;
constexpr int kKeptSettings = 45;

// The four pictures, by role.
enum SettingsPicture : int {
  kSettingsPictureScreen = 0,  // "sys_cfg1": the whole screen
  kSettingsPictureLit = 1,     // "sys_cfg2": chosen radios and switched-on switches
  kSettingsPictureKnob = 2,    // "sys_cfg3": a slider's knob
  kSettingsPictureHover = 3,   // "sys_cfg4": the control under the mouse (may be missing)
};
constexpr int kSettingsPictures = 4;

// Which part of a slider with step buttons the mouse is over.
enum SliderPart : int { kSliderBar = 0, kSliderMinus = 1, kSliderPlus = 2 };

// What the mouse is over in the font list: a font name 1-48, or the top row.
enum FontListTarget : int {
  kFontListNone = 0,
  kFontListBold = 100,
  kFontListNormalSize = 101,  // 101-103: the three sizes, in the order of the size step
  kFontListLargeSize = 102,
  kFontListSmallSize = 103,
  kFontListApply = 104,
};

struct FontList {
  bool open = false;
  int count = 0;             // font names shown, at most 48
  int columns = 0, rows = 0;
  int x = 0, y = 0;          // top-left corner on the screen
  int hovered = kFontListNone;
  int chosen = 0;            // 1-based entry, 0 none
  // G52, G53 and the text size when the list opened, for a cancel.
  int bold_at_opening = 0, size_step_at_opening = 0, text_size_at_opening = 0;
  KeptPicture image;
};

struct Settings {
  int hovered = 0;  // 0 none, else region + 1
  int hovered_part = kSliderBar;
  int lockout = 0;  // frames left in which the mouse is ignored
  std::array<int, kKeptSettings> kept{};  // G55-G99 at opening
  std::array<KeptPicture, kSettingsPictures> pictures;
  FontList font_list;
};

}  // namespace quor
