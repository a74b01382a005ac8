// The confirmation dialog: where its buttons go, what hovering and pressing
// answer, the timed notice, the name entry, the commands and menu entries
// that open it, and that the story waits while it is open.
#include <gtest/gtest.h>

#include "core/input.h"
#include "core/main_loop.h"
#include "core/system_screens.h"
#include "graphics/layers.h"
#include "kit/headless/headless.h"
#include "screens/dialog.h"
#include "support/golden.h"
#include "support/player_input.h"
#include "support/pinned_font.h"
#include "text/text_rig.h"

namespace quor {
namespace {

constexpr std::uint32_t kPanelColour = 0xFF304060, kYes = 0xFF20A020, kYesHovered = 0xFF60F060,
                        kNo = 0xFFA02020, kNoHovered = 0xFFF06060, kOk = 0xFF2020A0, kOkHovered = 0xFF6060F0;

void add_dialog_pictures(test::TextRig& r) {
  r.add_picture("sys_panel", 300, 120, kPanelColour);
  r.add_picture("sys_panel_y1", 60, 24, kYes);
  r.add_picture("sys_panel_y2", 60, 24, kYesHovered);
  r.add_picture("sys_panel_n1", 60, 24, kNo);
  r.add_picture("sys_panel_n2", 60, 24, kNoHovered);
  r.add_picture("sys_panel_o1", 60, 24, kOk);
  r.add_picture("sys_panel_o2", 60, 24, kOkHovered);
  r.e.config.dialog_offsets = {4, -2, -6, 3, 0, 0};
}

class DialogTest : public ::testing::Test {
 protected:
  test::TextRig rig{add_dialog_pictures};

  test::PlayerInput input{rig};

  bool frame() { return input.frame(); }
  void mouse(int x, int y, int buttons = 0) { input.mouse(x, y, buttons); }
  bool press(int x, int y, int buttons) { return input.press(x, y, buttons); }
  bool tap(int code) { return input.tap(code); }
  const Dialog& d() const { return rig.e.dialog; }
  int kind() const { return rig.e.state.dialog_kind; }
  // The centre of the yes and the no button, coming from elsewhere (a
  // dialog hovers only when the mouse moves).
  void move_to(int x, int y) {
    mouse(0, 0);
    frame();
    mouse(x, y);
    frame();
  }
  void over_yes() { move_to(d().yes_x + 30, d().yes_y + 12); }
  void over_no() { move_to(d().no_x + 30, d().no_y + 12); }
};

TEST_F(DialogTest, ButtonsSitByTheConfiguredOffsetsAndHoverAnywhere) {
  ask(rig.e, kDialogQuit);
  ASSERT_EQ(kind(), kDialogQuit);
  // Panel 300 x 120 centred in 640 x 480 at (170, 180); buttons 60 x 24.
  EXPECT_EQ(d().yes_x, 170 + 75 + 4 - 30);
  EXPECT_EQ(d().no_x, 170 + 225 - 6 - 30);
  EXPECT_EQ(d().yes_y, 180 + 120 - 24 - 2 - 16);
  EXPECT_EQ(d().no_y, 180 + 120 - 24 + 3 - 16);
  over_yes();
  EXPECT_EQ(d().hovered, 1);
  over_no();
  EXPECT_EQ(d().hovered, 2);
  mouse(d().no_x + 60, d().no_y);  // one pixel right of the no button
  frame();
  EXPECT_EQ(d().hovered, 0);
  // A notice shows no buttons, but their areas still answer.
  ask(rig.e, kDialogNotice);
  over_yes();
  EXPECT_EQ(d().hovered, 1);
}

TEST_F(DialogTest, AnswersByKindAndButton) {
  rig.add_script("STITLE", "!V1 = 7\n@CLICK\n");
  struct Case {
    int kind;
    int buttons;
    bool on_yes;
    int quit, play_state, dialog_after;
  } cases[] = {
      {kDialogQuit, kit::kMouseRight, true, 0, 1, kDialogNone},  // a right click is a no, wherever it is
      {kDialogQuit, kit::kMouseLeft, false, 0, 1, kDialogNone},
      {kDialogQuit, kit::kMouseLeft, true, 1, 1, kDialogNone},
      {kDialogBackToTitle, kit::kMouseLeft, true, 0, 0, kDialogNone},
      {kDialogMessage, kit::kMouseLeft, true, 0, 1, kDialogNone},  // OK-only: the yes area just closes it
      {kDialogNameEntry, kit::kMouseLeft, true, 0, 1, kDialogNameEntry},  // no yes button: it stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " buttons " << c.buttons << " yes " << c.on_yes);
    rig.e.state.quit_request = 0;
    rig.sys(kPlayStateVariable) = kPlayStatePlaying;
    open_dialog(rig.e, kit::sjis("どうする？"), c.kind);
    c.on_yes ? over_yes() : over_no();
    EXPECT_TRUE(press(rig.e.state.mouse_x, rig.e.state.mouse_y, c.buttons));
    EXPECT_EQ(rig.e.state.quit_request, c.quit);
    EXPECT_EQ(rig.sys(kPlayStateVariable), c.play_state);
    EXPECT_EQ(kind(), c.dialog_after);
    close_dialog(rig.e);
  }
  // Back to the title started the title script in the story slot.
  EXPECT_EQ(rig.story().name, "STITLE");
}

TEST_F(DialogTest, NoticeFadesInStaysFadesOutAndClosesAfter32Frames) {
  struct Step {
    int counter, opacity;
  } steps[] = {{1, 32}, {7, 224}, {8, 255}, {23, 255}, {24, 255}, {25, 223}, {31, 31}, {32, 0}};
  for (Step s : steps) EXPECT_EQ(notice_opacity(s.counter), s.opacity) << s.counter;

  rig.add_picture("BG", 640, 480, 0xFF000000);
  ask(rig.e, kDialogNotice);
  ASSERT_EQ(rig.e.dialog.text, kit::sjis("セーブしました"));
  int frames = 0;
  std::uint32_t brightest = 0;
  while (kind() == kDialogNotice && frames < 100) {
    rig.frame();
    ++frames;
    brightest = std::max(brightest, rig.screen_pixel(175, 185) & 0xFF);  // inside the panel, blue channel
  }
  EXPECT_EQ(frames, 32);
  EXPECT_EQ(brightest, kPanelColour & 0xFF);  // fully shown in the middle frames
  // A click in the (invisible) button areas ends it early.
  ask(rig.e, kDialogNotice);
  over_no();
  press(rig.e.state.mouse_x, rig.e.state.mouse_y, kit::kMouseLeft);
  EXPECT_EQ(kind(), kDialogNone);
}

TEST_F(DialogTest, DialogIsDrawnWithTheHoveredButton) {
  ask(rig.e, kDialogQuit);
  over_yes();
  rig.frame();
  EXPECT_EQ(rig.screen_pixel(d().yes_x + 2, d().yes_y + 2), kYesHovered & 0xFFFFFF);
  EXPECT_EQ(rig.screen_pixel(d().no_x + 2, d().no_y + 2), kNo & 0xFFFFFF);
  EXPECT_EQ(rig.screen_pixel(172, 182), kPanelColour & 0xFFFFFF);
}

TEST_F(DialogTest, MissingPicturesLeaveOnlyWhatLoaded) {
  rig.pictures.erase("SYS_PANEL_Y1");
  ask(rig.e, kDialogQuit);
  EXPECT_EQ(d().button_width, 0);  // the buttons take their size from the yes picture
  rig.frame();                      // nothing to draw for it, nothing breaks
  EXPECT_EQ(rig.screen_pixel(172, 182), kPanelColour & 0xFFFFFF);
}

// Typing goes to the kit's field as the backend delivers it.
void type(test::TextRig& rig, std::string_view utf8, bool enter) {
  kit::queue_events(rig.kit, {{kit::presented_frames(rig.kit), kit::InputEvent::Kind::Text, 0, 0, 0, std::string(utf8)}});
  if (enter) kit::queue_events(rig.kit, {{kit::presented_frames(rig.kit), kit::InputEvent::Kind::Key, 0, 0, kKeyEnter, {}}});
  kit::process_messages(rig.kit);
}

TEST_F(DialogTest, NameEntryTakesFullWidthNamesOnly) {
  rig.e.state.default_names[0] = rig.e.state.name_table[0] = kit::sjis("遥");
  struct Case {
    const char* typed;  // then Enter
    const char* name;   // the first name after it
    int changed;
    bool closed;
  } cases[] = {
      {"美月", "美月", 1, true},
      {"", "遥", 0, true},        // empty: the default name
      {"Mio", "遥", 0, false},    // half-width: refused, typed again
      {"ミオa", "遥", 0, false},
      {"遥", "遥", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    rig.e.state.name_table[0] = rig.e.state.default_names[0];
    ask(rig.e, kDialogNameEntry);
    type(rig, c.typed, true);
    rig.frame();  // the dialog reads its field while it is drawn
    EXPECT_EQ(kit::sjis_to_utf8(rig.e.state.name_table[0]), c.name);
    EXPECT_EQ(rig.e.state.names_changed, c.changed);
    EXPECT_EQ(rig.sys(kNamesChangedVariable), c.changed);
    EXPECT_EQ(kind() == kDialogNone, c.closed);
    if (!c.closed) {
      EXPECT_EQ(kit::input_field_state(rig.kit, d().input_field), 0) << "typing again";
    }
    close_dialog(rig.e);
  }
}

// A Western game takes half-width names too, as UTF-8, cut to the field's
// eight bytes without splitting a character.
TEST_F(DialogTest, NameEntryOfAWesternGameTakesAnyPrintableName) {
  rig.e.language.mode = TextMode::western;
  rig.e.state.default_names[0] = rig.e.state.name_table[0] = "Haruka";
  struct Case {
    const char* typed;  // then Enter
    const char* name;   // the first name after it
    int changed;
  } cases[] = {
      {"Mio", "Mio", 1},
      {"", "Haruka", 0},          // empty: the default name
      {"Ёжик", "Ёжик", 1},        // eight bytes in UTF-8 as in Shift_JIS
      {"美月 Lee", "美月 L", 1},  // the field keeps eight Shift_JIS bytes; the UTF-8 name is cut at eight
      {"Haruka", "Haruka", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    rig.e.state.name_table[0] = rig.e.state.default_names[0];
    ask(rig.e, kDialogNameEntry);
    type(rig, c.typed, true);
    rig.frame();
    EXPECT_EQ(rig.e.state.name_table[0], c.name);
    EXPECT_EQ(rig.e.state.names_changed, c.changed);
    EXPECT_EQ(kind(), kDialogNone);
    close_dialog(rig.e);
  }
}

// The engine's own questions are Shift_JIS; a Western game draws and dumps them as UTF-8.
TEST_F(DialogTest, AWesternGameAsksInUtf8) {
  rig.e.language.mode = TextMode::western;
  ask(rig.e, kDialogQuit);
  EXPECT_EQ(d().text, "ゲームを終了しますか？");
  close_dialog(rig.e);
}

TEST_F(DialogTest, NameEntryOkCancelAndSwallowedKeys) {
  rig.e.state.default_names[0] = kit::sjis("遥");
  rig.e.state.name_table[0] = kit::sjis("美月");
  ask(rig.e, kDialogNameEntry);
  type(rig, "ミオ", false);
  // Keys that would act in the story are the field's while it is open.
  rig.sys(kPlayStateVariable) = kPlayStatePlaying;
  rig.sys(kWindowShownVariable) = 1;
  for (int key : {kKeyS, kKeyL, kKeySpace, kKeyA}) EXPECT_TRUE(tap(key)) << key;
  EXPECT_EQ(rig.e.state.auto_mode, 0);
  EXPECT_EQ(rig.e.state.overlay, kOverlayNone);
  // OK takes the typed text.
  over_no();
  press(rig.e.state.mouse_x, rig.e.state.mouse_y, kit::kMouseLeft);
  EXPECT_EQ(kit::sjis_to_utf8(rig.e.state.name_table[0]), "ミオ");
  EXPECT_EQ(kind(), kDialogNone);
  // Esc in the field cancels: the name stays.
  ask(rig.e, kDialogNameEntry);
  type(rig, "ハル", false);
  kit::queue_events(rig.kit, {{kit::presented_frames(rig.kit), kit::InputEvent::Kind::KeyDown, 0, 0, kKeyEsc, {}}});
  kit::process_messages(rig.kit);
  rig.frame();
  EXPECT_EQ(kind(), kDialogNone);
  EXPECT_EQ(kit::sjis_to_utf8(rig.e.state.name_table[0]), "ミオ");
  EXPECT_EQ(rig.e.state.names_changed, 1);
}

TEST_F(DialogTest, CommandsAndMenuOpenTheirQuestionsAndTheStoryWaits) {
  rig.add_script("MAIN", "@EXITGAME\n!V1 = 1\n@SETNAME\n!V2 = 1\n@CLICK\n");
  ASSERT_EQ(change_script(rig.e, "MAIN", false), 0);
  frame_step(rig.e);
  EXPECT_EQ(kind(), kDialogQuit);
  EXPECT_EQ(rig.e.dialog.text, kit::sjis("ゲームを終了しますか？"));
  for (int i = 0; i < 5; ++i) frame_step(rig.e);
  EXPECT_EQ(rig.var(1), 0);  // the story does not step under a dialog
  close_dialog(rig.e);
  frame_step(rig.e);
  EXPECT_EQ(rig.var(1), 1);
  EXPECT_EQ(kind(), kDialogNameEntry);
  close_dialog(rig.e);

  struct Menu {
    const char* caption;
    int play_state;
    int dialog;
  } menus[] = {{"ゲーム終了", 1, kDialogQuit}, {"タイトルへ戻る", 1, kDialogBackToTitle}, {"回想終了", 2, kDialogEndRecollection}};
  for (const Menu& m : menus) {
    rig.sys(kPlayStateVariable) = m.play_state;
    kit::menu_add(rig.kit, "", kit::sjis(m.caption));
    rig.kit.menu.entries.back().chosen = true;
    EXPECT_TRUE(frame()) << m.caption;
    EXPECT_EQ(kind(), m.dialog) << m.caption;
    close_dialog(rig.e);
  }
  // The quit buttons ask about the recollection while one plays.
  rig.sys(kPlayStateVariable) = kPlayStateRecollection;
  ask_to_quit(rig.e);
  EXPECT_EQ(kind(), kDialogEndRecollection);
}

TEST_F(DialogTest, WebLeavesFullScreenAndOpensTheAddressAsOneArgument) {
  rig.add_script("MAIN", "@WEB Manual/Index.html?a=1&b=Two\n!V1 = 1\n@CLICK\n");
  ASSERT_EQ(change_script(rig.e, "MAIN", false), 0);
  rig.g(kSettingWindowMode) = 1;  // full screen
  EXPECT_EQ(interpreter_step(rig.e), kStepYield);
  EXPECT_EQ(rig.g(kSettingWindowMode), 0);
  ASSERT_EQ(kit::opened_addresses(rig.kit).size(), 1u);
  EXPECT_EQ(kit::opened_addresses(rig.kit)[0], "Manual/Index.html?a=1&b=Two");  // as written, not upper-cased
}

TEST(DialogGolden, QuitQuestionWithYesHovered) {
  test::TextRig rig([](test::TextRig& r) {
    add_dialog_pictures(r);
    r.add_painted("sys_panel", 320, 140, [](int x, int y) {
      bool border = x < 4 || y < 4 || x >= 316 || y >= 136;
      return border ? 0xFFE0E0F0u : 0xD0203050u;
    });
    r.add_painted("BG", 640, 480, [](int x, int y) {
      return 0xFF000000u | static_cast<std::uint32_t>(40 + x / 8) << 16 | static_cast<std::uint32_t>(30 + y / 8) << 8 | 80u;
    });
  });
  SKIP_UNLESS_PINNED_FONT(rig.kit, rig.e.atlas.font);
  set_background(rig.e, "BG", -1);
  open_dialog(rig.e, kit::sjis("ゲームを終了しますか？\n進行は保存されません"), kDialogQuit);
  rig.e.state.mouse_x = rig.e.dialog.yes_x + 5;
  rig.e.state.mouse_y = rig.e.dialog.yes_y + 5;
  hover_dialog(rig.e);
  rig.frame();
  test::expect_golden(rig.kit, "dialog_quit_yes_hovered");
}

}  // namespace
}  // namespace quor
