// The viewer rules as the game's "_view" script holds them: the shared mode
// buttons, a view's header and pages, the gallery index across views, and
// lines that cannot be read.
#include <gtest/gtest.h>

#include "kit/sjis.h"
#include "viewer/viewer_rules.h"

namespace quor {
namespace {

std::vector<std::string> lines_of(std::string_view utf8) {
  std::vector<std::string> lines;
  std::string text = kit::sjis(utf8);
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// A gallery of two pages and a scene view of one; `extra` goes into the
// gallery's header.
std::string rules_text(std::string_view extra = "") {
  return std::string("#RULE_VIEWER\n:VIEW_0\n{\nM1:0,440,100,480\nM2:110,440,210,480\n}\n"
                     ":VIEW_1\n{\nTYPE:0\nGRA:B,L,H\nPLATE:LOCK\nSET:2\nMUSIC:3\nTHM_SIZE:100,60\n"
                     "NEXT:540,400,640,440\nP2:60,400,100,430\nM2:300,0,400,40\n1:20,100\n7:140,100\n") +
         std::string(extra) +
         "}\n{\n1:A1,A2↑\n7:B1\n}\n{\n1:C1←\n}\n"
         ":VIEW_2\n{\nTYPE:1\nSET:1\n1:10,10\n}\n{\n1:5,SCENE:PART2,思い出,T1\n2:6,SCENE2,夜,T2\n}\n";
}

// The pan arrow of a name, in the script's own encoding: a Shift_JIS
// script's arrows are Shift_JIS, a Unicode script's UTF-8. An arrow of the
// other encoding is no arrow, and in a UTF-8 name only ASCII letters change
// case.
TEST(ViewerRules, PanArrowsAreReadInTheScriptsEncoding) {
  struct Case {
    std::string field;
    bool utf8;
    std::string name;
    int arrow;
  } cases[] = {
      {kit::sjis("tall↑"), false, "TALL", kPanUp},
      {kit::sjis(" wide→ "), false, "WIDE", kPanRight},
      {"tall↑", true, "TALL", kPanUp},
      {"tall↓", true, "TALL", kPanDown},
      {"←wide", true, "WIDE", kPanLeft},
      {"wide→", true, "WIDE", kPanRight},
      {"café↑→", true, "CAFé→", kPanUp},  // the first arrow only
      {"tall↑", false, "TALL↑", kPanNone},   // read as Shift_JIS, UTF-8 bytes are part of the name
      {kit::sjis("tall↑"), true, kit::sjis("TALL↑"), kPanNone},
      {" ↓BG_DOWN ", true, "BG_DOWN", kPanDown},
      {"BG→→", true, "BG→", kPanRight},
      {"CAFÉ_b", true, "CAFÉ_B", kPanNone},  // no arrow; ASCII letters upper-cased
  };
  for (const Case& c : cases) {
    const ViewerPicture picture = read_picture_name(c.field, c.utf8);
    EXPECT_EQ(picture.name, c.name) << c.field;
    EXPECT_EQ(picture.arrow, c.arrow) << c.field;
  }
}

TEST(ViewerRules, ReadsTheModeButtonsTheHeaderAndThePages) {
  const ViewerRules rules = read_viewer_rules(lines_of(rules_text()));
  EXPECT_TRUE(rules.problems.empty()) << ::testing::PrintToString(rules.problems);
  EXPECT_TRUE(rules.shared_block);
  EXPECT_TRUE(rules.mode_buttons[2].present);
  EXPECT_EQ(rules.mode_buttons[2].x1, 110);
  ASSERT_EQ(rules.views.size(), 2u);

  const ViewRules& gallery = rules.views[0];
  EXPECT_EQ(gallery.number, 1);
  EXPECT_TRUE(gallery.common_pictures);
  EXPECT_EQ(gallery.common[2], "H");
  EXPECT_EQ(gallery.music, 3);
  EXPECT_EQ(gallery.page_count, 2);
  EXPECT_EQ(gallery.cell_count, 7);  // the largest cell number given
  EXPECT_EQ(gallery.cells[6].x2, 240);  // 140 + THM_SIZE
  EXPECT_EQ(gallery.cells[6].y2, 160);
  EXPECT_TRUE(gallery.buttons[0].present);   // NEXT
  EXPECT_FALSE(gallery.buttons[1].present);  // PREV not given
  EXPECT_TRUE(gallery.page_buttons[1].present);
  EXPECT_EQ(gallery.mode_buttons[2].x1, 300);  // its own M2
  ASSERT_EQ(gallery.pages[0].cells[0].pictures.size(), 2u);
  EXPECT_EQ(gallery.pages[0].cells[0].pictures[1].name, "A2");
  EXPECT_EQ(gallery.pages[0].cells[0].pictures[1].arrow, kPanUp);
  EXPECT_EQ(gallery.pages[1].cells[0].pictures[0].arrow, kPanLeft);

  const ViewerEntry& scene = rules.views[1].pages[0].cells[0];
  EXPECT_EQ(scene.flag, 5);
  EXPECT_EQ(scene.script, "SCENE:PART2");
  EXPECT_EQ(scene.caption, kit::sjis("思い出"));
  EXPECT_EQ(scene.thumbnail, "T1");
  EXPECT_EQ(rules.views[1].pages[0].cells[1].script, "SCENE2");
}

// Every picture of every gallery view in file order; each entry knows where
// its pictures start, so a second gallery view tests the same marks.
TEST(ViewerRules, TheGalleryIndexNumbersEveryGalleryViewInFileOrder) {
  const ViewerRules rules = read_viewer_rules(lines_of(
      ":VIEW_0\n{\n}\n:VIEW_1\n{\nTYPE:0\nSET:1\n1:0,0\n}\n{\n1:A1,a2\n}\n"
      ":VIEW_4\n{\nTYPE:0\nSET:1\n1:0,0\n2:0,0\n}\n{\n2:Z1\n1:Y1,↓Y2\n}\n"));
  EXPECT_TRUE(rules.problems.empty()) << ::testing::PrintToString(rules.problems);
  EXPECT_EQ(rules.gallery, (std::vector<std::string>{"A1", "A2", "Z1", "Y1", "Y2"}));
  EXPECT_EQ(rules.views[1].pages[0].cells[1].first_mark, 2);
  EXPECT_EQ(rules.views[1].pages[0].cells[0].first_mark, 3);
  EXPECT_EQ(rules.views[1].pages[0].cells[0].pictures[1].arrow, kPanDown);
}

// One bad line in the gallery's header: it is reported, and everything
// else of the file is read as without it.
TEST(ViewerRules, ABadLineIsReportedAndSkipped) {
  const char* kBadLines[] = {
      "NOCOLON",            // no key and value
      "SIZE:1,2",           // unknown key
      "51:10,10",           // cell numbers stop at 50
      "0:10,10",            // and start at 1
      "PREV:1,2,3",         // a rectangle of three values
      "TYPE:7",             // no such view type
      "P21:0,0,10,10",      // page buttons stop at 20
      "THM_SIZE:40",        // one value of two
      "MUSIC:X",            // not a number
      "{",                  // a block inside a block
  };
  const ViewerRules good = read_viewer_rules(lines_of(rules_text()));
  for (const char* bad : kBadLines) {
    SCOPED_TRACE(bad);
    const ViewerRules rules = read_viewer_rules(lines_of(rules_text(std::string(bad) + "\n")));
    ASSERT_EQ(rules.problems.size(), 1u) << ::testing::PrintToString(rules.problems);
    EXPECT_NE(rules.problems[0].find(kit::sjis(bad)), std::string::npos);
    ASSERT_EQ(rules.views.size(), 2u);
    EXPECT_EQ(rules.views[0].cell_count, good.views[0].cell_count);
    EXPECT_EQ(rules.views[0].page_count, 2);
    EXPECT_EQ(rules.gallery, good.gallery);
    EXPECT_EQ(rules.views[1].pages[0].cells[0].script, "SCENE:PART2");
  }
}

TEST(ViewerRules, MoreThanTwentyPagesKeepTheFirstTwentyAndSayWhy) {
  std::string text = ":VIEW_0\n{\n}\n:VIEW_1\n{\nTYPE:0\nSET:22\n1:0,0\n}\n";
  for (int page = 1; page <= 22; ++page) text += "{\n1:P" + std::to_string(page) + "\n}\n";
  const ViewerRules rules = read_viewer_rules(lines_of(text));
  ASSERT_EQ(rules.views.size(), 1u);
  EXPECT_EQ(rules.views[0].page_count, 20);
  EXPECT_EQ(rules.gallery.size(), 20u);  // the pictures of the refused pages are not in the index
  EXPECT_FALSE(rules.problems.empty());
}

// Numbers too large for the screen are held to 16 bits, so the sums of a
// rectangle cannot overflow.
TEST(ViewerRules, HugeNumbersAreHeldToSixteenBits) {
  const ViewerRules rules = read_viewer_rules(
      lines_of(":VIEW_0\n{\n}\n:VIEW_1\n{\nTYPE:0\nSET:0\nTHM_SIZE:99999999999,5\n50:2147483647,-$FFFFFFF\n}\n"));
  ASSERT_EQ(rules.views.size(), 1u);
  EXPECT_EQ(rules.views[0].thumb_width, 32767);
  EXPECT_EQ(rules.views[0].cells[49].x1, 32767);
  EXPECT_EQ(rules.views[0].cells[49].x2, 65534);
  EXPECT_EQ(rules.views[0].cells[49].y1, -32768);
}

TEST(ViewerRules, AViewCutShortKeepsThePagesItHas) {
  const ViewerRules rules = read_viewer_rules(lines_of(":VIEW_0\n{\n}\n:VIEW_1\n{\nTYPE:0\nSET:3\n1:0,0\n}\n{\n1:A\n}\n"
                                                       ":VIEW_2\n{\nTYPE:2\nSET:1\n}\n{\n1:TEXT\n}\n"));
  ASSERT_EQ(rules.views.size(), 2u);
  EXPECT_EQ(rules.views[0].page_count, 1);
  EXPECT_EQ(rules.views[1].pages[0].cells[0].text, "TEXT");
  EXPECT_EQ(rules.problems.size(), 1u) << ::testing::PrintToString(rules.problems);
}

// A Western game's "_view" is a Unicode script: the gallery's pictures
// lose their UTF-8 arrows and pan by them.
TEST(ViewerRules, AUnicodeScriptsGalleryPansByItsArrows) {
  const ViewerRules rules = read_viewer_rules(
      {":VIEW_0", "{", "}", ":VIEW_1", "{", "TYPE:0", "SET:1", "1:0,0", "}", "{", "1:BG_A↑,BG_B", "}"}, true);
  ASSERT_EQ(rules.gallery, (std::vector<std::string>{"BG_A", "BG_B"}));
  EXPECT_EQ(rules.views[0].pages[0].cells[0].pictures[0].arrow, kPanUp);
}

}  // namespace
}  // namespace quor
