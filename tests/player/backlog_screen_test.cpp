// The backlog screen: every way in and out, the history it lists with
// headers and voice buttons, the thumb, scrolling by wheel and by held
// buttons, what the mouse finds, the story held still while it is open, the
// dump, and its picture.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "backlog_rig.h"
#include "core/input.h"
#include "core/main_loop.h"
#include "core/state_dump.h"
#include "graphics/layers.h"
#include "kit/font.h"
#include "support/golden.h"
#include "support/pinned_font.h"

namespace quor {
namespace {

using namespace test;
using Lines = std::vector<std::string>;

// Pages "ページ1" ... of one line each, without speaker or voice.
void add_numbered_pages(BacklogRig& rig, int count) {
  for (int n = 1; n <= count; ++n) rig.add_page("ページ" + std::to_string(n));
}

TEST(BacklogScreen, OpensByTheWheelAndUpWithG56AndAlwaysByBackspaceAndTheButton) {
  BacklogRig rig([](TextRig& r) {
    r.e.config.quick_buttons[2] = {200, 100};  // the backlog button at (220, 420) on the screen
    r.add_picture("SYS_QB03A", 40, 20, 0xFFFFFFFF);
  });
  rig.sys(kWindowShownVariable) = 1;
  enum Way { kWheel, kUpKey, kBackspace, kButton };
  struct Case {
    Way way;
    int g56, overlay;
  } cases[] = {
      {kWheel, 0, kOverlayWindowBacklog}, {kWheel, 1, kOverlayBacklog},
      {kUpKey, 0, kOverlayWindowBacklog}, {kUpKey, 1, kOverlayBacklog},
      {kBackspace, 0, kOverlayBacklog},   {kBackspace, 1, kOverlayBacklog},
      {kButton, 0, kOverlayBacklog},      {kButton, 1, kOverlayBacklog},
  };
  for (const Case& c : cases) {
    rig.g(kSettingBacklogStyle) = c.g56;
    bool taken = false;
    switch (c.way) {
      case kWheel: taken = rig.wheel(1); break;
      case kUpKey: taken = rig.input.tap(kKeyUp); break;
      case kBackspace: taken = rig.input.tap(kKeyBackspace); break;
      case kButton: taken = rig.press({230, 430}); break;
    }
    EXPECT_TRUE(taken) << c.way << "/" << c.g56;
    EXPECT_EQ(rig.overlay(), c.overlay) << c.way << "/" << c.g56;
    close_backlog(rig.e);
    EXPECT_EQ(rig.overlay(), kOverlayNone);
    rig.input.move(0, 0);
  }
}

TEST(BacklogScreen, StaysShutWhileTypingOutsideTheStoryAndOverThePanicPicture) {
  BacklogRig rig;
  rig.g(kSettingBacklogStyle) = 1;
  rig.e.typing.speed_step = 1;
  hand_over_message(rig.e, kit::sjis("あいうえお"));
  type_message_frame(rig.e);
  EXPECT_FALSE(rig.wheel(1));  // a message being typed
  EXPECT_FALSE(rig.input.tap(kKeyUp));
  finish_typing(rig.e);
  rig.e.state.overlay = kOverlayPanic;
  EXPECT_FALSE(rig.wheel(1));
  rig.input.tap(kKeyBackspace);  // taken, as the key is while a story plays, but nothing opens
  EXPECT_EQ(rig.overlay(), kOverlayPanic);
  rig.e.state.overlay = kOverlayNone;
  rig.sys(kPlayStateVariable) = 0;
  EXPECT_FALSE(rig.wheel(1));
  EXPECT_FALSE(rig.input.tap(kKeyBackspace));
  EXPECT_EQ(rig.overlay(), kOverlayNone);
}

// Pages typed by a script: the speaker lines and the CV command make each
// page's header; a page with neither has none.
TEST(BacklogScreen, ListsThePagesTheStoryTypedUnderTheirHeaders) {
  BacklogRig rig;
  rig.run_script(
      "@BG ROOM,0\n>遥\n@CV V_HA001\n「また、手紙が入ってる……」\n>湊\n「開けないの？」\n@CV V_MI002\n"
      "風が吹くたび、並木の葉がさらさらと鳴った。\n最後のページ。\n");
  for (int page = 0; page < 3; ++page) {
    clear_page(rig.e);
    rig.e.state.text_wait = kWaitNone;
    rig.story_frames(50);
  }
  open_backlog_screen(rig.e);
  EXPECT_EQ(rig.shown(), (Lines{">遥|V_HA001", "「また、手紙が入ってる……」", "", ">湊|", "「開けないの？」", "",
                                ">|V_MI002", "風が吹くたび、並木の葉がさらさらと鳴っ", "た。", ""}));
  EXPECT_EQ(kit::sjis_to_utf8(rig.e.backlog_lists.texts.back()), "風が吹くたび、並木の葉がさらさらと鳴った。");
}

TEST(BacklogScreen, AHistoryThatFitsShowsTheThumbAtTheTopAndDoesNotScroll) {
  BacklogRig rig;
  add_numbered_pages(rig, 3);
  open_backlog_screen(rig.e);
  EXPECT_EQ(rig.shown(), (Lines{"ページ1", "", "ページ2", "", "ページ3", ""}));
  EXPECT_EQ(rig.e.backlog.thumb, 0);
  rig.wheel(1);
  EXPECT_EQ(rig.e.backlog.back, 1);
  rig.frame();
  EXPECT_EQ(rig.pixel({565, 75}), kThumb);  // at the track's top, y 70
  EXPECT_EQ(rig.pixel({565, 95}), kBar);
  EXPECT_EQ(rig.pixel({570, 45}), kUp);
  EXPECT_EQ(rig.pixel({570, 350}), kDown);
  EXPECT_EQ(rig.pixel({620, 20}), kBase);
}

TEST(BacklogScreen, IsDrawnAgainAfterEveryDrawableWasLost) {
  BacklogRig rig;
  rig.add_page("声だけ。", "ROOM", ",V_MI001");
  open_backlog_screen(rig.e);
  rebuild_drawables(rig.e, true);
  rig.frame();
  EXPECT_EQ(rig.pixel({620, 20}), kBase);
  EXPECT_EQ(rig.pixel(voice_button(0)), kVoice);
  bool text_shown = false;  // the text image's drawable was made again too
  for (int y = 70; y < 100; ++y)
    for (int x = 40; x < 520; ++x) text_shown = text_shown || rig.pixel({x, y}) != kBase;
  EXPECT_TRUE(text_shown);
}

TEST(BacklogScreen, OpensAtTheBottomAndTheWheelScrollsALineATurn) {
  BacklogRig rig;
  add_numbered_pages(rig, 20);  // 40 lines, ten show
  open_backlog_screen(rig.e);
  EXPECT_EQ(rig.shown().front(), "ページ16");  // lines 30-39: the last five pages
  EXPECT_EQ(rig.shown()[8], "ページ20");
  EXPECT_EQ(rig.e.backlog.thumb, 260);  // 30 x 260 / 30: the track's bottom
  rig.frame();
  EXPECT_EQ(rig.pixel({565, 335}), kThumb);
  rig.wheel(1);
  EXPECT_EQ(rig.e.backlog.back, 2);
  EXPECT_EQ(rig.shown()[1], "ページ16");
  EXPECT_EQ(rig.e.backlog.thumb, 29 * 260 / 30);
  rig.wheel(-1);
  rig.wheel(-1);  // at the bottom already
  EXPECT_EQ(rig.e.backlog.back, 1);
  EXPECT_EQ(rig.shown().front(), "ページ16");
  rig.input.tap(kKeyUp);
  EXPECT_EQ(rig.e.backlog.back, 2);
  rig.input.tap(kKeyDown);
  EXPECT_EQ(rig.e.backlog.back, 1);
}

// A held button scrolls a line every frame; at the first line the view
// stops, and the way back down starts at once.
TEST(BacklogScreen, HeldButtonsScrollALineAFrameAndStopAtTheEnds) {
  BacklogRig rig;
  add_numbered_pages(rig, 20);
  open_backlog_screen(rig.e);
  rig.move(kUpButton);
  EXPECT_EQ(rig.e.backlog.hovered, kBacklogTargetUp);
  rig.frame();
  EXPECT_EQ(rig.pixel(kUpButton), kUpHovered);
  rig.input.mouse(kUpButton.x, kUpButton.y, kit::kMouseLeft);
  frame_step(rig.e);  // the press itself does not scroll
  EXPECT_EQ(rig.e.backlog.back, 1);
  for (int n = 1; n <= 5; ++n) {
    frame_step(rig.e);
    EXPECT_EQ(rig.e.backlog.back, 1 + n);
  }
  for (int n = 0; n < 60; ++n) frame_step(rig.e);
  EXPECT_EQ(rig.e.backlog.back, 31);
  EXPECT_EQ(rig.shown().front(), "ページ1");
  EXPECT_EQ(rig.e.backlog.thumb, 0);
  rig.input.mouse(kUpButton.x, kUpButton.y, 0);
  EXPECT_TRUE(rig.input.frame());  // the release is the screen's
  rig.wheel(-1);
  EXPECT_EQ(rig.shown().front(), "");  // one line down at once
  rig.move(kDownButton);
  rig.input.mouse(kDownButton.x, kDownButton.y, kit::kMouseLeft);
  for (int n = 0; n < 60; ++n) frame_step(rig.e);
  EXPECT_EQ(rig.e.backlog.back, 1);
}

TEST(BacklogScreen, TheMouseFindsTheButtonsTheTrackAndTheVoiceButtons) {
  BacklogRig rig;
  rig.add_page("声と名前。", "ROOM", "遥,V_HA001");  // lines 0-2: header, text, separator
  rig.add_page("地の文。");                            // lines 3-4
  rig.add_page("声だけ。", "ROOM", ",V_MI001");       // lines 5-7
  open_backlog_screen(rig.e);
  EXPECT_EQ(rig.e.backlog.line_voices[0], "V_HA001");
  EXPECT_EQ(rig.e.backlog.line_voices[5], "V_MI001");
  struct Case {
    Point at;
    int hovered;
  } cases[] = {
      {kUpButton, kBacklogTargetUp},
      {kDownButton, kBacklogTargetDown},
      {kTrack, kBacklogTargetTrack},
      {kBesideTheBar, kBacklogTargetNone},
      {voice_button(0), kBacklogTargetVoice},
      {{12 + 299, 69}, kBacklogTargetVoice},  // 300 pixels wide, a line high
      {{12 + 300, 50}, kBacklogTargetNone},
      {voice_button(1), kBacklogTargetNone},  // a text line
      {voice_button(5), kBacklogTargetVoice + 5},
  };
  for (const Case& c : cases) {
    rig.move(c.at);
    EXPECT_EQ(rig.e.backlog.hovered, c.hovered) << c.at.x << "," << c.at.y;
  }
}

TEST(BacklogScreen, AVoiceButtonPlaysItsPagesVoice) {
  BacklogRig rig;
  rig.add_page("名前だけ。", "ROOM", "湊,");  // a speaker without voice: no button
  rig.add_page("声だけ。", "ROOM", ",V_MI001");
  open_backlog_screen(rig.e);
  rig.frame();
  EXPECT_EQ(rig.pixel(voice_button(0)), kBase);
  EXPECT_EQ(rig.pixel(voice_button(3)), kVoice);
  rig.take_reports();
  rig.move(voice_button(3));
  rig.frame();
  EXPECT_EQ(rig.pixel(voice_button(3)), kVoiceHovered);
  EXPECT_TRUE(rig.press(voice_button(3)));
  EXPECT_EQ(rig.take_reports(), (Lines{"CV: V_MI001 がない"}));  // played: the rig has no voice files
  EXPECT_EQ(rig.overlay(), kOverlayBacklog);
  rig.press(voice_button(0));
  rig.press(kTrack);  // the track does nothing on a click
  EXPECT_TRUE(rig.take_reports().empty());
}

// Closing lets the lines go; the pictures stay for the next opening.
TEST(BacklogScreen, ARightClickOrEscClosesIt) {
  BacklogRig rig;
  add_numbered_pages(rig, 2);
  for (const char* caption : {"セーブ", "ロード", "設定", "終了"}) kit::menu_add(rig.kit, "", kit::sjis(caption));
  for (int way = 0; way < 2; ++way) {
    open_backlog_screen(rig.e);
    EXPECT_FALSE(rig.kit.menu.entries[0].enabled);
    rig.e.state.skip_mode = 1;
    EXPECT_TRUE(way == 0 ? rig.press({300, 200}, kit::kMouseRight) : rig.input.tap(kKeyEsc));
    EXPECT_EQ(rig.overlay(), kOverlayNone);
    EXPECT_EQ(rig.e.state.skip_mode, 0);
    EXPECT_EQ(rig.e.state.panel_kind, kPanelNone);  // the right click was the screen's, not the pop-up's
    EXPECT_TRUE(rig.e.backlog.lines.empty());
    EXPECT_TRUE(rig.kit.menu.entries[0].enabled);
    rig.frame();
    EXPECT_EQ(rig.pixel({620, 20}), 0u);  // nothing of it is drawn
  }
  EXPECT_EQ(rig.loads["sys_bl_base"], 1);
}

TEST(BacklogScreen, TheStoryWaitsWhileEitherViewIsOpen) {
  BacklogRig rig;
  rig.run_script("一つ目のページ。\n二つ目のページ。\n");
  ASSERT_EQ(rig.e.state.text_wait, kWaitPageClick);
  rig.e.state.auto_mode = 1;  // auto mode would turn the page by itself
  rig.e.state.auto_countdown = 1;
  for (auto open : {open_backlog_screen, open_window_backlog}) {
    open(rig.e);
    for (int n = 0; n < 30; ++n) frame_step(rig.e);
    EXPECT_EQ(rig.e.state.text_wait, kWaitPageClick);
    EXPECT_EQ(kit::sjis_to_utf8(rig.e.typing.page_lines.back()), "一つ目のページ。");
    close_backlog(rig.e);
  }
  EXPECT_TRUE(rig.e.backlog_lists.texts.empty());
  for (int n = 0; n < 30; ++n) frame_step(rig.e);
  ASSERT_FALSE(rig.e.backlog_lists.texts.empty());  // now the page turns
  EXPECT_EQ(kit::sjis_to_utf8(rig.e.backlog_lists.texts[0]), "一つ目のページ。");
}

TEST(BacklogScreen, ReturningToTheStoryClosesEitherView) {
  BacklogRig rig;
  add_numbered_pages(rig, 2);
  set_background(rig.e, "NOW", -1);
  for (auto open : {open_backlog_screen, open_window_backlog}) {
    open(rig.e);
    return_to_story(rig.e);
    EXPECT_EQ(rig.overlay(), kOverlayNone);
    EXPECT_EQ(rig.e.layers.background_name, "NOW");  // the present came back first
    EXPECT_TRUE(rig.e.backlog.lines.empty());
  }
}

// The 301st page recorded leaves the last 251: the screen starts at page 51.
TEST(BacklogScreen, TheThreeHundredAndFirstPageLeavesTwoHundredAndFiftyOne) {
  BacklogRig rig;
  for (int n = 1; n <= 301; ++n) {
    rig.e.typing.page_lines = {kit::sjis("ページ" + std::to_string(n))};
    clear_page(rig.e);
  }
  open_backlog_screen(rig.e);
  EXPECT_EQ(rig.e.backlog.lines.size(), 502u);
  for (int n = 0; n < 600; ++n) rig.wheel(1);
  EXPECT_EQ(rig.shown().front(), "ページ51");
  EXPECT_EQ(rig.shown()[8], "ページ55");
}

TEST(BacklogScreen, TheDumpShowsTheViewTheLinesAndTheMouse) {
  BacklogRig rig;
  add_numbered_pages(rig, 12);
  rig.add_page("声だけ。", "ROOM", ",V_MI001");
  open_backlog_screen(rig.e);
  rig.move(voice_button(7));
  const nlohmann::json b = nlohmann::json::parse(dump_engine_state(rig.e))["backlog"];
  EXPECT_EQ(b["view"], "screen");
  EXPECT_EQ(b["back"], 1);
  EXPECT_EQ(b["pages"], 13);
  EXPECT_EQ(b["display_lines"], 27);
  EXPECT_EQ(b["lines_on_screen"], nlohmann::json({"", "ページ10", "", "ページ11", "", "ページ12", "", ">,V_MI001",
                                                   "声だけ。", ""}));
  EXPECT_EQ(b["line_voices"][7], "V_MI001");
  EXPECT_EQ(b["hovered"], 17);
  close_backlog(rig.e);
  open_window_backlog(rig.e);
  const nlohmann::json w = nlohmann::json::parse(dump_engine_state(rig.e))["backlog"];
  EXPECT_EQ(w["view"], "window");
  EXPECT_EQ(w["lines_on_screen"], nlohmann::json({"声だけ。"}));
}

// Layouts and histories no game should have: the screen opens, draws,
// scrolls, finds the mouse and closes without a write outside a picture.
TEST(BacklogScreen, HostileLayoutsAndHistoriesAreHarmless) {
  const std::array<int, 14> layouts[] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {-500, -500, 400, -400, -30, -9999, 9999, -40, -480, -320, -40, -40, -30, -12},
      {32767, 32767, -32768, 32767, 32767, 32767, -32768, 32767, 32767, 32767, 32767, 32767, 1, 32767},
      {560, 40, 0, 32767, 2, 0, 296, 0, 640, 480, 600, 460, 1, 12},  // text image past the screen's edge
      {560, 40, 30, 290, 2, 0, 296, 0, 10, 320, 40, 40, 30, 12},     // narrower than a character
  };
  for (const auto& layout : layouts) {
    BacklogRig rig([&](TextRig& r) { r.e.config.backlog_layout = layout; });
    std::string long_page;
    for (int n = 0; n < 2000; ++n) long_page += "長";
    rig.add_page(long_page, ",,,,,,,,", ",");
    rig.e.backlog_lists.texts.push_back(std::string("\x81") + "[" + "\x82");  // a lone lead byte, an open bracket
    rig.e.backlog_lists.scenes.push_back(":::");
    rig.e.backlog_lists.voices.push_back("no comma");
    open_backlog_screen(rig.e);
    for (int n = 0; n < 3000; ++n) wheel_backlog_screen(rig.e, 1);
    for (Point p : {kUpButton, kDownButton, kTrack, voice_button(0), Point{0, 0}, Point{639, 479}}) {
      rig.move(p);
      rig.press(p);
    }
    rig.frame();
    EXPECT_GE(rig.e.backlog.back, 1);
    close_backlog(rig.e);
    open_window_backlog(rig.e);
    rig.wheel(1);
    rig.frame();
    close_backlog(rig.e);
    EXPECT_EQ(rig.overlay(), kOverlayNone);
  }
}

// The screen over a history with headers, the mouse over a voice button.
TEST(BacklogGolden, Screen) {
  BacklogRig rig([](TextRig& r) {
    r.add_painted("sys_bl_base", 640, 480, [](int x, int y) {
      return 0xFF000000u | static_cast<std::uint32_t>(20 + y / 12) << 16 | static_cast<std::uint32_t>(24 + x / 20) << 8 | 60;
    });
  });
  SKIP_UNLESS_PINNED_FONT(rig.kit, rig.e.atlas.font);
  rig.add_page("坂の上の郵便受けには、今朝もまた差出人のない手紙が一通だけ入っていた。", "ROOM", "遥,V_HA001");
  rig.add_page("封筒は薄い水色で、角がほんの少し折れている。");
  rig.add_page("「ねえ、それ、開けないの？」", "ROOM", "湊,V_MI001");
  rig.add_page("「また来てる……」と遥はつぶやいて、\nそれを鞄の奥にそっとしまった。", "ROOM", "遥,");
  open_backlog_screen(rig.e);
  rig.move(voice_button(3));
  ASSERT_EQ(rig.e.backlog.hovered, kBacklogTargetVoice + 3);
  rig.frame();
  expect_golden(rig.kit, "backlog_screen");
}

// ---------------------------------------------------------------------------
// A Western game's backlog screen: its UTF-8 lines cut by measured width.

// The rig's text area is 480 pixels and its cells 24: a Western line takes
// the 19 cells a Japanese line fills, 456 pixels.
constexpr int kWesternLineWidth = 456;

// Every line is the longest run of the page's words that fits the measured
// width (the next word would not), the words come out in order, and no ink
// of the text image lies right of the line width (the outline reaches five
// pixels past a glyph's box).
TEST(BacklogScreen, AWesternGameCutsItsLinesByMeasuredWidth) {
  BacklogRig rig(use_western_text);
  if (kit::font_family_name(rig.kit, rig.e.atlas.font) != "DejaVu Sans") GTEST_SKIP() << "DejaVu Sans is missing";
  const std::string page =
      "The letterbox at the top of the hill held, once again, a letter without a name. Nobody in the "
      "village admitted to writing it, and the postman swore he had never carried it.";
  rig.add_western_page(page, "Haruka,V_HA001");
  open_backlog_screen(rig.e);
  const Lines shown = rig.shown();
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown.front(), ">Haruka|V_HA001");
  EXPECT_EQ(shown.back(), "");
  std::string joined;
  for (std::size_t n = 1; n + 1 < shown.size(); ++n) {
    const std::string& line = shown[n];
    EXPECT_LE(western_text_width(rig.e, line), kWesternLineWidth) << line;
    if (n + 2 < shown.size()) {
      const std::string next_word = shown[n + 1].substr(0, shown[n + 1].find(' '));
      EXPECT_GT(western_text_width(rig.e, line + " " + next_word), kWesternLineWidth) << line << " | " << next_word;
    }
    joined += (joined.empty() ? "" : " ") + line;
  }
  EXPECT_EQ(joined, page);
  rig.frame();
  const kit::Image& text = *kit::find_image(rig.kit.images, rig.e.backlog.text.image);
  EXPECT_TRUE(any_ink(text, 0, 0, 40, text.height));
  EXPECT_FALSE(any_ink(text, kWesternLineWidth + 6, 0, text.width, text.height));
  EXPECT_EQ(rig.pixel({40 + kWesternLineWidth + 10, 80}), kBase);  // the screen there shows the base
}

// English and Russian pages under their headers, ruby taken out, a word
// longer than a line broken by character, the mouse over a voice button.
TEST(BacklogGolden, WesternScreen) {
  BacklogRig rig([](TextRig& r) {
    use_western_text(r);
    r.add_painted("sys_bl_base", 640, 480, [](int x, int y) {
      return 0xFF000000u | static_cast<std::uint32_t>(20 + y / 12) << 16 | static_cast<std::uint32_t>(24 + x / 20) << 8 | 60;
    });
  });
  rig.add_western_page("The letterbox at the top of the hill held, once again, a [~no sender]letter without a name.",
                       "Haruka,V_HA001");
  rig.add_western_page("«Опять пришло…» — прошептала Харука.\n"
                       "Pneumonoultramicroscopicsilicovolcanoconiosis-and-supercalifragilisticexpialidocious!",
                       "Харука,V_HA002");
  open_backlog_screen(rig.e);
  rig.move(voice_button(0));
  ASSERT_EQ(rig.e.backlog.hovered, kBacklogTargetVoice + 0);
  rig.frame();
  if (std::string problem = western_font_pin_problem(rig.kit, western_faces_used(rig.e.atlas)); !problem.empty())
    GTEST_SKIP() << problem;
  expect_golden(rig.kit, "backlog_screen_western");
}

}  // namespace
}  // namespace quor
