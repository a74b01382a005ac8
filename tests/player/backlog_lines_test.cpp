// The backlog screen's display lines: the cut at 2c - 2 bytes with the
// double-byte rule, the "\n" that ends a line, line-start prohibited
// characters kept off a line's start (on real prose), the headers of
// speaker and voice, and the in-text commands the reader never sees.
#include <gtest/gtest.h>

#include <fstream>

#include "kit/sjis.h"
#include "player/backlog.h"
#include "support/paths.h"
#include "text/glyphs.h"
#include "text/typing.h"

namespace quor {
namespace {

std::vector<std::string> cut(std::string_view utf8, int chars_per_line) {
  std::vector<std::string> lines;
  cut_page_text(kit::sjis(utf8), chars_per_line, lines);
  for (std::string& line : lines) line = kit::sjis_to_utf8(line);
  return lines;
}

using Lines = std::vector<std::string>;

TEST(BacklogLines, CutAtTwoCMinusTwoBytesWithoutSplittingACharacter) {
  struct Case {
    const char* text;
    int c;
    Lines lines;
  } cases[] = {
      {"あいうえ", 5, {"あいうえ"}},                 // exactly 2c - 2 bytes: one line
      {"あいうえa", 5, {"あいうえ", "a"}},           // one byte more wraps
      {"aあいうえ", 5, {"aあいう", "え"}},           // "え" would straddle the cut: it moves whole
      {"abcdefghij", 5, {"abcdefgh", "ij"}},
      {"あい\nうえおかきく", 5, {"あい", "うえおか", "きく"}},  // a "\n" ends a line
      {"あいうえ\n", 5, {"あいうえ"}},
      {"\n\nあ", 5, {"", "", "あ"}},
      {"", 5, {}},
      {"あいう", 0, {"あ", "い", "う"}},  // a layout narrower than a character still shows every one
  };
  for (const Case& c : cases) EXPECT_EQ(cut(c.text, c.c), c.lines) << c.text << " at " << c.c;
}

TEST(BacklogLines, ProhibitedCharactersHangOrTakeTheCharacterBeforeThemAlong) {
  struct Case {
    const char* text;
    int c;
    Lines lines;
  } cases[] = {
      // One hangs in the spare cell at the end of the line.
      {"あいうえ。かき", 5, {"あいうえ。", "かき"}},
      {"あいうえ。", 5, {"あいうえ。"}},
      {"あいうえ、\nか", 5, {"あいうえ、", "か"}},
      // Two cannot both hang: the character before them goes down with them.
      {"あいうえ」。か", 5, {"あいう", "え」。か"}},
      {"あいうえ……と", 5, {"あいう", "え……と"}},
      // A line of nothing else cannot be helped.
      {"あ。、」", 2, {"あ", "。", "、", "」"}},
  };
  for (const Case& c : cases) EXPECT_EQ(cut(c.text, c.c), c.lines) << c.text << " at " << c.c;
}

// Real sentences whose "、", "」" and "。" fall at the cut: a comma or a
// full stop hangs in the spare cell; a closing bracket, a run of marks or a
// small kana takes the characters before it along to the next line.
TEST(BacklogLines, RealSentencesReadWithPunctuationAtTheCut) {
  struct Case {
    const char* text;
    int c;
    Lines lines;
  } cases[] = {
      {"坂の上の郵便受けには、今朝もまた差出人のない手紙が一通だけ入っていた。", 11,
       {"坂の上の郵便受けには、", "今朝もまた差出人のな", "い手紙が一通だけ入っ", "ていた。"}},
      {"封筒は薄い水色で、角がほんの少し折れている。", 11, {"封筒は薄い水色で、角", "がほんの少し折れてい", "る。"}},
      {"「そうそう。みんなで傘を差して、写真を撮ったよね」", 6,
       {"「そうそう。", "みんなで傘", "を差して、", "写真を撮っ", "たよね」"}},
      {"「また来てる……」と遥はつぶやいて、それを鞄の奥にそっとしまった。", 9,
       {"「また来て", "る……」と遥はつ", "ぶやいて、それを", "鞄の奥にそっとし", "まった。"}},
      {"「また来てる……」と遥はつぶやいて、それを鞄の奥にそっとしまった。", 7,
       {"「また来て", "る……」と遥", "はつぶやいて、", "それを鞄の奥", "にそっとし", "まった。"}},
      {"誰が書いたのかは分からない。けれど、文字の癖にはどこか見覚えがあった。", 8,
       {"誰が書いたのか", "は分からない。", "けれど、文字の", "癖にはどこか見", "覚えがあった。"}},
  };
  for (const Case& c : cases) EXPECT_EQ(cut(c.text, c.c), c.lines) << c.text << " at " << c.c;
}

std::vector<std::string> prose_pages() {
  std::ifstream in(test::source_dir() / "tests/text/prose_ja.txt", std::ios::binary);
  std::vector<std::string> pages;
  std::string page;
  int lines = 0;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    page += (lines == 0 ? "" : "\n") + kit::sjis(line);
    if (++lines == 4) {
      pages.push_back(std::move(page));
      page.clear();
      lines = 0;
    }
  }
  return pages;
}

int code_at(std::string_view text, std::size_t i) {
  int length = 1;
  return char_code_at(text, i, length);
}

// True when no character of the line but its first may start a line: the
// cut before the next line could not be moved back.
bool nothing_to_carry(std::string_view line) {
  for (std::size_t i = 2; i < line.size(); i += 2)
    if (!is_line_start_prohibited(code_at(line, i))) return false;
  return true;
}

// A few hundred lines of prose, four to a page, at several widths: no line
// a cut made starts with a prohibited character (unless the line before
// holds nothing else after its first character), every character is kept in order, and no
// line passes 2c - 2 bytes but by a hanging comma or full stop. A page cuts
// as its messages cut one by one.
TEST(BacklogLines, ProseNeverStartsACutLineWithAProhibitedCharacter) {
  const std::vector<std::string> pages = prose_pages();
  ASSERT_GE(pages.size(), 75u);
  int hung = 0, carried = 0;
  for (int c : {7, 11, 16, 24, 33}) {
    const std::size_t limit = static_cast<std::size_t>(2 * c - 2);
    for (const std::string& page : pages) {
      std::vector<std::string> page_cut, messages_cut;
      cut_page_text(page, c, page_cut);
      std::string_view rest = page;
      for (std::size_t end = 0; end != std::string_view::npos; rest.remove_prefix(end + 1)) {
        end = rest.find('\n');
        const std::string message(rest.substr(0, end));
        std::vector<std::string> lines;
        cut_page_text(message, c, lines);
        for (std::size_t n = 0; n < lines.size(); ++n) {
          const std::string& line = lines[n];
          const std::string where = kit::sjis_to_utf8(line) + " (" + std::to_string(c) + " a line)";
          ASSERT_FALSE(line.empty()) << where;
          if (n > 0 && !nothing_to_carry(lines[n - 1])) {
            EXPECT_FALSE(is_line_start_prohibited(code_at(line, 0))) << where;
          }
          if (line.size() > limit) {
            EXPECT_EQ(line.size(), limit + 2) << where;
            const int last = code_at(line, line.size() - 2);
            EXPECT_TRUE(last == 0x8141 || last == 0x8142) << where;
            ++hung;
          } else if (n + 1 < lines.size() && line.size() < limit - 1 && is_line_start_prohibited(code_at(lines[n + 1], 2))) {
            ++carried;
          }
        }
        std::string joined;
        for (const std::string& line : lines) joined += line;
        EXPECT_EQ(joined, message);
        messages_cut.insert(messages_cut.end(), lines.begin(), lines.end());
        if (end == std::string_view::npos) break;
      }
      EXPECT_EQ(page_cut, messages_cut);
    }
  }
  // The prose exercises both rules.
  EXPECT_GT(hung, 100);
  EXPECT_GT(carried, 10);
}

TEST(BacklogLines, InTextCommandsAreTakenOut) {
  struct Case {
    const char* text;
    const char* seen;
  } cases[] = {
      {"[CV V_HA001]「だめ。[W 500]……たぶん」", "「だめ。……たぶん」"},
      {"坂の上の[~ゆうびんう]郵便受けには", "坂の上の郵便受けには"},
      {"[FACE FACE_HARUKA_BLUSH][CV V_HA002]「いつ？」[U CV]", "「いつ？」"},
      {"[~希望]を胸に", "を胸に"},  // the second byte of "望" is "]": the command ends at the real bracket
      {"開いたまま[のかっこ", "開いたまま[のかっこ"},  // no closing bracket: text
  };
  for (const Case& c : cases) EXPECT_EQ(kit::sjis_to_utf8(without_text_commands(kit::sjis(c.text))), c.seen) << c.text;
}

TEST(BacklogLines, PagesGetAHeaderWhenTheyHaveASpeakerOrAVoice) {
  BacklogLists lists;
  auto page = [&](const char* text, const char* voices) {
    lists.texts.push_back(kit::sjis(text));
    lists.scenes.push_back("ROOM");
    lists.voices.push_back(kit::sjis(voices));
  };
  page("「一つ目」", "遥,V_HA001");
  page("地の文。", ",");          // neither: no header
  page("声だけ。", ",V_MI001");    // only a voice: a header with no speaker
  page("名前だけ。", "湊,");
  page("[CV V_X]長い行はここで切れて次の行へ続く。", ",");
  std::vector<BacklogLine> lines = {{"残り", "", false}};  // what an earlier opening left
  backlog_display_lines(lists, 8, lines);
  std::vector<std::string> shown;
  for (const BacklogLine& line : lines) {
    std::string text = kit::sjis_to_utf8(line.text);
    shown.push_back(line.header ? ">" + text + "|" + line.voice : text);
  }
  EXPECT_EQ(shown, (Lines{">遥|V_HA001", "「一つ目」", "", "地の文。", "", ">|V_MI001", "声だけ。", "", ">湊|",
                          "名前だけ。", "", "長い行はここで", "切れて次の行へ", "続く。", ""}));
}

// ---------------------------------------------------------------------------
// The Western mode: lines cut by measured width. The fixture measures every
// character 10 pixels wide but "V" after "A", which kerns to 5, so a line
// width of 100 holds ten characters and the cases can be written down.

int ten_pixels_kerned(std::uint32_t previous, std::uint32_t cp) { return previous == 'A' && cp == 'V' ? 5 : 10; }

Lines cut_western(std::string_view utf8, int width, bool by_words = true) {
  Lines lines;
  cut_western_page_text(utf8, width, by_words, ten_pixels_kerned, lines);
  return lines;
}

TEST(BacklogLines, WesternLinesAreCutByWidthAtSpacesAndLongWordsByCharacter) {
  struct Case {
    const char* text;
    int width;
    bool by_words;
    Lines lines;
  } cases[] = {
      {"Hello world", 100, true, {"Hello", "world"}},
      {"The quick brown fox", 100, true, {"The quick", "brown fox"}},  // the space that fills the line is dropped
      {"abcdefghij klm", 100, true, {"abcdefghij", "klm"}},            // a space past the line's end is dropped
      {"   abc", 100, true, {"abc"}},                                  // and so are spaces at a line's start
      {"ab   cd", 100, true, {"ab   cd"}},                             // spaces inside a line stay
      {"Hello there, friend", 100, true, {"Hello", "there,", "friend"}},  // punctuation goes with its word
      {"Supercalifragilistic", 100, true, {"Supercalif", "ragilistic"}},  // a word longer than a line
      {"a Supercalifragilistic", 100, true, {"a", "Supercalif", "ragilistic"}},  // starts a line first
      {"Hello world", 80, false, {"Hello wo", "rld"}},                 // by characters
      {"風が吹いた。 Then", 40, true, {"風が吹い", "た。", "Then"}},  // CJK characters are words of their own
      {"Zoë, Ёжик and 遥", 100, true, {"Zoë, Ёжик", "and 遥"}},      // a character is one, whatever its bytes
      {"AVAV", 30, true, {"AVAV"}},                                    // kerning counts: 10 + 5 + 10 + 5
      {"AVAVA", 30, true, {"AVAV", "A"}},
      {"one\ntwo", 100, true, {"one", "two"}},                         // a "\n" ends a line
      {"one\n\ntwo", 100, true, {"one", "", "two"}},
      {"one\n", 100, true, {"one"}},
      {"", 100, true, {}},
      {"abc", 0, true, {"a", "b", "c"}},                               // a line holds at least one character
      {"\xff\xfe" "ab", 30, true, {"\xff\xfe" "a", "b"}},             // bytes that are not UTF-8 are one character each
  };
  for (const Case& c : cases)
    EXPECT_EQ(cut_western(c.text, c.width, c.by_words), c.lines) << c.text << " at " << c.width;
}

// The Western page: the commands go (a UTF-8 byte that Shift_JIS reads as a
// lead byte does not swallow the "[" after it), the header stays, lines are
// cut by width.
TEST(BacklogLines, WesternPagesLoseTheirCommandsAndKeepTheirHeaders) {
  EXPECT_EQ(without_text_commands("あ[W 500]b", true), "あb");
  EXPECT_EQ(without_text_commands("open [bracket", true), "open [bracket");
  BacklogLists lists;
  lists.texts = {"[CV V_1]\"Wait,\" she said, [~no sender]letters.", "Ёжик."};
  lists.scenes = {"ROOM", "ROOM"};
  lists.voices = {"Zoë,V_1", ","};
  std::vector<BacklogLine> lines;
  western_backlog_display_lines(lists, 100, true, ten_pixels_kerned, lines);
  std::vector<std::string> shown;
  for (const BacklogLine& line : lines) shown.push_back(line.header ? ">" + line.text + "|" + line.voice : line.text);
  EXPECT_EQ(shown, (Lines{">Zoë|V_1", "\"Wait,\"", "she said,", "letters.", "", "Ёжик.", ""}));
}

}  // namespace
}  // namespace quor
