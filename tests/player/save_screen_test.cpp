// The save and load screen: the layout block it is placed by, what the
// mouse finds, pages and their refusals, the save lock, the tools with their
// questions and blinking buttons, the summaries and thumbnails, the ways it
// opens and closes, and its picture.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "core/frame.h"
#include "core/input.h"
#include "core/main_loop.h"
#include "core/quick_actions.h"
#include "core/state_dump.h"
#include "core/system_screens.h"
#include "graphics/transition.h"
#include "kit/headless/headless.h"
#include "player/save_screen.h"
#include "player/saves.h"
#include "screens/dialog.h"
#include "screens/panel.h"
#include "support/golden.h"
#include "support/paths.h"
#include "support/pinned_font.h"
#include "text/text_rig.h"
#include "text/window.h"

namespace quor {
namespace {

// Pictures of one colour each, so that a pixel tells which was drawn.
constexpr std::uint32_t kSaveScreen = 0xFF102040, kLoadScreen = 0xFF104020, kSaveLit = 0xFFE0E020,
                        kLoadLit = 0xFF20E0E0, kFrame = 0xFF808080, kFrameHovered = 0xFFC0C0C0,
                        kSaveHover = 0xFFE020E0, kLoadHover = 0xFFF08020;

// Slots 200 x 60 in two columns at x 20 and 230, rows 70 apart from y 60;
// tabs 40 x 24 from (20, 20), 44 apart; the buttons in a column on the
// right; one large 80 x 60 thumbnail at (500, 60).
void use_test_layout(GameConfig& c) {
  c.save_layout = {200, 60, 20, 60, 210, 70, 4, 4, 40, 24, 20, 20, 44, 0};
  c.save_layout_flag = 0;
  c.save_layout_extra = {80, 60, 500, 60};
  c.save_rects = {460, 420, 620, 460, 460, 200, 620, 230};  // close, delete
  c.save_rects_more = {460, 240, 620, 270, 460, 280, 620, 310,   // copy, move
                       460, 330, 530, 360, 550, 330, 620, 360,   // previous, next
                       460, 140, 540, 170, 540, 140, 620, 170};  // to save, to load
}

void add_screen_pictures(test::TextRig& r) {
  r.add_picture("sys_sv1", 640, 480, kSaveScreen);
  r.add_picture("sys_ld1", 640, 480, kLoadScreen);
  r.add_picture("sys_sv2", 640, 480, kSaveLit);
  r.add_picture("sys_ld2", 640, 480, kLoadLit);
  r.add_picture("sys_sv3", 200, 60, kFrame);
  r.add_picture("sys_sv4", 200, 60, kFrameHovered);
  r.add_picture("sys_sv_on", 640, 480, kSaveHover);
  r.add_picture("sys_ld_on", 640, 480, kLoadHover);
  use_test_layout(r.e.config);
}

struct Point {
  int x, y;
};
// Points inside the test layout's targets.
constexpr Point kSlot0{30, 70}, kSlot1{240, 70}, kSlot2{30, 140}, kEmptySpace{440, 100};
constexpr Point kDelete{470, 210}, kClose{470, 430}, kPrevious{470, 340}, kNext{560, 340}, kCopy{470, 250},
    kMove{470, 290}, kToSave{470, 150}, kToLoad{550, 150};
constexpr Point tab(int page) { return {25 + 44 * page, 30}; }

// A slot file as the save folder holds it: the summary at byte 2, the
// thumbnail of the configured size at byte 32768 with pixel i
// thumbnail(i), and the banks after it, zero. The saves record notes it.
template <typename Thumbnail>
void put_slot_file(Engine& e, int slot, std::string_view summary_utf8, Thumbnail thumbnail) {
  const int pixels = e.config.save_layout_extra[0] * e.config.save_layout_extra[1];
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(32768 + 4 * pixels + 67250), 0);
  const std::string summary = kit::sjis(summary_utf8);
  std::copy(summary.begin(), summary.end(), bytes.begin() + 2);
  for (int i = 0; i < pixels; ++i)
    for (int b = 0; b < 4; ++b)
      bytes[static_cast<std::size_t>(32768 + 4 * i + b)] = static_cast<std::uint8_t>(thumbnail(i) >> (8 * b));
  std::ofstream(slot_path(e, slot), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  e.saves.exists[static_cast<std::size_t>(slot)] = true;
  e.saves.summaries[static_cast<std::size_t>(slot)] = summary;
}

class SaveScreenTest : public ::testing::Test {
 protected:
  test::TextRig rig{add_screen_pictures};
  Engine& e = rig.e;
  std::filesystem::path folder = test::fresh_temp_dir("save-screen");

  SaveScreenTest() {
    e.saves.folder = folder.string();
    for (const char* caption : {"セーブ", "ロード", "設定", "終了"}) kit::menu_add(rig.kit, "", kit::sjis(caption));
  }
  ~SaveScreenTest() override { std::filesystem::remove_all(folder); }

  const SaveScreen& screen() const { return e.save_screen; }
  bool open() const { return e.state.overlay == kOverlaySaveLoad; }

  // A slot file whose thumbnail is one colour.
  void put_slot(int slot, std::string_view summary_utf8, std::uint32_t thumbnail = 0xFF000000) {
    put_slot_file(e, slot, summary_utf8, [thumbnail](int) { return thumbnail; });
  }

  // Opens the screen and ends its fade-in, which would take the first click.
  void open_in(int mode) {
    open_save_screen(e, mode);
    end_transition(e);
  }

  bool frame() { return read_input(e); }
  void mouse(Point p, int buttons = 0) {
    rig.kit.input.mouse_x = p.x;
    rig.kit.input.mouse_y = p.y;
    rig.kit.input.buttons = buttons;
  }
  // Moves the mouse there (by way of the top-left corner, since only a move hovers).
  void move_to(Point p) {
    mouse({0, 0});
    frame();
    mouse(p);
    frame();
  }
  void click(Point p, int buttons = kit::kMouseLeft) {
    move_to(p);
    mouse(p, buttons);
    frame();
    mouse(p);
    frame();
  }
  void answer_yes_to_dialog() {
    ASSERT_NE(e.state.dialog_kind, kDialogNone);
    const int kind = e.state.dialog_kind;
    close_dialog(e);
    answer_yes(e, kind);
  }
  std::string dialog_text() const { return kit::sjis_to_utf8(e.dialog.text); }
  std::vector<bool> menu_enabled() const {
    std::vector<bool> enabled;
    for (const kit::MenuEntry& entry : rig.kit.menu.entries) enabled.push_back(entry.enabled);
    return enabled;
  }
};

TEST(SaveLayoutBlock, FieldsComeFromTheirOffsets) {
  std::vector<std::uint8_t> raw(kConfigSize, 0);
  auto put = [&](int offset, int value) {
    raw[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(value & 0xFF);
    raw[static_cast<std::size_t>(offset + 1)] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
  };
  // Every int16 of the block gets its own value: 1000 + its offset.
  for (int offset = 1472; offset < 1500; offset += 2) put(offset, 1000 + offset);
  for (int offset = 1504; offset < 1528; offset += 2) put(offset, 1000 + offset);
  for (int offset = 1696; offset < 1744; offset += 2) put(offset, 1000 + offset);
  raw[1500] = 1;
  const SaveLayout l = save_layout(parse_game_config(raw));
  EXPECT_EQ(l.slot_width, 2472);
  EXPECT_EQ(l.slot_height, 2474);
  EXPECT_EQ(l.slot_x, 2476);
  EXPECT_EQ(l.slot_y, 2478);
  EXPECT_EQ(l.column_step, 2480);
  EXPECT_EQ(l.row_step, 2482);
  EXPECT_EQ(l.text_x, 2484);
  EXPECT_EQ(l.text_y, 2486);
  EXPECT_EQ(l.tab_width, 2488);
  EXPECT_EQ(l.tab_height, 2490);
  EXPECT_EQ(l.tab_x, 2492);
  EXPECT_EQ(l.tab_y, 2494);
  EXPECT_EQ(l.tab_step_x, 2496);
  EXPECT_EQ(l.tab_step_y, 2498);
  EXPECT_TRUE(l.thumbnails_in_slots);
  EXPECT_EQ(l.thumbnail_width, 2504);
  EXPECT_EQ(l.thumbnail_height, 2506);
  EXPECT_EQ(l.thumbnail_x, 2508);
  EXPECT_EQ(l.thumbnail_y, 2510);
  struct Button {
    Rect16 r;
    int first;
  } buttons[] = {{l.close, 1512}, {l.remove, 1520}, {l.copy, 1696}, {l.move, 1704}, {l.previous, 1712},
                 {l.next, 1720}, {l.to_save, 1728}, {l.to_load, 1736}};
  for (const Button& b : buttons) {
    SCOPED_TRACE(b.first);
    EXPECT_EQ(b.r.x1, 1000 + b.first);
    EXPECT_EQ(b.r.y1, 1002 + b.first);
    EXPECT_EQ(b.r.x2, 1004 + b.first);
    EXPECT_EQ(b.r.y2, 1006 + b.first);
  }
}

TEST(SaveLayoutBlock, SlotsFillTwoColumnsAndTabsStepAlong) {
  GameConfig c;
  use_test_layout(c);
  const SaveLayout l = save_layout(c);
  struct Case {
    int i, x1, y1;
  } slots[] = {{0, 20, 60}, {1, 230, 60}, {2, 20, 130}, {7, 230, 270}, {9, 230, 340}};
  for (const Case& s : slots) {
    const Rect16 r = slot_rect(l, s.i);
    EXPECT_EQ((std::array<int, 4>{r.x1, r.y1, r.x2, r.y2}), (std::array<int, 4>{s.x1, s.y1, s.x1 + 200, s.y1 + 60}))
        << "slot " << s.i;
  }
  c.save_layout[13] = 5;  // tabs may step down too
  const Rect16 t = tab_rect(save_layout(c), 9);
  EXPECT_EQ((std::array<int, 4>{t.x1, t.y1, t.x2, t.y2}), (std::array<int, 4>{20 + 396, 65, 60 + 396, 89}));
}

TEST_F(SaveScreenTest, HoverFindsSlotsTabsAndButtonsByModeToolAndLock) {
  put_slot(2, "2026/01/02 03:04:05\nsecond");  // slot 1 of page 0
  struct Case {
    int mode, tool, lock;
    Point at;
    int hovered;
  } cases[] = {
      {kSaveScreenSave, kToolNone, 0, kSlot0, 1},  // an empty slot is a target in save mode
      {kSaveScreenLoad, kToolNone, 0, kSlot0, 0},  // ... but not in load mode
      {kSaveScreenLoad, kToolNone, 0, kSlot1, 2},
      {kSaveScreenLoad, kToolCopyDestination, 0, kSlot0, 1},  // a destination may be empty
      {kSaveScreenLoad, kToolMoveDestination, 0, kSlot0, 1},
      {kSaveScreenLoad, kToolDelete, 0, kSlot0, 0},
      {kSaveScreenSave, kToolNone, 0, {219, 119}, 1},  // the slot's last pixel
      {kSaveScreenSave, kToolNone, 0, {220, 70}, 0},   // the gap between the columns
      {kSaveScreenSave, kToolNone, 0, tab(3), 14},
      {kSaveScreenLoad, kToolNone, 0, tab(9), 20},
      {kSaveScreenSave, kToolNone, 0, kDelete, kSaveTargetDelete},
      {kSaveScreenSave, kToolNone, 0, kClose, kSaveTargetClose},
      {kSaveScreenSave, kToolNone, 0, kPrevious, kSaveTargetPrevious},
      {kSaveScreenSave, kToolNone, 0, kNext, kSaveTargetNext},
      {kSaveScreenSave, kToolNone, 0, kCopy, kSaveTargetCopy},
      {kSaveScreenSave, kToolNone, 0, kMove, kSaveTargetMove},
      {kSaveScreenSave, kToolNone, 0, kToSave, kSaveTargetToSave},
      {kSaveScreenLoad, kToolNone, 1, kToSave, 0},  // save-locked: no way into save mode
      {kSaveScreenLoad, kToolNone, 1, kToLoad, kSaveTargetToLoad},
      {kSaveScreenSave, kToolNone, 0, kEmptySpace, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " tool " << c.tool << " lock " << c.lock << " at "
                                    << c.at.x << "," << c.at.y);
    rig.sys(kSaveLockVariable) = 0;
    open_in(c.mode);
    ASSERT_TRUE(open());
    rig.sys(kSaveLockVariable) = c.lock;
    e.save_screen.tool = c.tool;
    move_to(c.at);
    EXPECT_EQ(screen().hovered, c.hovered);
    close_save_screen(e);
  }
}

TEST_F(SaveScreenTest, ButtonsWithoutAPlaceAreNoTargets) {
  e.config.save_rects_more[0] = 0;   // copy
  e.config.save_rects_more[8] = -4;  // previous, and with it next
  e.config.save_rects_more[16] = 0;  // to save mode
  open_in(kSaveScreenSave);
  for (Point p : {kCopy, kPrevious, kNext, kToSave}) {
    move_to(p);
    EXPECT_EQ(screen().hovered, 0) << p.x << "," << p.y;
  }
  move_to(kMove);
  EXPECT_EQ(screen().hovered, kSaveTargetMove);
}

// The layout block is outside input: sizes past the screen, negative and
// reversed values, text and thumbnails outside their slots.
TEST_F(SaveScreenTest, HostileLayoutsOpenHoverDrawAndCloseSafely) {
  ASSERT_TRUE(build_dot_font(rig.kit, e.dot_font)) << "no Japanese font is installed";
  put_slot(1, "2026/01/02 03:04:05\n" + std::string(300, 'W'));
  put_slot(2, "2026/01/02 03:04:05\nB");
  struct Case {
    const char* what;
    std::function<void(GameConfig&)> change;
    bool slot_images;
  } cases[] = {
      {"huge slots", [](GameConfig& c) { c.save_layout[0] = c.save_layout[1] = 32767; }, false},
      {"negative slots", [](GameConfig& c) { c.save_layout[0] = -200; c.save_layout[4] = -32768; }, false},
      {"text far outside", [](GameConfig& c) { c.save_layout[6] = 30000; c.save_layout[7] = -30000; }, true},
      {"thumbnail inside, placed outside",
       [](GameConfig& c) { c.save_layout_flag = 1; c.save_layout_extra = {80, 60, -32768, 32767}; }, true},
      {"huge thumbnail", [](GameConfig& c) { c.save_layout_extra = {32767, 32767, -5, -5}; }, true},
      {"reversed buttons", [](GameConfig& c) { c.save_rects = {620, 460, 460, 420, 32767, 32767, -32768, -32768}; }, true},
      {"tabs stepping off the screen", [](GameConfig& c) { c.save_layout[12] = c.save_layout[13] = -32768; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    use_test_layout(e.config);
    c.change(e.config);
    open_in(kSaveScreenLoad);
    ASSERT_TRUE(open());
    EXPECT_EQ(screen().slot_images[0].image != kit::kNoHandle, c.slot_images);
    for (int y = -40; y < 520; y += 37)
      for (int x = -40; x < 680; x += 53) {
        move_to({x, y});
        rig.frame();
      }
    click(kSlot0);
    close_dialog(e);
    click(kClose);
    if (open()) close_save_screen(e);
    EXPECT_FALSE(open());
  }
}

TEST_F(SaveScreenTest, SaveLockOneRefusesSaveModeButNotLoadMode) {
  rig.sys(kSaveLockVariable) = 1;
  open_save_screen(e, kSaveScreenSave);
  EXPECT_FALSE(open());
  EXPECT_EQ(e.transition.kind, 0);  // not even the fade-in started
  run_quick_action(e, kActionSave);
  EXPECT_FALSE(open());

  run_quick_action(e, kActionLoad);
  ASSERT_TRUE(open());
  EXPECT_EQ(screen().mode, kSaveScreenLoad);
  EXPECT_EQ(menu_enabled(), (std::vector<bool>{false, false, false, false}));  // a system screen is open
  end_transition(e);
  click(kToSave);
  EXPECT_EQ(screen().mode, kSaveScreenLoad);
  click(kClose);
  EXPECT_FALSE(open());
  EXPECT_EQ(menu_enabled(), (std::vector<bool>{false, true, true, true}));  // free again, save-locked

  rig.sys(kSaveLockVariable) = 2;  // no loading either
  run_quick_action(e, kActionLoad);
  EXPECT_FALSE(open());
}

TEST_F(SaveScreenTest, QuickAndAutomaticPagesShowButRefuseSavingAndPagesAreRemembered) {
  open_in(kSaveScreenSave);
  EXPECT_EQ(screen().page, 0);
  click(kPrevious);  // the page buttons wrap around
  EXPECT_EQ(screen().page, 9);
  click(kNext);
  EXPECT_EQ(screen().page, 0);
  click(tab(2));
  click(tab(8));
  EXPECT_EQ(screen().page, 8);
  click(kSlot0);
  EXPECT_EQ(e.state.dialog_kind, kDialogMessage);
  EXPECT_EQ(dialog_text(), "通常セーブ不可ページです");
  EXPECT_FALSE(std::filesystem::exists(slot_path(e, 81)));
  click(kSlot0, kit::kMouseRight);  // the dialog takes the right click as its no
  EXPECT_EQ(e.state.dialog_kind, kDialogNone);
  EXPECT_TRUE(open());
  click(kNext);
  EXPECT_EQ(screen().page, 9);
  click(kSlot1);
  EXPECT_EQ(e.state.dialog_kind, kDialogMessage);
  close_dialog(e);
  click(kClose);

  // Save mode comes back to the last of the player's pages chosen, load
  // mode to the last page of all.
  open_in(kSaveScreenSave);
  EXPECT_EQ(screen().page, 2);
  close_save_screen(e);
  open_in(kSaveScreenLoad);
  EXPECT_EQ(screen().page, 9);
  close_save_screen(e);
  e.save_screen.remembered_load_page = 12;  // out of range: the first page
  open_in(kSaveScreenLoad);
  EXPECT_EQ(screen().page, 0);
}

TEST_F(SaveScreenTest, ModeButtonsSwitchPicturesAndKeepThePage) {
  open_in(kSaveScreenLoad);
  click(tab(4));
  e.save_screen.tool = kToolCopyDestination;
  e.save_screen.source_slot = 41;
  click(kToLoad);  // already in load mode: only the tool ends
  EXPECT_EQ(screen().tool, kToolNone);
  EXPECT_EQ(screen().source_slot, 41);
  rig.frame();
  EXPECT_EQ(rig.screen_pixel(10, 10), kLoadScreen & 0xFFFFFF);

  e.save_screen.tool = kToolMoveDestination;
  click(kToSave);
  EXPECT_EQ(screen().mode, kSaveScreenSave);
  EXPECT_EQ(screen().tool, kToolNone);
  EXPECT_EQ(screen().source_slot, 0);
  EXPECT_EQ(screen().page, 4);
  move_to(kEmptySpace);
  rig.frame();
  EXPECT_EQ(rig.screen_pixel(10, 10), kSaveScreen & 0xFFFFFF);
  EXPECT_EQ(rig.screen_pixel(kToSave.x, kToSave.y), kSaveLit & 0xFFFFFF);  // the current mode is lit
  EXPECT_EQ(rig.screen_pixel(tab(4).x, tab(4).y), kSaveLit & 0xFFFFFF);    // and the current page
  // The hover picture is the one loaded at opening.
  move_to(kClose);
  rig.frame();
  EXPECT_EQ(rig.screen_pixel(kClose.x, kClose.y), kLoadHover & 0xFFFFFF);
}

// One channel-wise blend of the kit: src over dst at `weight`.
std::uint32_t blend(std::uint32_t src, std::uint32_t dst, int weight) {
  std::uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    const std::uint32_t a = (src >> shift) & 0xFF, b = (dst >> shift) & 0xFF;
    out |= ((a * weight + b * (255 - weight) + 127) / 255) << shift;
  }
  return out;
}

TEST_F(SaveScreenTest, DrawsFramesTabsAndHoverFromTheirPictures) {
  put_slot(1, "2026/01/02 03:04:05\nfirst");
  open_in(kSaveScreenSave);
  move_to(kSlot1);
  rig.frame();
  EXPECT_EQ(rig.screen_pixel(425, 115), kFrameHovered & 0xFFFFFF);  // slot 1 is under the mouse
  EXPECT_EQ(rig.screen_pixel(215, 115), kFrame & 0xFFFFFF);
  EXPECT_EQ(rig.screen_pixel(tab(0).x, tab(0).y), kSaveLit & 0xFFFFFF);  // the current page
  EXPECT_EQ(rig.screen_pixel(tab(1).x, tab(1).y), kSaveScreen & 0xFFFFFF);
  EXPECT_EQ(rig.screen_pixel(510, 70), 0u);  // no slot with a thumbnail was hovered: the large one is empty
  move_to(tab(5));
  rig.frame();
  EXPECT_EQ(rig.screen_pixel(tab(5).x, tab(5).y), blend(kSaveHover, kSaveScreen, 150));
  move_to(kDelete);
  rig.frame();
  EXPECT_EQ(rig.screen_pixel(kDelete.x, kDelete.y), kSaveHover & 0xFFFFFF);

  // Every drawable lost: the screen makes its own again.
  rebuild_drawables(e, true);
  rig.frame();
  EXPECT_EQ(rig.screen_pixel(10, 10), kSaveScreen & 0xFFFFFF);
  EXPECT_EQ(rig.screen_pixel(kDelete.x, kDelete.y), kSaveHover & 0xFFFFFF);
  EXPECT_EQ(rig.screen_pixel(215, 115), kFrame & 0xFFFFFF);
  close_save_screen(e);

  // Without a hover picture the lit picture stands in.
  rig.pictures.erase("SYS_SV_ON");
  open_in(kSaveScreenSave);
  move_to(kDelete);
  rig.frame();
  EXPECT_EQ(rig.screen_pixel(kDelete.x, kDelete.y), kSaveLit & 0xFFFFFF);
  move_to(tab(5));
  rig.frame();
  EXPECT_EQ(rig.screen_pixel(tab(5).x, tab(5).y), blend(kSaveLit, kSaveScreen, 150));
}

TEST_F(SaveScreenTest, ToolButtonsBlinkInEightFramePhasesAndRightClickEndsTheTool) {
  open_in(kSaveScreenSave);
  move_to(kEmptySpace);
  struct Case {
    Point button;
    int tool;
    bool blinks;
  } cases[] = {{kDelete, kToolDelete, true}, {kCopy, kToolCopySource, false}, {kCopy, kToolCopyDestination, true},
               {kMove, kToolMoveSource, false}, {kMove, kToolMoveDestination, true}};
  for (const Case& c : cases) {
    e.save_screen.tool = c.tool;
    for (int counter = 0; counter < 32; ++counter) {
      e.state.frame_counter = counter;
      rig.frame();
      const bool lit = rig.screen_pixel(c.button.x, c.button.y) == (kSaveLit & 0xFFFFFF);
      EXPECT_EQ(lit, !c.blinks || (counter & 8) != 0) << "tool " << c.tool << " frame " << counter;
    }
    // While a tool is active the mode button is not lit.
    EXPECT_EQ(rig.screen_pixel(kToSave.x, kToSave.y), kSaveScreen & 0xFFFFFF);
  }
  click(kDelete);
  EXPECT_EQ(screen().tool, kToolDelete);
  click(kEmptySpace, kit::kMouseRight);
  EXPECT_EQ(screen().tool, kToolNone);
  EXPECT_TRUE(open());
  click(kEmptySpace, kit::kMouseRight);
  EXPECT_FALSE(open());
}

TEST_F(SaveScreenTest, SlotClicksAskTheQuestionOfTheirModeAndTool) {
  put_slot(1, "2026/01/02 03:04:05\nfirst");
  put_slot(2, "2026/01/02 03:04:05\nsecond");
  struct Case {
    int mode, tool;
    Point at;
    int kind;  // the question asked, or 0
    const char* text;
    int tool_after, source_after;
  } cases[] = {
      {kSaveScreenSave, kToolNone, kSlot0, kDialogOverwriteSlot, "上書きしますか？", kToolNone, 0},
      {kSaveScreenLoad, kToolNone, kSlot1, kDialogLoadSlot, "ロードしますか？", kToolNone, 0},
      {kSaveScreenLoad, kToolNone, kSlot2, 0, "", kToolNone, 0},  // empty in load mode: nothing there
      {kSaveScreenSave, kToolDelete, kSlot1, kDialogDeleteSlot, "削除しますか？", kToolDelete, 0},
      {kSaveScreenLoad, kToolCopySource, kSlot1, 0, "", kToolCopyDestination, 2},
      {kSaveScreenSave, kToolMoveSource, kSlot0, 0, "", kToolMoveDestination, 1},
      {kSaveScreenSave, kToolCopySource, kSlot2, 0, "", kToolNone, 0},  // an empty source ends the tool
      {kSaveScreenLoad, kToolCopyDestination, kSlot0, kDialogOverwriteCopy, "上書きコピーしますか？",
       kToolCopyDestination, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " tool " << c.tool << " at " << c.at.x << "," << c.at.y);
    open_in(c.mode);
    e.save_screen.tool = c.tool;
    e.save_screen.source_slot = c.tool == kToolCopyDestination ? 2 : 0;
    click(c.at);
    EXPECT_EQ(e.state.dialog_kind, c.kind);
    if (c.kind != 0) {
      EXPECT_EQ(dialog_text(), c.text);
    }
    EXPECT_EQ(screen().tool, c.tool_after);
    EXPECT_EQ(screen().source_slot, c.source_after);
    close_dialog(e);
    close_save_screen(e);
  }
}

TEST_F(SaveScreenTest, SummaryLinesAreCutAtTheSlotWidthNotWrapped) {
  ASSERT_TRUE(build_dot_font(rig.kit, e.dot_font)) << "no Japanese font is installed";
  e.config.save_layout[1] = 100;  // tall enough for a fourth line, were it drawn
  // (200 - 4) / 8 - 2 = 22 bytes fit: text pixels end at x = 4 + 22 * 8 = 180.
  put_slot(1, "2026/01/02 03:04:05\n" + std::string(40, 'W') + "\nthird\nfourth");
  open_in(kSaveScreenLoad);
  const kit::Image& image = *kit::find_image(rig.kit.images, screen().slot_images[0].image);
  EXPECT_TRUE(test::any_ink(image, 4 + 21 * 8, 25, 180, 41));  // the 22nd byte of line 2
  EXPECT_FALSE(test::any_ink(image, 180, 0, 200, 100));        // nothing past it
  EXPECT_TRUE(test::any_ink(image, 4, 46, 60, 62));   // line 3 at y 4 + 42
  EXPECT_FALSE(test::any_ink(image, 0, 67, 200, 100));  // no fourth line
  // The summary is black: the dot font masks its intensity with the colour.
  for (std::uint32_t pixel : image.pixels)
    if (pixel >> 24) {
      ASSERT_EQ(pixel & 0xFFFFFF, 0u);
    }
}

TEST_F(SaveScreenTest, OpenersOpenTheirModeAndTheStoryClosesTheScreen) {
  struct Opener {
    const char* name;
    std::function<void()> run;
    int mode;
  } openers[] = {
      {"quick action 7", [&] { run_quick_action(e, kActionSave); }, kSaveScreenSave},
      {"quick action 8", [&] { run_quick_action(e, kActionLoad); }, kSaveScreenLoad},
      {"menu セーブ", [&] { rig.kit.menu.entries[0].chosen = true; frame(); }, kSaveScreenSave},
      {"menu ロード", [&] { rig.kit.menu.entries[1].chosen = true; frame(); }, kSaveScreenLoad},
  };
  for (const Opener& o : openers) {
    SCOPED_TRACE(o.name);
    o.run();
    ASSERT_TRUE(open());
    EXPECT_EQ(screen().mode, o.mode);
    EXPECT_NE(e.transition.kind, 0);  // it fades in
    return_to_story(e);
    EXPECT_FALSE(open());
    EXPECT_EQ(screen().pictures[kSavePictureScreen].image, kit::kNoHandle);  // everything released
    end_transition(e);
  }
  // LOAD opens the load screen and yields; the story waits while it is open.
  rig.add_script("MAIN", "!V1 = 1\n@LOAD\n!V1 = 2\n@CLICK\n");
  ASSERT_EQ(change_script(e, "MAIN", false), 0);
  for (int i = 0; i < 3; ++i) frame_step(e);
  EXPECT_TRUE(open());
  EXPECT_EQ(screen().mode, kSaveScreenLoad);
  EXPECT_EQ(rig.var(1), 1);
  EXPECT_TRUE(rig.take_reports().empty());
}

TEST_F(SaveScreenTest, StateDumpShowsTheScreenAndTheExistingSlots) {
  put_slot(3, "2026/01/02 03:04:05\nthird");
  put_slot(85, "2026/01/02 03:04:05\nquick");
  open_in(kSaveScreenSave);
  click(tab(1));
  e.save_screen.tool = kToolMoveDestination;
  e.save_screen.source_slot = 3;
  const nlohmann::json dump = nlohmann::json::parse(dump_engine_state(e));
  const nlohmann::json& s = dump.at("save_screen");
  EXPECT_EQ(s.at("open"), true);
  EXPECT_EQ(s.at("mode"), "save");
  EXPECT_EQ(s.at("page"), 1);
  EXPECT_EQ(s.at("hovered"), 12);
  EXPECT_EQ(s.at("tool"), kToolMoveDestination);
  EXPECT_EQ(s.at("source_slot"), 3);
  EXPECT_EQ(s.at("existing_slots"), nlohmann::json({3, 85}));
}

std::vector<char> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(SaveScreenTest, LargeThumbnailStaysWhenTheMouseLeavesASlotAndClearsOnAnEmptyOne) {
  put_slot(1, "2026/01/02 03:04:05\nfirst", 0x003080C0);  // stored without alpha: shown opaque
  open_in(kSaveScreenLoad);
  const auto thumbnail = [&] { return kit::find_image(rig.kit.images, screen().thumbnail.image)->pixels[0]; };
  move_to(kSlot0);
  EXPECT_EQ(thumbnail(), 0xFF3080C0u);
  move_to(kEmptySpace);
  EXPECT_EQ(screen().hovered, 0);
  rig.frame();
  EXPECT_EQ(rig.screen_pixel(510, 70), 0x3080C0u);
  move_to(tab(4));
  EXPECT_EQ(thumbnail(), 0xFF3080C0u);
  move_to(kSlot1);  // empty: not hovered in load mode, but its (missing) thumbnail shows
  EXPECT_EQ(screen().hovered, 0);
  EXPECT_EQ(thumbnail(), 0u);
  rig.frame();
  EXPECT_EQ(rig.screen_pixel(510, 70), 0u);
}

TEST_F(SaveScreenTest, ThumbnailsInsideTheSlotsAreCopiedIntoEachSlotImage) {
  e.config.save_layout_flag = 1;
  e.config.save_layout_extra = {40, 30, 150, 4};
  put_slot(1, "2026/01/02 03:04:05\nfirst", 0x00C06030);
  put_slot(4, "2026/01/02 03:04:05\nfourth", 0xFF20A040);
  open_in(kSaveScreenSave);
  const auto slot_pixel = [&](int i, int x, int y) {
    const kit::Image& image = *kit::find_image(rig.kit.images, screen().slot_images[static_cast<std::size_t>(i)].image);
    return image.pixels[static_cast<std::size_t>(y) * image.width + x];
  };
  EXPECT_EQ(slot_pixel(0, 150, 4), 0xFFC06030u);
  EXPECT_EQ(slot_pixel(0, 189, 33), 0xFFC06030u);
  EXPECT_EQ(slot_pixel(0, 190, 34), 0u);  // outside the thumbnail: transparent
  EXPECT_EQ(slot_pixel(3, 160, 10), 0xFF20A040u);
  rig.frame();
  EXPECT_EQ(rig.screen_pixel(20 + 160, 60 + 10), 0xC06030u);
  EXPECT_EQ(rig.screen_pixel(230 + 160, 130 + 10), 0x20A040u);
  EXPECT_EQ(rig.screen_pixel(230 + 160, 60 + 10), kFrame & 0xFFFFFF);  // slot 2 has no save
}

TEST_F(SaveScreenTest, CopyMoveAndDeleteWorkOnTheFilesThroughTheirQuestions) {
  put_slot(1, "2026/01/02 03:04:05\nA", 0xFF0000AA);
  put_slot(2, "2026/01/02 03:04:05\nB", 0xFF0000BB);
  const std::vector<char> a = file_bytes(slot_path(e, 1)), b = file_bytes(slot_path(e, 2));
  const auto holds = [&](int slot) -> std::string {
    if (!std::filesystem::exists(slot_path(e, slot))) return "-";
    const std::vector<char> bytes = file_bytes(slot_path(e, slot));
    return bytes == a ? "A" : bytes == b ? "B" : "?";
  };
  const auto slots = [&] { return holds(1) + holds(2) + holds(3); };
  open_in(kSaveScreenLoad);

  click(kMove);  // 1 to the empty 3: a rename
  click(kSlot0);
  EXPECT_EQ(screen().tool, kToolMoveDestination);
  click(kSlot2);
  EXPECT_EQ(slots(), "-BA");
  EXPECT_EQ(screen().tool, kToolNone);
  EXPECT_FALSE(e.saves.exists[1]);
  EXPECT_TRUE(e.saves.exists[3]);

  click(kMove);  // 3 onto 2: the two saves swap
  click(kSlot2);
  click(kSlot1);
  EXPECT_EQ(slots(), "-AB");

  click(kMove);  // 2 onto itself: nothing changes
  click(kSlot1);
  click(kSlot1);
  EXPECT_EQ(slots(), "-AB");
  EXPECT_EQ(screen().tool, kToolNone);

  click(kCopy);  // 2 to the empty 1 (a destination may be empty in load mode)
  click(kSlot1);
  click(kSlot0);
  EXPECT_EQ(e.state.dialog_kind, kDialogNone);
  EXPECT_EQ(slots(), "AAB");

  click(kCopy);  // 3 over 1: asked first
  click(kSlot2);
  click(kSlot0);
  EXPECT_EQ(e.state.dialog_kind, kDialogOverwriteCopy);
  EXPECT_EQ(slots(), "AAB");
  answer_yes_to_dialog();
  EXPECT_EQ(slots(), "BAB");
  EXPECT_EQ(screen().tool, kToolNone);

  click(kDelete);
  click(kSlot1);
  EXPECT_EQ(e.state.dialog_kind, kDialogDeleteSlot);
  answer_yes_to_dialog();
  EXPECT_EQ(slots(), "B-B");
  EXPECT_FALSE(e.saves.exists[2]);
  EXPECT_EQ(screen().tool, kToolNone);
  EXPECT_TRUE(open());
}

TEST_F(SaveScreenTest, SavesIntoEmptySlotsAtOnceAsksBeforeOverwritingAndLoadsBack) {
  ASSERT_TRUE(build_dot_font(rig.kit, e.dot_font)) << "no Japanese font is installed";
  rig.run_script("!V1 = 5\n@CLICK\n!V1 = 9\n@CLICK\n");
  ASSERT_EQ(rig.var(1), 5);
  open_in(kSaveScreenSave);
  click(kSlot0);
  EXPECT_EQ(e.state.dialog_kind, kDialogNone);
  ASSERT_TRUE(std::filesystem::exists(slot_path(e, 1)));
  EXPECT_TRUE(e.saves.exists[1]);
  EXPECT_NE(e.saves.summaries[1], "");
  const kit::Image& image = *kit::find_image(rig.kit.images, screen().slot_images[0].image);
  EXPECT_TRUE(test::any_ink(image, 0, 0, 200, 60));  // its summary is shown at once
  click(kSlot0);
  EXPECT_EQ(e.state.dialog_kind, kDialogOverwriteSlot);
  answer_yes_to_dialog();
  EXPECT_TRUE(e.saves.exists[1]);
  click(kClose);

  e.state.text_wait = kWaitNone;  // on to the second page of the story
  rig.story_frames(5);
  ASSERT_EQ(rig.var(1), 9);
  open_in(kSaveScreenLoad);
  click(kSlot0);
  EXPECT_EQ(e.state.dialog_kind, kDialogLoadSlot);
  answer_yes_to_dialog();
  EXPECT_FALSE(open());
  EXPECT_EQ(rig.var(1), 5);
  EXPECT_EQ(menu_enabled(), (std::vector<bool>{true, true, true, true}));
}

// The screen as the player sees it: summaries in the dot font, the hovered
// slot's frame and large thumbnail, the current tab and the lit mode button,
// compared with a stored picture.
TEST(SaveScreenGolden, SaveModeWithAHoveredSlot) {
  test::TextRig rig([](test::TextRig& r) {
    add_screen_pictures(r);
    // Tabs and buttons are boxes with a border; the lit picture is brighter.
    const auto box = [](int x, int y) {
      GameConfig c;
      use_test_layout(c);
      const SaveLayout l = save_layout(c);
      std::vector<Rect16> boxes;
      for (int page = 0; page < kSavePages; ++page) boxes.push_back(tab_rect(l, page));
      for (int target = kSaveTargetDelete; target <= kSaveTargetToLoad; ++target) boxes.push_back(button_rect(l, target));
      for (const Rect16& b : boxes)
        if (x >= b.x1 && x < b.x2 && y >= b.y1 && y < b.y2)
          return x == b.x1 || y == b.y1 || x == b.x2 - 1 || y == b.y2 - 1 ? 2 : 1;
      return 0;
    };
    const auto paint = [box](std::uint32_t plain, std::uint32_t inside, std::uint32_t border) {
      return [=](int x, int y) {
        const int part = box(x, y);
        if (part == 2) return border;
        if (part == 1) return inside;
        return plain + (static_cast<std::uint32_t>(x / 16) << 16) + (static_cast<std::uint32_t>(y / 12) << 8);
      };
    };
    r.add_painted("sys_sv1", 640, 480, paint(0xFF14205A, 0xFF304070, 0xFFA0A0C0));
    r.add_painted("sys_sv2", 640, 480, paint(0xFF14205A, 0xFFD0B040, 0xFFFFF0A0));
    r.add_painted("sys_sv_on", 640, 480, paint(0xFF14205A, 0xFF60A0E0, 0xFFE0F0FF));
    r.add_painted("sys_sv3", 200, 60, [](int x, int y) {
      const bool border = x < 2 || y < 2 || x >= 198 || y >= 58;
      return border ? 0xFFF0F0F0u : 0xC0E8E0D0u;
    });
    r.add_painted("sys_sv4", 200, 60, [](int x, int y) {
      const bool border = x < 3 || y < 3 || x >= 197 || y >= 57;
      return border ? 0xFFFFC040u : 0xE0FFF0C0u;
    });
  });
  ASSERT_TRUE(build_dot_font(rig.kit, rig.e.dot_font)) << "no Japanese font is installed";
  SKIP_UNLESS_PINNED_FONT(rig.kit, rig.e.dot_font.font);
  const std::filesystem::path folder = test::fresh_temp_dir("save-screen-golden");
  rig.e.saves.folder = folder.string();
  struct Slot {
    int slot;
    const char* summary;
    std::uint32_t thumbnail;
  } slots[] = {
      {1, "2026/12/16 03:19:16\n第一章　はじまりの朝", 0xFF406080},
      {2, "2026/12/16 21:05:09\n第二章　雨の降る街で出会った\nふたりの長い長い物語のつづき", 0xFF3080C0},
      {5, "2026/12/17 08:00:00\nABCDEFGHIJKLMNOPQRSTUVWXYZ", 0xFFC06030},
  };
  for (const Slot& s : slots)
    put_slot_file(rig.e, s.slot, s.summary, [&](int i) { return s.thumbnail + (static_cast<std::uint32_t>(i % 80) << 8); });
  open_save_screen(rig.e, kSaveScreenSave);
  end_transition(rig.e);
  rig.e.state.mouse_x = kSlot1.x;
  rig.e.state.mouse_y = kSlot1.y;
  hover_save_screen(rig.e);
  rig.frame();
  test::expect_golden(rig.kit, "save_screen_save_mode");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quor
