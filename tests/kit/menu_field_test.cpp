// The window menu (entries, the bar's clicks in a headless run, the window
// layout) and the text-input fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/headless/headless.h"
#include "kit/kit_internal.h"
#include "kit/sjis.h"

namespace quor::kit {
namespace {

struct HeadlessKit : ::testing::Test {
  Kit kit;
  void SetUp() override {
    kit.platform = make_headless_platform({});
    ASSERT_EQ(set_graphics_mode(kit, 320, 240), 0);
    ASSERT_EQ(init(kit), 0);
  }
  // Queues `text` for the next frame and runs the pump of that frame.
  void step(const std::string& text) {
    std::vector<InputEvent> events;
    std::string error;
    std::string lines;
    int frame = presented_frames(kit);
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find('\n', start);
      lines += std::to_string(frame) + " " + text.substr(start, end - start) + "\n";
      start = end == std::string::npos ? text.size() : end + 1;
    }
    ASSERT_TRUE(parse_events(lines, events, error)) << error;
    queue_events(kit, std::move(events));
    ASSERT_EQ(process_messages(kit), 0);
    present(kit);
  }
  bool key(int scan) {
    std::uint8_t keys[256];
    read_keys(kit, keys);
    return keys[scan] != 0;
  }
};

// ---------------------------------------------------------------------------
// Menu entries.

TEST(Menu, EntriesByCaption) {
  Kit kit;
  const std::string quit = sjis("終了"), title = sjis("タイトルへ戻る"), end = sjis("ゲーム終了");
  EXPECT_EQ(menu_bar_height(kit), 0);
  menu_add(kit, "", quit);
  menu_add(kit, quit, title);
  menu_add(kit, quit, end);
  menu_add(kit, sjis("ない"), sjis("孤児"));  // parent missing: ignored
  menu_add(kit, "", quit);                     // duplicate: ignored
  EXPECT_EQ(kit.menu.entries.size(), 3u);
  EXPECT_TRUE(menu_has(kit, title));
  EXPECT_FALSE(menu_has(kit, sjis("孤児")));
  EXPECT_EQ(menu_bar_height(kit), kMenuBarHeight);

  menu_remove(kit, title);
  EXPECT_FALSE(menu_has(kit, title));
  EXPECT_TRUE(menu_has(kit, end));
  menu_remove(kit, quit);  // takes its sub-entries along
  EXPECT_FALSE(menu_has(kit, end));
  EXPECT_EQ(menu_bar_height(kit), 0);

  menu_add(kit, "", quit);
  kit.display.fullscreen = true;
  EXPECT_EQ(menu_bar_height(kit), 0);  // no bar in full screen
  kit.display.fullscreen = false;
  menu_clear(kit);
  EXPECT_FALSE(menu_has(kit, quit));
}

TEST(Menu, ChosenIsReportedOnce) {
  Kit kit;
  menu_add(kit, "", "A");
  kit.menu.entries[0].chosen = true;
  EXPECT_TRUE(menu_was_chosen(kit, "A"));
  EXPECT_FALSE(menu_was_chosen(kit, "A"));
  EXPECT_FALSE(menu_was_chosen(kit, "missing"));
}

// ---------------------------------------------------------------------------
// The bar in a headless run: clicks at negative y land on the menu.

struct MenuBar : HeadlessKit {
  std::string quit = sjis("終了"), end = sjis("ゲーム終了"), save = sjis("セーブ");
  int save_x = 0;  // a drawing-surface x over "セーブ"
  void SetUp() override {
    HeadlessKit::SetUp();
    menu_add(kit, "", quit);
    menu_add(kit, quit, end);
    menu_add(kit, "", save);
    save_x = text_width_utf8(kit, kMenuFontEm, "終了") + 16 + 4;
  }
};

TEST_F(MenuBar, ClicksOnTheBarGoToTheMenuNotTheGame) {
  step("move 4 -10");
  int x = 0, y = 0;
  mouse_position(kit, x, y);
  EXPECT_EQ(y, -10);  // over the bar the game sees a negative y

  step("press left");  // on "終了": opens its list
  EXPECT_EQ(mouse_buttons(kit), 0);
  EXPECT_EQ(kit.menu.open_top, 0);
  step("release left");
  EXPECT_EQ(mouse_buttons(kit), 0);

  step("click 4 5");  // the first row of the list lies over the picture
  EXPECT_EQ(mouse_buttons(kit), 0);
  step("");
  EXPECT_EQ(kit.menu.open_top, -1);
  EXPECT_TRUE(menu_was_chosen(kit, end));
  EXPECT_FALSE(menu_was_chosen(kit, end));

  step("click 4 5");  // the list is closed: the game gets this one
  EXPECT_EQ(mouse_buttons(kit), kMouseLeft);
  step("");
  EXPECT_EQ(mouse_buttons(kit), 0);
  EXPECT_FALSE(menu_was_chosen(kit, end));
}

TEST_F(MenuBar, EntryWithoutListIsChosenAtOnceUnlessDisabled) {
  step("click " + std::to_string(save_x) + " -5");
  step("");
  EXPECT_TRUE(menu_was_chosen(kit, save));
  menu_enable(kit, save, false);
  step("click " + std::to_string(save_x) + " -5");
  step("");
  EXPECT_FALSE(menu_was_chosen(kit, save));
  EXPECT_EQ(mouse_buttons(kit), 0);  // still the menu's click
}

TEST_F(MenuBar, ClickOutsideClosesTheListAndIsEaten) {
  step("click 4 -10");
  step("");
  ASSERT_EQ(kit.menu.open_top, 0);
  step("click 300 200");
  EXPECT_EQ(mouse_buttons(kit), 0);
  step("");
  EXPECT_EQ(kit.menu.open_top, -1);
  EXPECT_FALSE(menu_was_chosen(kit, end));
}

TEST_F(MenuBar, DisabledSubEntryIsNotChosen) {
  menu_enable(kit, end, false);
  step("click 4 -10");
  step("click 4 5");
  step("");
  EXPECT_FALSE(menu_was_chosen(kit, end));
  EXPECT_EQ(kit.menu.open_top, 0);  // a grey row keeps the list open
}

TEST(WindowLayout, LetterboxAndMenuBarMapToSurfaceCoordinates) {
  Kit kit;
  ASSERT_EQ(set_graphics_mode(kit, 320, 240), 0);
  menu_add(kit, "", "A");
  // 1000 x 620 window: 1000 x 600 under the bar; the picture fits by height at 2.5.
  WindowLayout layout = layout_window(kit, 1000, 620);
  EXPECT_EQ(layout.bar, kMenuBarHeight);
  EXPECT_DOUBLE_EQ(layout.fit, 2.5);
  EXPECT_EQ(layout.picture_x, 100);
  EXPECT_EQ(layout.picture_y, 20);
  EXPECT_EQ(layout.picture_width, 800);
  struct Case {
    int wx, wy, x, y;
  };
  const Case cases[] = {{100, 20, 0, 0}, {99, 20, -1, 0}, {102, 24, 0, 1},
                        {899, 619, 319, 239}, {150, 0, 20, -8}, {150, 19, 20, -1}};
  for (const Case& c : cases) {
    int x = 0, y = 0;
    window_to_surface(layout, c.wx, c.wy, x, y);
    EXPECT_EQ(x, c.x) << c.wx << "," << c.wy;
    EXPECT_EQ(y, c.y) << c.wx << "," << c.wy;
  }
  int width = 0, height = 0;
  set_window_scale(kit, 1.5);
  requested_window_size(kit, width, height);
  EXPECT_EQ(width, 480);
  EXPECT_EQ(height, 360 + kMenuBarHeight);
  EXPECT_DOUBLE_EQ(fitted_scale(kit, 480, 380), 1.5);
}

// ---------------------------------------------------------------------------
// Input fields.

TEST_F(HeadlessKit, FieldTypesWithinItsByteLimit) {
  int field = make_input_field(kit, 6);
  ASSERT_GE(field, 0);
  step("text abc");  // not active yet: ignored
  EXPECT_EQ(input_field_text(kit, field), "");
  activate_input_field(kit, field);
  EXPECT_TRUE(text_input_wanted(kit));
  step("text abc日本");  // 日 fits (5 bytes), 本 would make 7
  EXPECT_EQ(input_field_text(kit, field), "abc" + sjis("日"));
  step("text d");
  EXPECT_EQ(input_field_text(kit, field), "abc" + sjis("日") + "d");
  step("key 14");  // Backspace: one byte
  EXPECT_EQ(input_field_text(kit, field), "abc" + sjis("日"));
  EXPECT_TRUE(key(14));  // keys still reach the engine while typing
  step("key 14");  // both bytes of 日
  EXPECT_EQ(input_field_text(kit, field), "abc");
  EXPECT_EQ(input_field_state(kit, field), 0);
  step("key 28");  // Enter confirms
  EXPECT_EQ(input_field_state(kit, field), 1);
  EXPECT_FALSE(text_input_wanted(kit));
  step("text zz");
  EXPECT_EQ(input_field_text(kit, field), "abc");
}

TEST_F(HeadlessKit, EscCancelsAndUnknownFieldsAnswerMinusOne) {
  int first = make_input_field(kit, 4);
  int second = make_input_field(kit, 4);
  activate_input_field(kit, second);
  step("text x");
  step("key 1");
  EXPECT_EQ(input_field_state(kit, second), 2);
  EXPECT_EQ(input_field_text(kit, first), "");
  EXPECT_EQ(input_field_text(kit, second), "x");
  delete_input_field(kit, second);
  EXPECT_EQ(input_field_state(kit, second), -1);
  EXPECT_EQ(input_field_state(kit, -1), -1);
  EXPECT_EQ(make_input_field(kit, 4), second);  // slot reused
  EXPECT_EQ(make_input_field(kit, 0), kNoHandle);
}

TEST_F(HeadlessKit, BackspaceOnEmptyFieldAndCompositionDrawing) {
  int field = make_input_field(kit, 8);
  activate_input_field(kit, field);
  step("key 14");
  EXPECT_EQ(input_field_text(kit, field), "");
  step("text あ");
  deliver_editing(kit, "かな");
  clear_target(kit);
  draw_input_field(kit, field, 10, 10);
  int lit = 0;
  for (std::uint32_t p : kit.back_buffer.pixels) lit += (p & 0xFFFFFF) != 0;
  EXPECT_GT(lit, 20);
  std::vector<std::uint32_t> with_editing = kit.back_buffer.pixels;
  deliver_text(kit, "");  // a commit (even empty) ends the composition
  clear_target(kit);
  draw_input_field(kit, field, 10, 10);
  EXPECT_NE(kit.back_buffer.pixels, with_editing);
}

// "é" has no Shift_JIS form: a Shift_JIS field drops it as it always did; a
// UTF-8 field (a translated game's name entry) keeps it, cuts at its byte
// limit before a character that would cross it, and Backspace takes a whole
// character off. Bytes that are not UTF-8 and control characters are dropped.
TEST_F(HeadlessKit, AUtf8FieldTakesWhatShiftJisLacks) {
  struct Case {
    bool utf8;
    int limit;
    const char* typed;
    const char* text;  // UTF-8
  } cases[] = {
      {false, 8, "Renée", "Rene"},           // as today: the "é" is not typed
      {false, 8, "日é本", "日本"},
      {true, 8, "Renée", "Renée"},
      {true, 8, "日é本", "日é本"},            // 3 + 2 + 3 bytes
      {true, 7, "日é本", "日é"},              // "本" would cross the seventh byte
      {true, 8, "Zoë Zoë", "Zoë Zo"},         // the second "ë" would cross the eighth
      {true, 8, "a\xff\xc3" "b\x01\xc2\x85" "c", "abc"},  // not UTF-8, C0 and C1 controls
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const int field = make_input_field(kit, c.limit, c.utf8);
    activate_input_field(kit, field);
    deliver_text(kit, c.typed);
    const std::string text = input_field_text(kit, field);
    EXPECT_EQ(c.utf8 ? text : sjis_to_utf8(text), c.text);
    delete_input_field(kit, field);
  }
  const int field = make_input_field(kit, 8, true);
  activate_input_field(kit, field);
  step("text Zoë");
  step("key 14");  // both bytes of "ë"
  EXPECT_EQ(input_field_text(kit, field), "Zo");
  step("text é");
  step("key 28");
  EXPECT_EQ(input_field_state(kit, field), 1);
  EXPECT_EQ(input_field_text(kit, field), "Zoé");
}

}  // namespace
}  // namespace quor::kit
