// The message window: pictures and frames from the parts picture, fades,
// the face, the drawn block, the click-wait icon and the quick buttons.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/frame.h"
#include "core/quick_actions.h"
#include "kit/bytes.h"
#include "kit/files.h"
#include "support/paths.h"
#include "text_rig.h"

namespace quor {
namespace {

using Opacities = std::vector<std::pair<int, int>>;

// Runs the window fade for a number of frames and returns one pair per frame, the frame opacity
// first and the text opacity second, as they stand after that frame's step.
Opacities fade_frames(Engine& e, int frames) {
  Opacities out;
  for (int i = 0; i < frames; ++i) {
    int frame = 0, text = 0;
    advance_window_fade(e, frame, text);
    out.emplace_back(frame, text);
  }
  return out;
}

// Hide takes 20 off both opacities each frame: 255 becomes 235 on the first, 15 on the twelfth,
// and the thirteenth stops at 0 instead of going below. The shown variable is checked only after
// that last frame.
TEST(WindowFade, HideFadesOutOverTwelveFramesAndAClickFadesItBack) {
  test::TextRig rig;
  rig.sys(kWindowShownVariable) = 1;
  rig.e.state.text_wait = kWaitPageClick;
  run_quick_action(rig.e, kActionHide);
  EXPECT_EQ(rig.e.state.overlay, kOverlayWindowHidden);
  Opacities out = fade_frames(rig.e, 13);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(out[static_cast<std::size_t>(i)], std::make_pair(235 - 20 * i, 235 - 20 * i));
  EXPECT_EQ(out[12], std::make_pair(0, 0));
  EXPECT_EQ(rig.sys(kWindowShownVariable), 0);

  // Passing the stored fade style brings the window back at the pace it left: 20, 40 and so on to
  // 240 on the twelfth frame, where a thirteenth step to 260 is cut to 255.
  start_window_fade_in(rig.e, rig.e.window.fade_style);  // what a click does
  out = fade_frames(rig.e, 13);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(out[static_cast<std::size_t>(i)].second, 20 * (i + 1));
  EXPECT_EQ(out[12], std::make_pair(255, 255));
  EXPECT_EQ(rig.sys(kWindowShownVariable), 1);
}

// This fade moves in steps of 50, so five frames reach 250 and the sixth is cut to 255.
TEST(WindowFade, AMessageFadesAHiddenWindowInOverFiveFrames) {
  test::TextRig rig([](test::TextRig& r) { r.e.typing.speed_step = 1; });
  rig.type("あいう", 1);
  Opacities out = fade_frames(rig.e, 6);
  EXPECT_EQ(out, (Opacities{{50, 50}, {100, 100}, {150, 150}, {200, 200}, {250, 250}, {255, 255}}));
}

TEST(WindowFade, FrameOpacityIsCappedByTheSetting) {
  test::TextRig rig;
  // The setting limits the frame alone: on the third frame both would be 150, the frame stops at
  // 128 and the text goes on to 255.
  rig.g(67) = 128;
  start_window_fade_in(rig.e, kFadeOpen);
  Opacities out = fade_frames(rig.e, 6);
  EXPECT_EQ(out, (Opacities{{50, 50}, {100, 100}, {128, 150}, {128, 200}, {128, 250}, {128, 255}}));
}

// Opening a shown window or closing a hidden one must start no fade. The steps depend on each
// other: the six frames have to finish the first close, or the second one would not meet a hidden
// window.
TEST(WindowCommands, OpenAndCloseOnlyChangeWhatNeedsIt) {
  test::TextRig rig;
  rig.sys(kWindowShownVariable) = 1;
  open_window(rig.e);
  EXPECT_FALSE(window_fading(rig.e));
  close_window(rig.e);
  EXPECT_EQ(rig.e.window.fade_out, 1);
  fade_frames(rig.e, 6);
  EXPECT_EQ(rig.sys(kWindowShownVariable), 0);
  close_window(rig.e);
  EXPECT_FALSE(window_fading(rig.e));
  EXPECT_FALSE(rig.e.services.text_holds_story(rig.e));
  open_window(rig.e);
  EXPECT_EQ(rig.e.window.fade_in, 1);
  EXPECT_TRUE(rig.e.services.text_holds_story(rig.e)) << "the story waits while the window fades in";
}

// A 9 x 9 parts picture: each 3 x 3 piece in its own colour.
std::uint32_t piece_colour(int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>((y / 3) * 3 + x / 3 + 1); }

TEST(WindowFrame, BuiltFromTheNinePieces) {
  test::TextRig rig([](test::TextRig& r) { r.add_painted("win_parts", 9, 9, piece_colour); });
  // With 3-pixel borders the inside is 14 - 6 = 8 by 11 - 6 = 5 pixels, which whole 3 x 3 pieces
  // cannot fill exactly. The right edge starts at x = 11 and the bottom edge at y = 8, the places
  // the last checks look at.
  int image = build_frame(rig.e, 14, 11);
  const kit::Image* frame = kit::find_image(rig.kit.images, image);
  ASSERT_NE(frame, nullptr);
  // The low byte is the piece's number, 1 to 9 row by row. The row length 14 is the width given to
  // build_frame above, so the two must change together.
  auto at = [&](int x, int y) { return frame->pixels[static_cast<std::size_t>(y * 14 + x)] & 0xFF; };
  EXPECT_EQ(at(0, 0), 1u);    // corners
  EXPECT_EQ(at(13, 0), 3u);
  EXPECT_EQ(at(0, 10), 7u);
  EXPECT_EQ(at(13, 10), 9u);
  EXPECT_EQ(at(5, 0), 2u);    // top edge
  EXPECT_EQ(at(5, 10), 8u);   // bottom edge, at height - 3
  EXPECT_EQ(at(0, 5), 4u);    // left edge
  EXPECT_EQ(at(13, 5), 6u);   // right edge
  EXPECT_EQ(at(5, 5), 5u);    // inside
  // Edges are drawn over the inner pieces that reach into them.
  EXPECT_EQ(at(10, 5), 5u);
  EXPECT_EQ(at(11, 5), 6u);
  EXPECT_EQ(at(5, 8), 8u);

  // Without a parts picture the frame stays transparent.
  test::TextRig bare;
  // build_frame still returns a usable image here; its pixels are zero, alpha included.
  const kit::Image* blank = kit::find_image(bare.kit.images, build_frame(bare.e, 30, 20));
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->pixels[0], 0u);
}

TEST(WindowFrame, StoredFramesUsedWhenTheirSizeFitsAndTheChoiceFrameIsBuiltWhenMissing) {
  test::TextRig rig([](test::TextRig& r) {
    r.add_painted("win_parts", 9, 9, piece_colour);
    r.add_picture("sys_tw", 300, 140, 0xFF112233);   // the layout's frame size
    r.add_picture("sys_np", 50, 50, 0xFF445566);     // not the plate's size: built
    r.add_picture("sys_tw2", 10, 10, 0xFF778899);
  });
  // A reference, so the checks after set_frame_picture see the new frame without fetching the
  // window again.
  const MessageWindow& w = rig.e.window;
  EXPECT_EQ(kit::find_image(rig.kit.images, w.frame.image)->pixels[0], 0xFF112233u);
  EXPECT_EQ(w.plate.width, 120);
  // The low byte 1 is the top left piece of the parts picture; the refused sys_np would give 0x66
  // here.
  EXPECT_EQ(kit::find_image(rig.kit.images, w.plate.image)->pixels[0] & 0xFF, 1u);
  EXPECT_EQ(w.select_frame.width, 500);
  EXPECT_EQ(w.select_frame.height, 40);
  // SPECIAL loads the other frame as it is, without the size check.
  set_frame_picture(rig.e, 1);
  EXPECT_EQ(rig.sys(kFrameChoiceVariable), 1);
  EXPECT_EQ(w.frame.width, 10);
}

TEST(WindowFace, AFaceShortensTheLinesAndStandsOnTheWindowsBottomEdge) {
  test::TextRig rig([](test::TextRig& r) {
    r.e.config.layout_a.layer_width = 600;
    r.e.graphic_cache.sprite_sets = {"#F1", "FACE1", "PART1,5,6", "#F2", "NOPICTURE"};
    r.add_picture("FACE1", 200, 100, 0xFF808080);
    r.add_picture("PART1", 20, 10, 0xFFFF0000);
  });
  // The name is given in lower case and without the "#", and still finds the set "#F1".
  set_face(rig.e, "f1", -1);
  const FacePicture& f = rig.e.window.face;
  EXPECT_EQ(f.name, "#F1");
  EXPECT_EQ(f.shown, 2);
  // Whole-number division: 400 / 24 is 16, less one is 15.
  EXPECT_EQ(rig.e.typing.chars_per_line, 15);  // (600 - 200) / 24 - 1
  EXPECT_EQ(rig.e.typing.left_offset, 200);
  EXPECT_EQ(f.x, 0);
  EXPECT_EQ(f.y, 320 + 140 - 100);
  EXPECT_EQ(f.part_x, 5);
  EXPECT_EQ(f.part_y, 6);

  // A failed change must also take the earlier face away, or the text would stay indented by 200
  // beside nothing.
  set_face(rig.e, "F2", -1);  // the set exists, its picture does not
  EXPECT_EQ(f.shown, 0);
  EXPECT_EQ(rig.e.typing.left_offset, 0);
  set_face(rig.e, "F9", -1);
  EXPECT_TRUE(rig.reported("GRA:#F9 がない"));
}

// The face's part line follows the set lines' rule: X and Y only after a comma.
TEST(WindowFace, APartLineWithoutACommaStandsAtTheFacesCorner) {
  // With colons the line still names its picture, as the shown value of 2 proves, but the numbers
  // after them are not read as a position.
  struct Case {
    const char* line;
    int x, y;
  } cases[] = {{"PART1,5,6", 5, 6}, {"PART1:5:6", 0, 0}, {"PART1", 0, 0}};
  for (const Case& c : cases) {
    test::TextRig rig([&](test::TextRig& r) {
      r.e.graphic_cache.sprite_sets = {"#F1", "FACE1", c.line};
      r.add_picture("FACE1", 200, 100, 0xFF808080);
      r.add_picture("PART1", 20, 10, 0xFFFF0000);
    });
    set_face(rig.e, "F1", -1);
    const FacePicture& f = rig.e.window.face;
    EXPECT_EQ(f.shown, 2) << c.line;
    EXPECT_EQ(f.part_x, c.x) << c.line;
    EXPECT_EQ(f.part_y, c.y) << c.line;
  }
}

TEST(WindowBlock, DrawnWithItsOpacitiesNamePlateAndIcon) {
  test::TextRig rig([](test::TextRig& r) {
    r.add_picture("sys_tw", 300, 140, 0xFF0000FF);
    r.add_picture("sys_np", 120, 30, 0xFF00FF00);
    // A strip of four 10-pixel icon frames, with the frame's number, 1 to 4, in the red byte. The
    // window is blue and the plate green, so red at the icon's place can come only from the icon.
    r.add_painted("sys_clickw", 40, 10, [](int x, int) { return 0xFF000000u | static_cast<std::uint32_t>(x / 10 + 1) << 16; });
    r.e.config.wait_icon_frames = 4;
    r.e.config.wait_icon_step = 2;
    r.e.config.wait_icon_x = 250;
    r.e.config.wait_icon_y = 100;
    r.g(67) = 128;
  });
  rig.sys(kWindowShownVariable) = 1;
  set_speaker_name(rig.e, kit::sjis("遥"));
  rig.e.state.text_wait = kWaitPageClick;
  auto pixel = [&](int x, int y) { return rig.kit.back_buffer.pixels[static_cast<std::size_t>(y * 640 + x)] & 0xFFFFFF; };
  std::vector<std::uint32_t> icon_frames;
  for (int frame = 0; frame < 5; ++frame) {
    compose_frame(rig.e);
    icon_frames.push_back(pixel(20 + 250, 320 + 100) >> 16);
  }
  EXPECT_EQ(pixel(25, 325) & 0xFF, 128u);     // the frame at the window opacity over black
  EXPECT_EQ(pixel(20 + 10 + 2, 320 - 34 + 1) >> 8, 255u);  // the plate in full
  // The values fit a counter raised before drawing: counts 1 to 5 divided by the step of 2 give 0,
  // 1, 1, 2, 2, plus one for the red value.
  EXPECT_EQ(icon_frames, (std::vector<std::uint32_t>{1, 2, 2, 3, 3}));  // a step every second frame

  rig.e.state.skip_mode = 1;  // no icon while skipping
  compose_frame(rig.e);
  EXPECT_EQ(pixel(20 + 250, 320 + 100) >> 16, 0u);
}

// Each test gets a new rig with three buttons, 20 x 10 pixels at x = 0, 30 and 60. Picture numbers
// are one above the array index: index 4 uses SYS_QB05 and index 15 SYS_QB16.
class QuickButtons : public ::testing::Test {
 protected:
  static void add_buttons(test::TextRig& r) {
    r.e.config.quick_buttons[0] = {0, 0};
    r.e.config.quick_buttons[4] = {30, 0};
    r.e.config.quick_buttons[15] = {60, 0};
    for (const char* name : {"SYS_QB01A", "SYS_QB01B", "SYS_QB01C", "SYS_QB05A", "SYS_QB05B", "SYS_QB16A"})
      r.add_picture(name, 20, 10, 0xFFFFFFFF);
  }
  test::TextRig rig{add_buttons};

  // Takes a position relative to the window and updates the buttons at once, so a test can check
  // the hover state straight after.
  void hover(int x, int y) {
    rig.e.state.mouse_x = 20 + x;  // window at 20, 320
    rig.e.state.mouse_y = 320 + y;
    update_buttons(rig.e);
  }
};

TEST_F(QuickButtons, ExistWithTheirAPicture) {
  const auto& b = rig.e.window.buttons;
  EXPECT_EQ(b[0].state, 0);
  // No picture was added for this index, and -1 marks a button that does not exist.
  EXPECT_EQ(b[1].state, -1);
  EXPECT_EQ(b[4].state, 0);
  EXPECT_EQ(b[15].state, 0);
  hover(5, 5);
  EXPECT_EQ(rig.e.window.hovered_button, 0);  // skip over unread text with skip setting 0
  rig.e.state.already_read = 1;
  hover(5, 5);
  // hovered_button is the index plus one, which leaves 0 free to mean no button.
  EXPECT_EQ(rig.e.window.hovered_button, 1);
  EXPECT_EQ(b[0].state, 1);
  hover(25, 5);  // between the buttons
  EXPECT_EQ(rig.e.window.hovered_button, 0);
  EXPECT_EQ(b[0].state, 0);
}

TEST_F(QuickButtons, QuickSaveInARecollectionShowsNoHoverAndDoesNothing) {
  rig.sys(kWindowShownVariable) = 1;
  // With 2 here the quick save button neither lights up nor returns an action; with 1 the same
  // position does both.
  rig.sys(53001) = 2;
  hover(35, 5);
  EXPECT_EQ(rig.e.window.hovered_button, 0);
  EXPECT_EQ(rig.e.window.buttons[4].state, 0);
  EXPECT_EQ(click_button(rig.e), 0);
  rig.sys(53001) = 1;
  hover(35, 5);
  EXPECT_EQ(rig.e.window.buttons[4].state, 1);
  EXPECT_EQ(click_button(rig.e), kActionQuickSave);
}

// Setting 0 toggles skipping on read text only and leaves unread text alone. Setting 1 toggles
// both flags on read text but only unread_skip on unread text. Setting 2 toggles skip_mode whether
// the text is read or not and clears unread_skip.
TEST_F(QuickButtons, SkipButtonBySkipSetting) {
  struct Case {
    int setting, read, skip, unread_skip;  // before
    int want_skip, want_unread;
  } cases[] = {
      {0, 1, 0, 0, 1, 0}, {0, 1, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0},
      {1, 1, 0, 0, 1, 1}, {1, 1, 1, 1, 0, 0}, {1, 0, 0, 0, 0, 1}, {1, 0, 0, 1, 0, 0},
      {2, 0, 0, 1, 1, 0}, {2, 1, 1, 0, 0, 0},
  };
  for (auto c : cases) {
    EngineState& s = rig.e.state;
    rig.g(65) = c.setting;
    s.already_read = c.read;
    s.skip_mode = c.skip;
    s.unread_skip = c.unread_skip;
    // Set again for each row, so the check below shows that the button ends auto mode even in the
    // row where it starts no skipping.
    s.auto_mode = 3;
    run_quick_action(rig.e, kActionSkip);
    EXPECT_EQ(s.skip_mode, c.want_skip) << c.setting << c.read << c.skip << c.unread_skip;
    EXPECT_EQ(s.unread_skip, c.want_unread) << c.setting << c.read << c.skip << c.unread_skip;
    EXPECT_EQ(s.auto_mode, 0);
    EXPECT_EQ(rig.e.window.buttons[0].state, c.want_skip || c.want_unread ? 2 : 0);
  }
}

TEST_F(QuickButtons, AutoButtonAndNothingUnderAnOverlay) {
  EngineState& s = rig.e.state;
  rig.g(69) = 127;
  s.skip_mode = 1;
  s.text_wait = kWaitPageClick;
  run_quick_action(rig.e, kActionAuto);
  // (255 - 127) / 16 + 1 is 9. In the countdown 10 / 15 is 0 in whole numbers, so it is 5 * 10 =
  // 50 frames.
  EXPECT_EQ(s.auto_mode, (255 - 127) / 16 + 1);
  EXPECT_EQ(s.skip_mode, 0);
  EXPECT_EQ(s.auto_countdown, (10 / 15 + 5) * (s.auto_mode + 1));
  // A second press while a line is being typed turns auto mode off, clears the countdown and moves
  // the typing on to its finishing state.
  rig.e.typing.state = kTyping;
  rig.e.typing.page_lines = {kit::sjis("あいう")};
  run_quick_action(rig.e, kActionAuto);
  EXPECT_EQ(s.auto_mode, 0);
  EXPECT_EQ(s.auto_countdown, 0);
  EXPECT_EQ(rig.e.typing.state, kTypingFinish);

  // Auto mode is off at this point, so a press that got through the overlay would turn it on and
  // fail the check.
  s.overlay = kOverlayBacklog;
  run_quick_action(rig.e, kActionAuto);
  EXPECT_EQ(s.auto_mode, 0);
}

TEST_F(QuickButtons, PanicPictureFromTheGameFolder) {
  std::filesystem::path dir = test::fresh_temp_dir("panic");
  rig.e.state.current_dir = dir.string();
  run_quick_action(rig.e, kActionPanic);  // no picture: nothing happens
  EXPECT_EQ(rig.e.state.overlay, kOverlayNone);

  // A 2 x 2 bottom-up 24-bit bitmap: the stored first row is the bottom one.
  std::vector<std::uint8_t> bmp = {'B', 'M'};
  auto put = [&](std::uint32_t value, int bytes) { kit::append_le(bmp, value, bytes); };
  // The size is 14 bytes of file header, 40 of picture header and 16 of pixels, 70 in all; the
  // pixels start at 14 + 40 = 54.
  put(70, 4), put(0, 4), put(54, 4);                      // file size, reserved, pixel offset
  put(40, 4), put(2, 4), put(2, 4), put(1, 2), put(24, 2);  // header, width, height, planes, bits
  put(0, 4), put(16, 4), bmp.resize(bmp.size() + 16);     // no compression, image size, the rest
  // Two 3-byte pixels make 6 bytes, and each stored row is filled up to a multiple of four, hence
  // the 2 zero bytes. Little-endian order writes blue first.
  put(0x0000FF, 3), put(0x0000FF, 3), put(0, 2);          // bottom row: blue
  put(0x00FF00, 3), put(0x00FF00, 3), put(0, 2);          // top row: green
  ASSERT_TRUE(kit::write_file(dir / "panic.bmp", bmp));
  run_quick_action(rig.e, kActionPanic);
  EXPECT_EQ(rig.e.state.overlay, kOverlayPanic);
  compose_frame(rig.e);
  EXPECT_EQ(rig.kit.back_buffer.pixels[0] & 0xFFFFFF, 0x00FF00u);    // top row: green
  // The back buffer is 640 pixels wide, so index 640 is the first pixel of the second row.
  EXPECT_EQ(rig.kit.back_buffer.pixels[640] & 0xFFFFFF, 0x0000FFu);  // bottom row: blue
}

}  // namespace
}  // namespace quor
