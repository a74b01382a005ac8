/*
 * Runs the settings screen as an overlay on the game: it loads and frees the pictures, finds the
 * region under the mouse, changes settings and draws the result. hover_settings stores the region
 * as its number plus 1, with 0 for none, and click_settings and draw_hovered work from that stored
 * value, so hovering has to come before a click. Clicks write into the settings, which the drawing
 * reads again. open_settings keeps the old values for a cancel; close_settings puts them back if
 * asked, passes the custom options to the script variables and writes the system save.
 */
#include "player/settings_screen.h"

#include <algorithm>

#include "core/engine.h"
#include "graphics/transition.h"
#include "player/saves.h"
#include "player/settings_font_list.h"
#include "screens/dialog.h"
#include "script/compiled.h"
#include "sound/sound.h"
#include "state/menu_items.h"
#include "text/glyphs.h"
#include "text/kept_picture.h"
#include "text/typing.h"

namespace quor {
namespace {

constexpr int kOpeningEffect = 1;  // a quick fade from the scene
constexpr int kHoverFallbackOpacity = 128;
constexpr int kDefaultAutoSpeed = 127, kDefaultTextSpeed = 200;
// open_settings loads entry i into picture i, so the order must match the kSettingsPicture
// constants.
constexpr const char* kPictureNames[kSettingsPictures] = {"sys_cfg1", "sys_cfg2", "sys_cfg3", "sys_cfg4"};
constexpr const char* kVoiceTestName = "CV_TEST";

// The regions of the buttons (docs/settings.md has every region).
enum ButtonRegion : int {
  kRegionVoiceTest = 28,
  kRegionFontList = 30,
  kRegionClose = 64,
  kRegionCancel = 65,
  kRegionDefaults = 66,
  kRegionToTitle = 67,
  kRegionQuit = 68,
  kRegionCloseToo = 69,
  kRegionCloseAlso = 70,
};

// A radio group: a click sets the field to the region's place in the group.
struct RadioGroup {
  // The entry {14, 5, kSettingRightClick} covers regions 14 to 18, and a click on 16 stores place
  // 2.
  int first, count, field;
};
constexpr RadioGroup kRadioGroups[] = {
    {0, 3, kSettingWindowMode},           {3, 2, kSettingInstantText},
    {5, 2, kSettingFastEffects},          {7, 2, kSettingVoiceOnClick},
    {9, 2, kSettingSmallCache},           {11, 3, kSettingSkip},
    {14, 5, kSettingRightClick},          {48, 4, kSettingCustomOptions},
    {52, 4, kSettingCustomOptions + 1},   {56, 4, kSettingCustomOptions + 2},
    {60, 4, kSettingCustomOptions + 3},   {73, 2, kSettingReadColour},
    {75, 2, kSettingScriptChoiceA},       {77, 2, kSettingBacklogStyle},
    {79, 2, kSettingScriptChoiceB},
};
// Option k owns regions 48 + 4k to 51 + 4k; its group in kRadioGroups must agree with this.
constexpr int kCustomOptionRegions = 48;
constexpr int kCustomOptions = 4;

// A switch: a click flips the field between 0 and 1; it is lit at `lit`.
struct Switch {
  int field = -1, lit = 0;
};
// Regions 19 to 22, 32 to 47 and 72 map to off flags and so are lit at 0; 31 is lit at 1. Region
// 40 gives kSettingCharacterVoiceOff + 8. Other regions get field -1, which means no switch.
Switch switch_of(int region) {
  if (region >= 19 && region <= 22) return {kSettingMusicOff + region - 19, 0};  // lit while the channel plays
  if (region == 31) return {kSettingScriptSwitch, 1};
  if (region >= 32 && region <= 47) return {kSettingCharacterVoiceOff + region - 32, 0};
  if (region == 72) return {kSettingSecondVoiceFolderOff, 0};
  return {};
}

// Each entry needs a field in slider_field, because draw_knobs uses the result without testing for
// -1.
constexpr int kSliders[] = {23, 24, 25, 26, 27, 29, 71, 81};
bool is_volume_slider(int region) { return region >= 23 && region <= 27; }

const RadioGroup* radio_group_of(int region) {
  for (const RadioGroup& g : kRadioGroups)
    if (region >= g.first && region < g.first + g.count) return &g;
  return nullptr;
}

Settings& screen(Engine& e) { return e.settings; }
KeptPicture& picture(Engine& e, int which) { return e.settings.pictures[static_cast<std::size_t>(which)]; }
int knob_width(const Engine& e) { return e.settings.pictures[kSettingsPictureKnob].width; }

const Rect16& region_rect(const Engine& e, int region) {
  return e.config.settings_regions[static_cast<std::size_t>(region)];
}
int region_state(const Engine& e, int region) {
  return e.config.settings_region_state[static_cast<std::size_t>(region)];
}
bool has_area(const Rect16& r) { return r.x2 > r.x1 && r.y2 > r.y1; }
bool inside(const Rect16& r, int x, int y) { return x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2; }
// A region the screen shows: present, with a rectangle that covers pixels
// (regions 71 and 72 count as present whatever their rectangle holds).
bool shown(const Engine& e, int region) { return region_state(e, region) != 0 && has_area(region_rect(e, region)); }

// A custom option is on the screen when any of its four regions is; only
// those are mirrored into their script variables, since an option a game
// does not have names variable 0 (V0).
bool option_on_screen(const Engine& e, int k) {
  for (int j = 0; j < 4; ++j)
    if (region_state(e, kCustomOptionRegions + 4 * k + j) != 0) return true;
  return false;
}

void read_custom_options(Engine& e) {
  for (int k = 0; k < kCustomOptions; ++k)
    if (option_on_screen(e, k))
      setting(e.vars, kSettingCustomOptions + k) = read_variable(e.vars, e.config.custom_options[k].variable_code);
}

void write_custom_options(Engine& e) {
  for (int k = 0; k < kCustomOptions; ++k)
    if (option_on_screen(e, k))
      write_variable(e.vars, e.config.custom_options[k].variable_code, setting(e.vars, kSettingCustomOptions + k));
}

// The music stops or starts again at once: the current number from its
// beginning (silence while music is switched off).
void restart_music(Engine& e) {
  // Read before the stop, so the number survives whatever play_music(e, 0) does to the variable.
  const int current = system_variable(e.vars, kCurrentMusic);
  play_music(e, 0);
  play_music(e, current);
}

void set_slider(Engine& e, int region) {
  const int field = slider_field(region);
  // hover_settings calls this for whatever region lies under a held button, so regions that are no
  // sliders must drop out here.
  if (field < 0) return;
  int& value = setting(e.vars, field);
  value = slider_value(region_rect(e, region), knob_width(e), e.settings.hovered_part, value, e.state.mouse_x);
  if (is_volume_slider(region)) apply_sound_volumes(e);
}

void choose_radio(Engine& e, const RadioGroup& group, int region) {
  const int place = region - group.first;
  if (group.field == kSettingWindowMode) {
    // The display switch rebuilds every drawable; the mouse is ignored
    // until it has settled.
    e.services.switch_window_mode(e, place);
    // hover_settings and click_settings return while this is above 0; settings_frame counts it
    // down.
    screen(e).lockout = kSettingsLockoutFrames;
    return;
  }
  setting(e.vars, group.field) = place;
}

void flip_switch(Engine& e, const Switch& s) {
  int& value = setting(e.vars, s.field);
  value = value == 0 ? 1 : 0;
  if (s.field == kSettingMusicOff) restart_music(e);
}

void click_button(Engine& e, int region) {
  switch (region) {
    case kRegionVoiceTest: play_voice(e, kVoiceTestName); break;
    case kRegionFontList: open_font_list(e); break;
    case kRegionClose:
    case kRegionCloseToo:
    case kRegionCloseAlso: close_settings(e, false); break;
    case kRegionCancel: close_settings(e, true); break;
    case kRegionDefaults: reset_settings(e); break;
    case kRegionToTitle:
      // Closing first frees the overlay and saves the settings, so they are kept whatever the
      // player answers.
      close_settings(e, false);
      ask(e, kDialogBackToTitle);
      break;
    case kRegionQuit:
      close_settings(e, false);
      ask(e, kDialogQuit);
      break;
    default: break;
  }
}

void click_region(Engine& e, int region) {
  if (const RadioGroup* group = radio_group_of(region)) return choose_radio(e, *group, region);
  if (const Switch s = switch_of(region); s.field >= 0) return flip_switch(e, s);
  if (slider_field(region) >= 0) return set_slider(e, region);
  click_button(e, region);
}

// G56-G99 as they were at opening (G55 keeps the new choice); the display
// follows the window mode put back, and the music the music switch.
void put_back_opening_settings(Engine& e) {
  const Settings& s = screen(e);
  const int music_off = setting(e.vars, kSettingMusicOff);
  const auto kept = [&](int field) { return s.kept[static_cast<std::size_t>(field - kFirstKeptSetting)]; };
  // The loop starts at kSettingBacklogStyle, so lower fields keep their new values, among them the
  // bold and size of an applied font (G52, G53). The window mode is skipped because
  // switch_window_mode receives its old value below.
  for (int field = kSettingBacklogStyle; field < kFirstKeptSetting + kKeptSettings; ++field)
    if (field != kSettingWindowMode) setting(e.vars, field) = kept(field);
  apply_sound_volumes(e);
  if (setting(e.vars, kSettingMusicOff) != music_off) restart_music(e);
  e.services.switch_window_mode(e, kept(kSettingWindowMode));
}

void release_pictures(Engine& e) {
  Settings& s = screen(e);
  // An open font list is undone even when the settings are kept, as its changes count only once
  // applied.
  if (s.font_list.open) close_font_list(e, false);
  free_picture(e, s.font_list.image);
  for (KeptPicture& p : s.pictures) free_picture(e, p);
}

void draw_at(Engine& e, const KeptPicture& p, int x, int y, bool use_alpha) {
  kit::draw_image(e.kit, e.state.screen_offset_x + x, e.state.screen_offset_y + y, p.drawable, use_alpha);
}

// Rectangle `r` of a kept picture at the same place on the screen.
void draw_cut(Engine& e, const KeptPicture& p, const Rect16& r) {
  kit::draw_image_part(e.kit, e.state.screen_offset_x + r.x1, e.state.screen_offset_y + r.y1, r.x1, r.y1,
                       r.x2 - r.x1, r.y2 - r.y1, p.drawable, true);
}

void draw_lit(Engine& e) {
  const KeptPicture& lit = picture(e, kSettingsPictureLit);
  for (const RadioGroup& g : kRadioGroups) {
    const int place = setting(e.vars, g.field);
    // A saved value outside the group lights nothing; it is tested before it becomes a region
    // index.
    if (place < 0 || place >= g.count || !shown(e, g.first + place)) continue;
    draw_cut(e, lit, region_rect(e, g.first + place));
  }
  for (int region = 0; region < kSettingsRegions; ++region) {
    const Switch s = switch_of(region);
    if (s.field >= 0 && shown(e, region) && setting(e.vars, s.field) == s.lit) draw_cut(e, lit, region_rect(e, region));
  }
}

void draw_hovered(Engine& e) {
  const Settings& s = screen(e);
  if (s.hovered == 0) return;
  const KeptPicture& hover = picture(e, kSettingsPictureHover);
  const bool fallback = hover.drawable == kit::kNoHandle;
  const KeptPicture& source = fallback ? picture(e, kSettingsPictureLit) : hover;
  const Rect16& bar = region_rect(e, s.hovered - 1);
  // Without a hover picture the lit one stands in at about half opacity (128 of 255), so hovering
  // stays visible.
  kit::set_blend(e.kit, kit::Blend::Alpha, fallback ? kHoverFallbackOpacity : 255);
  draw_cut(e, source, bar);
  if (s.hovered_part != kSliderBar) draw_cut(e, source, step_button_rect(e.config, bar, s.hovered_part));
  // draw_knobs follows and would otherwise inherit the reduced opacity.
  kit::set_blend(e.kit, kit::Blend::Alpha, 255);
}

void draw_knobs(Engine& e) {
  const KeptPicture& knob = picture(e, kSettingsPictureKnob);
  for (int region : kSliders) {
    if (!shown(e, region)) continue;  // a slider without a place has no knob either
    const Rect16& bar = region_rect(e, region);
    draw_at(e, knob, knob_x(bar, knob.width, setting(e.vars, slider_field(region))), bar.y1, true);
  }
}

int config_command(Engine& e, const CommandRecord&) {
  open_settings(e);
  return kStepYield;
}

}  // namespace

bool settings_open(const Engine& e) { return e.state.overlay == kOverlaySettings; }

void open_settings(Engine& e) {
  if (e.state.overlay != kOverlayNone) return;
  update_menu_items(e.kit, e.vars, e.state, kMenuScreenOpen);
  finish_typing(e);
  start_transition(e, kOpeningEffect);
  Settings& s = screen(e);
  for (int which = 0; which < kSettingsPictures; ++which)
    load_picture_into(e, picture(e, which), kPictureNames[which]);
  // Comes before the copy into kept, so that a cancel brings back the options as the script had
  // them.
  read_custom_options(e);
  for (int i = 0; i < kKeptSettings; ++i) s.kept[static_cast<std::size_t>(i)] = setting(e.vars, kFirstKeptSetting + i);
  s.hovered = 0;
  s.hovered_part = kSliderBar;
  s.lockout = 0;
  // Set last, so settings_open stays false until the pictures and the kept values are ready.
  e.state.overlay = kOverlaySettings;
}

void close_settings(Engine& e, bool cancel) {
  if (!settings_open(e)) return;
  Settings& s = screen(e);
  // The pictures are freed and the overlay cleared before put_back_opening_settings, whose window
  // mode switch rebuilds drawables: rebuild_settings_drawables then finds the screen closed and
  // leaves the freed pictures alone.
  release_pictures(e);
  s.hovered = 0;
  s.hovered_part = kSliderBar;
  s.lockout = 0;
  e.state.overlay = kOverlayNone;
  update_menu_items(e.kit, e.vars, e.state, kMenuFree);
  // Must come before the three calls below: on a cancel the script variables, the text speed and
  // the system save all have to receive the old values.
  if (cancel) put_back_opening_settings(e);
  write_custom_options(e);
  apply_text_speed(e);
  write_system_save(e);
}

void reset_settings(Engine& e) {
  VariableBanks& v = e.vars;
  const std::string face = default_text_face(e);
  // change_text_font makes the glyph atlas again, so it is skipped when face, bold and size
  // already have their defaults.
  if (e.atlas.face_name != face || setting(v, kSettingBoldText) != 0 || setting(v, kSettingTextSizeStep) != 0) {
    setting(v, kSettingBoldText) = 0;
    setting(v, kSettingTextSizeStep) = 0;
    change_text_font(e, face, e.config.base_text_size);
  }
  const int music_off = setting(v, kSettingMusicOff);
  // Both ends are included and every field between them is cleared, so the calls depend on the
  // numbering of the settings. The range G70-G89 is 20 fields: 16 character voices and 4 custom
  // options.
  const auto zero = [&](int first, int last) {
    for (int field = first; field <= last; ++field) setting(v, field) = 0;
  };
  zero(kSettingInstantText, kSettingRightClick);  // G61-G66
  zero(kSettingReadColour, kSettingScriptChoiceB);  // G54-G57
  zero(kSettingMusicOff, kSettingLoopEffectOff);  // G95-G98
  zero(kSettingCharacterVoiceOff, kSettingCustomOptions + kCustomOptions - 1);  // G70-G89
  setting(v, kSettingScriptSwitch) = 0;
  setting(v, kSettingAutoSpeed) = kDefaultAutoSpeed;
  setting(v, kSettingTextSpeed) = kDefaultTextSpeed;
  for (int k = 0; k < 5; ++k)
    setting(v, kSettingMasterVolume + k) = e.config.default_volumes[static_cast<std::size_t>(k)];
  setting(v, kSettingWindowOpacity) = e.config.window_opacity;
  apply_sound_volumes(e);
  if (setting(v, kSettingMusicOff) != music_off) restart_music(e);
}

void settings_frame(Engine& e) {
  if (e.settings.lockout > 0) --e.settings.lockout;
}

void hover_settings(Engine& e) {
  Settings& s = screen(e);
  if (s.lockout > 0) return;
  if (s.font_list.open) return hover_font_list(e);
  const int x = e.state.mouse_x, y = e.state.mouse_y;
  s.hovered = 0;
  s.hovered_part = kSliderBar;
  // The first match ends the search, so where rectangles overlap the lower region number wins.
  for (int region = 0; region < kSettingsRegions && s.hovered == 0; ++region) {
    if (!shown(e, region)) continue;
    const Rect16& bar = region_rect(e, region);
    if (inside(bar, x, y)) {
      s.hovered = region + 1;
    } else if (region_state(e, region) == 2) {
      // In state 2 the region also has a minus and a plus button, tried when the mouse is not on
      // the bar itself. A hit stores the same region together with the part.
      for (int part : {kSliderMinus, kSliderPlus}) {
        if (s.hovered == 0 && inside(step_button_rect(e.config, bar, part), x, y)) {
          s.hovered = region + 1;
          s.hovered_part = part;
        }
      }
    }
  }
  // A slider follows the mouse while the left button is held.
  if (s.hovered != 0 && (e.state.mouse_buttons & kit::kMouseLeft)) set_slider(e, s.hovered - 1);
}

void click_settings(Engine& e, int buttons) {
  Settings& s = screen(e);
  if (s.lockout > 0) return;
  if (s.font_list.open) return click_font_list(e, buttons);
  if (buttons & kit::kMouseRight) return close_settings(e, true);
  if ((buttons & kit::kMouseLeft) && s.hovered != 0) click_region(e, s.hovered - 1);
}

void draw_settings(Engine& e) {
  if (!settings_open(e)) return;
  kit::set_blend(e.kit, kit::Blend::Alpha, 255);
  draw_at(e, picture(e, kSettingsPictureScreen), 0, 0, false);
  draw_lit(e);
  draw_hovered(e);
  draw_knobs(e);
  draw_font_list(e);
}

void rebuild_settings_drawables(Engine& e) {
  if (!settings_open(e)) return;
  Settings& s = screen(e);
  // The memory images are still there, so each drawable is made from its own without loading the
  // pictures again.
  for (KeptPicture& p : s.pictures) p.drawable = kit::make_drawable(e.kit, p.image);
  // Its old handle may name a new drawable by now.
  s.font_list.image.drawable = kit::kNoHandle;
  if (s.font_list.open) close_font_list(e, false);
}

// On the bar, the value follows the knob's centre. For a bar from 100 to 320 and a knob 20 wide,
// travel is 200: x 210 gives (210 - 100 - 10) * 255 / 200 = 127, anything left of 110 gives 0, and
// 310 or more gives 255.
int slider_value(const Rect16& bar, int knob_width, int part, int current, int mouse_x) {
  current = std::clamp(current, 0, 255);  // a saved setting is outside data
  if (part == kSliderMinus) return std::max(current - kSliderStep, 0);
  if (part == kSliderPlus) return std::min(current + kSliderStep, 255);
  const int half = knob_width / 2;
  const int travel = bar.x2 - bar.x1 - knob_width;
  if (mouse_x < bar.x1 + half) return 0;
  // A knob as wide as the bar or wider leaves no travel; returning here avoids a division by 0.
  if (mouse_x >= bar.x2 - half || travel <= 0) return 255;
  return std::min((mouse_x - bar.x1 - half) * 255 / travel, 255);
}

// Region 25 gives kSettingMasterVolume + 2. The -1 tells click_region and set_slider that the
// region is no slider.
int slider_field(int region) {
  if (is_volume_slider(region)) return kSettingMasterVolume + region - 23;
  switch (region) {
    case 29: return kSettingWindowOpacity;
    case 71: return kSettingAutoSpeed;
    case 81: return kSettingTextSpeed;
    default: return -1;
  }
}

// For a bar from 100 to 320 and a knob 20 wide, 127 gives 100 + 127 * 200 / 256 = 199 and 255
// gives 299: dividing by 256 keeps the knob a pixel short of the end.
int knob_x(const Rect16& bar, int knob_width, int value) {
  return bar.x1 + std::clamp(value, 0, 255) * (bar.x2 - bar.x1 - knob_width) / 256;
}

// The offsets count from the bar's top left corner: with a minus offset of -30, a bar at x 100 has
// that button at 70. A part other than kSliderMinus is taken as plus, so callers leave kSliderBar
// out.
Rect16 step_button_rect(const GameConfig& c, const Rect16& bar, int part) {
  const auto& b = c.slider_step_buttons;  // minus x, y, plus x, y, width, height
  const int x = bar.x1 + (part == kSliderMinus ? b[0] : b[2]);
  const int y = bar.y1 + (part == kSliderMinus ? b[1] : b[3]);
  return {x, y, x + b[4], y + b[5]};
}

void register_settings_commands(CommandTable& table) { set_handler(table, RecordKind::config, config_command); }

}  // namespace quor
