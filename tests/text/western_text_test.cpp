// The Western text mode: UTF-8 text at each character's own advance with
// kerning, laid out in words, typed at the Japanese pace, with ruby above the
// word, the hanging indent as an option and a fallback face for characters
// the text face lacks. Goldens of English, Russian and mixed Japanese and
// English pages; the Japanese goldens stay as they are (golden_text_test).
#include <gtest/gtest.h>

#include "core/frame.h"
#include "graphics/layers.h"
#include "kit/font.h"
#include "script/compiler.h"
#include "support/golden.h"
#include "support/pinned_font.h"
#include "text/choices.h"
#include "text/western_text.h"
#include "text_rig.h"

namespace quor {
namespace {

// A rig in the Western mode with the face `font`.
std::function<void(test::TextRig&)> western(const char* font, LineBreaking breaking = LineBreaking::words,
                                            bool hanging_indent = false) {
  return [=](test::TextRig& r) {
    r.e.language.mode = TextMode::western;
    r.e.language.font = font;
    r.e.atlas.face_name = font;  // as start-up chooses it: the game's face, nothing else chosen
    r.e.language.line_breaking = breaking;
    r.e.language.hanging_indent = hanging_indent;
  };
}

void type_utf8(test::TextRig& rig, std::string_view utf8) {
  hand_over_message(rig.e, utf8);
  for (int i = 0; i < 1000 && typing_busy(rig.e); ++i) type_message_frame(rig.e);
}

// The laid-out lines as "line:column:text", columns in advances of the
// monospaced face.
std::vector<std::string> laid_out_in_advances(const test::TextRig& rig, int advance) {
  std::vector<std::string> out;
  for (const LaidOutLine& l : rig.e.typing.laid_out)
    out.push_back(std::to_string(l.line) + ":" + std::to_string(l.column / advance) + ":" + l.text);
  return out;
}

// Whether any pixel of the text layer in rows [top, bottom) and columns
// [left, right) is drawn.
bool drawn_in(test::TextRig& rig, int left, int right, int top, int bottom) {
  kit::Image& layer = rig.text_layer();
  for (int y = std::max(0, top); y < std::min(bottom, layer.height); ++y)
    for (int x = std::max(0, left); x < std::min(right, layer.width); ++x)
      if (layer.pixels[static_cast<std::size_t>(y) * layer.width + x] != 0) return true;
  return false;
}

// In a monospaced face every character is one advance, so the lines of a
// ten-character line width can be written down.
TEST(WesternWrapping, WordsBreakAtSpacesAndLongWordsByCharacter) {
  struct Case {
    const char* name;
    const char* text;
    LineBreaking breaking;
    bool hanging_indent;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a long word moves down, then breaks by character", "Hi extraordinarily", LineBreaking::words, false,
       {"0:0:Hi ", "1:0:extraordin", "2:0:arily"}},
      {"punctuation stays with its word", "Look at this, then.", LineBreaking::words, false,
       {"0:0:Look at ", "1:0:this, ", "2:0:then."}},
      {"a space at the line end is dropped, not carried", "abcdefghij klm", LineBreaking::words, false,
       {"0:0:abcdefghij", "1:0:klm"}},
      {"a ruby word moves down with its ruby", "Words [~rubi]rubies", LineBreaking::words, false,
       {"0:0:Words ", "1:0:rubies"}},
      {"the hanging indent starts wrapped lines one cell in", "aaaa bbbb cccc dddd", LineBreaking::words, true,
       {"0:0:aaaa bbbb ", "1:1:cccc dddd"}},
      {"character breaking ignores words", "Hi extraordinarily", LineBreaking::characters, false,
       {"0:0:Hi extraor", "1:0:dinarily"}},
      {"a new message starts a new line", "ab", LineBreaking::words, false, {"0:0:ab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TextRig rig(western("DejaVu Sans Mono", c.breaking, c.hanging_indent));
    if (kit::font_family_name(rig.kit, rig.e.atlas.font) != "DejaVu Sans Mono")
      GTEST_SKIP() << "DejaVu Sans Mono (fonts-dejavu-core) is not installed";
    const int advance = western_glyph(rig.e, 'M').advance;
    ASSERT_GT(advance, 0);
    ASSERT_EQ(western_glyph(rig.e, 'i').advance, advance);
    rig.e.typing.cell_width = advance;
    rig.e.typing.chars_per_line = 10;
    type_utf8(rig, c.text);
    EXPECT_EQ(laid_out_in_advances(rig, advance), c.lines);
    EXPECT_EQ(rig.e.typing.line, static_cast<int>(c.lines.size()));  // the next message starts below
    EXPECT_EQ(rig.e.typing.column, 0);
  }
}

TEST(WesternWrapping, RubyIsDrawnAboveItsWordOnTheWordsLine) {
  test::TextRig rig(western("DejaVu Sans Mono"));
  const int advance = western_glyph(rig.e, 'M').advance;
  rig.e.typing.cell_width = advance;
  rig.e.typing.chars_per_line = 10;
  const int band = rig.e.typing.line_height;
  type_utf8(rig, "Words [~rubi]rubies");
  // Line 1 holds "rubies" with its ruby in the 12 pixels above; line 0's band is empty.
  EXPECT_TRUE(drawn_in(rig, 0, 6 * advance, band, band + 12));
  EXPECT_FALSE(drawn_in(rig, 0, rig.text_layer().width, 0, 10));
}

TEST(WesternText, KerningTightensPairsAndMeasuredWidthsFollowIt) {
  test::TextRig rig(western("DejaVu Sans"));
  if (kit::font_family_name(rig.kit, rig.e.atlas.font) != "DejaVu Sans") GTEST_SKIP() << "DejaVu Sans is missing";
  const int a = western_glyph(rig.e, 'A').advance, v = western_glyph(rig.e, 'V').advance;
  EXPECT_LT(western_text_width(rig.e, "AV"), a + v);
  EXPECT_EQ(western_text_width(rig.e, "AV"), a + v + kit::font_kerning(rig.kit, rig.e.atlas.font, 'A', 'V'));
  EXPECT_EQ(western_text_width(rig.e, "nn"), 2 * western_glyph(rig.e, 'n').advance);
}

TEST(WesternText, CharactersTheFaceLacksComeFromAFallbackFace) {
  test::TextRig rig(western("DejaVu Sans"));
  if (kit::font_family_name(rig.kit, rig.e.atlas.font) != "DejaVu Sans") GTEST_SKIP() << "DejaVu Sans is missing";
  ASSERT_FALSE(kit::font_has_character(rig.kit, rig.e.atlas.font, 0x3042));
  const WesternGlyph& hiragana = western_glyph(rig.e, 0x3042);  // "あ"
  EXPECT_NE(hiragana.font, rig.e.atlas.font);
  EXPECT_TRUE(kit::font_has_character(rig.kit, hiragana.font, 0x3042));
  EXPECT_GT(hiragana.width, 0);
  EXPECT_GT(western_glyph(rig.e, 0x0416).width, 0);  // "Ж" from the face itself
  EXPECT_EQ(western_glyph(rig.e, 0x0416).font, rig.e.atlas.font);
  // A character no face has, and bytes that are not UTF-8, draw nothing and never fail.
  type_utf8(rig, "\xF4\x8F\xBF\xBD \xC3 ok");
  EXPECT_EQ(rig.e.typing.laid_out.size(), 1u);
}

// Typing keeps the Japanese pace: at speed 1 one character a frame, at speed
// 3 two (a character counts as a full-width one).
TEST(WesternText, TypingSpeedInCharactersPerFrame) {
  for (const auto& [speed, per_frame] : {std::pair{1, 1}, {3, 2}}) {
    test::TextRig rig(western("DejaVu Sans"));
    rig.e.typing.speed_step = speed;
    hand_over_message(rig.e, "Slowly.");
    type_message_frame(rig.e);
    ASSERT_EQ(rig.e.typing.laid_out.size(), 1u);
    EXPECT_EQ(rig.e.typing.laid_out[0].text.size(), static_cast<std::size_t>(per_frame)) << speed;
    type_message_frame(rig.e);
    EXPECT_EQ(rig.e.typing.laid_out[0].text.size(), static_cast<std::size_t>(2 * per_frame)) << speed;
  }
}

TEST(WesternText, NamesAreSubstitutedInUtf8) {
  test::TextRig rig(western("DejaVu Sans"));
  rig.e.state.name_table[0] = "Zoë";
  rig.e.state.name_table[1] = "Ёжик";
  // "ā" ends in a byte that Shift_JIS would read as a lead byte: the "$" after it still counts.
  EXPECT_EQ(substitute_names(rig.e, "ā$0 and ＄１, $9"), "āZoë and Ёжик, $9");
}

// The settings screen's list of a Western game: the game's face, then the
// faces fontconfig takes for the generic families (when they are Latin
// faces), then the rest, each once, cut to the list's size.
TEST(WesternText, FaceListPutsTheGamesFaceFirst) {
  const std::vector<std::string> installed = {"Alpha", "DejaVu Sans", "DejaVu Serif", "Omega", "Zeta"};
  struct Case {
    const char* game_face;
    std::vector<std::string> generic;
    std::size_t most;
    std::vector<std::string> list;
  } cases[] = {
      {"DejaVu Sans", {"DejaVu Sans", "DejaVu Serif"}, 16, {"DejaVu Sans", "DejaVu Serif", "Alpha", "Omega", "Zeta"}},
      {"Not Installed", {"Zeta"}, 16, {"Not Installed", "Zeta", "Alpha", "DejaVu Sans", "DejaVu Serif", "Omega"}},
      {"", {"IPAGothic", "", "Omega"}, 16, {"Omega", "Alpha", "DejaVu Sans", "DejaVu Serif", "Zeta"}},
      {"Zeta", {"DejaVu Serif"}, 3, {"Zeta", "DejaVu Serif", "Alpha"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(western_face_list(c.game_face, c.generic, installed, c.most), c.list) << c.game_face;
}

// A Unicode script in a Western game: the interpreter hands its UTF-8 lines
// to the typing unchanged; a Shift_JIS script there is reported.
TEST(WesternText, AUnicodeScriptTypesItsLinesUnchanged) {
  test::TextRig rig(western("DejaVu Sans"));
  CompileOptions unicode;
  unicode.unicode = true;
  rig.put_script("MAIN", compile_script(">Ēlena\n«Привет», she said — café?\n", unicode).bytes);
  ASSERT_EQ(change_script(rig.e, "MAIN", false), 0);
  rig.story_frames(20);
  ASSERT_EQ(rig.e.typing.page_lines.size(), 1u);
  EXPECT_EQ(rig.e.typing.page_lines[0], "«Привет», she said — café?");
  EXPECT_EQ(rig.e.typing.speaker, "Ēlena");
  EXPECT_EQ(rig.kit.reporter.count, 0);

  rig.add_script("OLD", "はい\n");
  ASSERT_EQ(change_script(rig.e, "OLD", false), 0);
  EXPECT_TRUE(rig.reported("Shift_JISスクリプトだが西洋モードのゲーム"));
}

// ---------------------------------------------------------------------------
// Goldens. The faces are pinned: DejaVu Sans of fonts-dejavu-core 2.37 and,
// for the Japanese characters, IPAGothic of fonts-ipafont-gothic 00303.

std::uint32_t opaque(int r, int g, int b) {
  return 0xFF000000u | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
         static_cast<std::uint32_t>(b);
}

// The scene of the Japanese goldens: a dusk gradient and a bordered window.
std::function<void(test::TextRig&)> western_scene(bool hanging_indent) {
  return [=](test::TextRig& r) {
    western("DejaVu Sans", LineBreaking::words, hanging_indent)(r);
    r.add_painted("DUSK", 640, 480, [](int x, int y) { return opaque(60 + x / 8, 40 + y / 6, 90); });
    r.add_painted("win_parts", 30, 30, [](int x, int y) {
      bool border = x < 3 || y < 3 || x >= 27 || y >= 27;
      return border ? 0xFFE0E0F0u : 0xC0102040u;
    });
    r.e.config.layout_a = {24, 30, 20, 4, 600, 150, 20, 320, 560, 130, 20, 10};
    r.e.config.name_plate = {140, 34, 16, -40, 120, 26, 10, 4};
  };
}

void show_page(test::TextRig& rig, const char* golden) {
  set_background(rig.e, "DUSK", -1);
  rig.sys(kWindowShownVariable) = 1;
  rig.e.state.text_wait = kWaitPageClick;
  compose_frame(rig.e);
  if (std::string problem = test::western_font_pin_problem(rig.kit, test::western_faces_used(rig.e.atlas));
      !problem.empty())
    GTEST_SKIP() << problem;
  test::expect_golden(rig.kit, golden);
}

TEST(GoldenWestern, EnglishPageWithNamePlateKerningAndRuby) {
  test::TextRig rig(western_scene(false));
  set_speaker_name(rig.e, "Haruka");
  type_utf8(rig, "\"AVAWAY, Tom!\" The letterbox at the top of the hill held, once again, a "
                 "[~no sender]letter without a name.");
  type_utf8(rig, "Wind moved through the trees.");
  show_page(rig, "western_page_english");
}

TEST(GoldenWestern, RussianPageInTheReadColourWithTheHangingIndent) {
  test::TextRig rig(western_scene(true));
  rig.e.state.already_read = 1;
  set_speaker_name(rig.e, "Харука");
  type_utf8(rig, "«В почтовом ящике на вершине холма снова лежало письмо без имени отправителя».");
  type_utf8(rig, "Ветер шевелил листья.");
  show_page(rig, "western_page_russian");
}

TEST(GoldenWestern, MixedJapaneseAndEnglishPage) {
  test::TextRig rig(western_scene(false));
  set_speaker_name(rig.e, "遥 Haruka");
  type_utf8(rig, "The sign said 「坂の上」 — Sakanoue, [~さか]the top of the slope. 風が吹いた。 Then quiet.");
  show_page(rig, "western_page_mixed");
}

}  // namespace
}  // namespace quor
