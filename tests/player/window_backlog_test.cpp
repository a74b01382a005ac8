// The in-window backlog: past pages in yellow over their own scene with
// their voices, stepping back and forward by wheel and click, the present
// (page, scene, face, speaker, window) restored on the way out, an empty
// history, a click map behind it, and its picture.
#include <gtest/gtest.h>

#include "backlog_rig.h"
#include "core/input.h"
#include "graphics/layers.h"
#include "support/golden.h"
#include "support/pinned_font.h"

namespace quor {
namespace {

using namespace test;
using Lines = std::vector<std::string>;

// Whether any glyph pixel of the text layer is drawn fully in `rgb`.
bool text_in(const kit::Image& layer, std::uint32_t rgb) {
  for (std::uint32_t pixel : layer.pixels)
    if ((pixel >> 24) == 0xFF && (pixel & 0xFFFFFF) == rgb) return true;
  return false;
}

// The present: a hall with one sprite, a face, a speaker and a typed page,
// over three pages of history, each with its own scene, speaker and voice.
struct PresentAndHistory : ::testing::Test {
  BacklogRig rig;
  Engine& e = rig.e;

  PresentAndHistory() {
    rig.add_page("一ページ目。", "ROOM,A", "遥,V_1");
    rig.add_page("二ページ目。\n続きの行。", "HALL", ",V_2");
    rig.add_page("三ページ目。", "ROOM,A,B", "湊,V_3");
    set_background(e, "NOW", -1);
    std::string_view sprites[] = {"B"};
    sprite_command(e, sprites, -1);
    set_face(e, "F", -1);
    set_speaker_name(e, kit::sjis("今"));
    rig.type("今のページ。");
    rig.sys(kWindowShownVariable) = 1;
    rig.take_reports();
  }
  std::string speaker() const { return kit::sjis_to_utf8(e.typing.speaker); }
  std::string laid_out() const {
    std::string text;
    for (const LaidOutLine& line : e.typing.laid_out) text += kit::sjis_to_utf8(line.text);
    return text;
  }
};

// Three steps back play three voices, one a page; forward to the newest
// and one step more brings the present back and closes.
TEST_F(PresentAndHistory, ThreePagesBackPlayThreeVoicesAndOnePastTheNewestRestoresThePresent) {
  EXPECT_TRUE(rig.wheel(1));
  EXPECT_EQ(rig.overlay(), kOverlayWindowBacklog);
  EXPECT_EQ(laid_out(), "三ページ目。");
  EXPECT_EQ(e.layers.background_name, "ROOM");
  EXPECT_EQ(e.layers.slot_count, 2);
  EXPECT_EQ(e.layers.slots[1].name, "B");
  EXPECT_EQ(speaker(), "湊");
  EXPECT_EQ(e.window.face.shown, 0);  // the face is hidden while the past shows
  EXPECT_TRUE(text_in(rig.text_layer(), 0xFFFF00));

  rig.wheel(1);
  EXPECT_EQ(laid_out(), "二ページ目。続きの行。");
  EXPECT_EQ(e.layers.background_name, "HALL");
  EXPECT_EQ(e.layers.slot_count, 0);
  EXPECT_EQ(e.typing.name_plate, 0);  // no speaker: no plate
  rig.wheel(1);
  EXPECT_EQ(laid_out(), "一ページ目。");
  EXPECT_EQ(e.layers.slots[0].name, "A");
  EXPECT_EQ(e.layers.slot_count, 1);
  rig.wheel(1);  // nothing older
  EXPECT_EQ(e.backlog.back, 3);
  EXPECT_EQ(rig.take_reports(), (Lines{"CV: V_3 がない", "CV: V_2 がない", "CV: V_1 がない"}));

  rig.wheel(-1);
  rig.wheel(-1);
  EXPECT_EQ(laid_out(), "三ページ目。");
  EXPECT_EQ(rig.overlay(), kOverlayWindowBacklog);
  rig.wheel(-1);
  EXPECT_EQ(rig.overlay(), kOverlayNone);
  EXPECT_EQ(laid_out(), "今のページ。");
  EXPECT_TRUE(text_in(rig.text_layer(), 0xFFFFFF));
  EXPECT_FALSE(text_in(rig.text_layer(), 0xFFFF00));
  EXPECT_EQ(e.layers.background_name, "NOW");
  EXPECT_EQ(e.layers.slot_count, 1);
  EXPECT_EQ(e.layers.slots[0].name, "B");
  EXPECT_EQ(e.window.face.name, "#F");
  EXPECT_NE(e.window.face.shown, 0);
  EXPECT_EQ(speaker(), "今");
  EXPECT_EQ(e.typing.name_plate, 1);
  EXPECT_EQ(kit::sjis_to_utf8(e.typing.backlog_speaker), "今");  // the present page keeps its own speaker
  rig.frame();
  EXPECT_EQ(rig.pixel({5, 5}), 0x101040u);  // the present's background drawn again
}

TEST_F(PresentAndHistory, ALeftClickStepsForwardAndARightClickOrEscClosesAtOnce) {
  rig.wheel(1);
  rig.wheel(1);
  EXPECT_TRUE(rig.press({300, 200}));
  EXPECT_EQ(e.backlog.back, 1);
  EXPECT_TRUE(rig.press({300, 200}, kit::kMouseRight));
  EXPECT_EQ(rig.overlay(), kOverlayNone);
  EXPECT_EQ(e.state.panel_kind, kPanelNone);
  EXPECT_EQ(laid_out(), "今のページ。");
  rig.wheel(1);
  rig.wheel(1);
  EXPECT_TRUE(rig.input.tap(kKeyEsc));
  EXPECT_EQ(rig.overlay(), kOverlayNone);
  EXPECT_EQ(e.layers.background_name, "NOW");
}

// The window shows the past pages whatever it was doing; afterwards it is
// as it was: hidden stays hidden, a fade that was under way has ended.
TEST_F(PresentAndHistory, TheWindowShowsThePastAndComesBackAsItWas) {
  struct Case {
    int shown, fade_in, fade_out, after;
  } cases[] = {{0, 0, 0, 0}, {1, 0, 3, 0}, {0, 2, 0, 1}, {1, 0, 0, 1}};
  for (const Case& c : cases) {
    rig.sys(kWindowShownVariable) = c.shown;
    e.window.fade_in = c.fade_in;
    e.window.fade_out = c.fade_out;
    open_window_backlog(e);
    EXPECT_EQ(rig.sys(kWindowShownVariable), 1);
    for (int n = 0; n < 20; ++n) rig.frame();  // no fade runs on to hide the past
    EXPECT_EQ(rig.sys(kWindowShownVariable), 1);
    close_window_backlog(e);
    EXPECT_EQ(rig.sys(kWindowShownVariable), c.after) << c.shown << c.fade_in << c.fade_out;
  }
}

TEST(WindowBacklog, AnEmptyHistoryOpensOnNothingAndTheFirstStepTowardCloses) {
  BacklogRig rig;
  rig.type("今のページ。");
  EXPECT_TRUE(rig.wheel(1));
  EXPECT_EQ(rig.overlay(), kOverlayWindowBacklog);
  EXPECT_TRUE(rig.wheel(1));
  EXPECT_EQ(rig.e.backlog.back, 1);
  EXPECT_TRUE(rig.take_reports().empty());
  EXPECT_TRUE(rig.wheel(-1));
  EXPECT_EQ(rig.overlay(), kOverlayNone);
  ASSERT_FALSE(rig.e.typing.laid_out.empty());
  EXPECT_EQ(kit::sjis_to_utf8(rig.e.typing.laid_out[0].text), "今のページ。");
}

// Over a click map the past pages still show in the window over their scene.
TEST(WindowBacklog, ShowsOverAClickMap) {
  BacklogRig rig;
  rig.add_page("過去のページ。", "HALL");
  rig.sys(kWindowShownVariable) = 1;
  rig.e.state.scene_mode = kSceneClickMap;
  rig.frame();
  EXPECT_EQ(rig.pixel({5, 5}), 0u);  // the map's base (none here), not the scene
  EXPECT_TRUE(rig.wheel(1));
  rig.frame();
  EXPECT_EQ(rig.pixel({5, 5}), 0x104020u);
  close_backlog(rig.e);
  EXPECT_EQ(rig.e.state.scene_mode, kSceneClickMap);
}

// A past page in yellow in the window, over its room and sprite, its
// speaker on the plate.
TEST(BacklogGolden, Window) {
  BacklogRig rig([](TextRig& r) {
    r.add_painted("ROOM", 640, 480, [](int x, int y) {
      return 0xFF000000u | static_cast<std::uint32_t>(90 + y / 8) << 16 | static_cast<std::uint32_t>(60 + x / 12) << 8 | 40;
    });
    r.add_painted("win_parts", 30, 30, [](int x, int y) {
      const bool border = x < 3 || y < 3 || x >= 27 || y >= 27;
      return border ? 0xFFE0E0F0u : 0xC0102040u;
    });
  });
  SKIP_UNLESS_PINNED_FONT(rig.kit, rig.e.atlas.font);
  rig.add_page("「また来てる……」と遥はつぶやいた。\n封筒は薄い水色だった。", "ROOM,A", "遥,V_1");
  rig.add_page("今のページ。");
  set_background(rig.e, "NOW", -1);
  rig.sys(kWindowShownVariable) = 1;
  open_window_backlog(rig.e);
  wheel_window_backlog(rig.e, 1);
  rig.frame();
  expect_golden(rig.kit, "backlog_window");
}

}  // namespace
}  // namespace quor
