// Message typing: line breaking with the overhang, the look-ahead and the
// hanging indent; typing speed; in-text commands; page ends with the
// backlog lists and the name plate.
#include <gtest/gtest.h>

#include "kit/audio.h"
#include "support/paths.h"
#include "text_rig.h"

namespace quor {
namespace {

using Lines = std::vector<std::string>;

test::TextRig make_rig(bool hanging_indent, int speed = 0) {
  return test::TextRig([&](test::TextRig& r) {
    r.e.config.hanging_indent = hanging_indent;
    r.e.typing.speed_step = speed;
  });
}

// A sound effect playing on the effect channel, looping so that it lasts.
void play_looping_effect(test::TextRig& rig) {
  const std::string clip = (test::source_dir() / "tests/fixtures/sound/TEST_LOW.ogg").string();
  rig.e.sound.effect = kit::load_sound(rig.kit, clip);
  ASSERT_EQ(kit::play_sound(rig.kit, rig.e.sound.effect, true), 0);
}

// Ten characters fill a line of the small layout (20 half-width cells).
TEST(LineBreaking, OverhangAndLookAhead) {
  struct Case {
    const char* message;
    Lines lines;
  } cases[] = {
      // A full stop that ends the message may stand one cell past the line;
      // met at the last cell, the look-ahead moves the character before it.
      {"一二三四五六七八九、。", {"0:0:一二三四五六七八九、。"}},
      {"一二三四五六七八九十。", {"0:0:一二三四五六七八九", "1:0:十。"}},
      {"一二三四五六七八九十一。", {"0:0:一二三四五六七八九十", "1:0:一。"}},
      // A character met at the last cell with a closing bracket after it moves with it.
      {"一二三四五六七八九十」あ", {"0:0:一二三四五六七八九", "1:0:十」あ"}},
      {"一二三四五六七八九十。」", {"0:0:一二三四五六七八九", "1:0:十。」"}},
      // Two prohibited characters: the look-ahead does not apply to the first.
      {"一二三四五六七八九。。", {"0:0:一二三四五六七八九。。"}},
      {"一二三四五六七八九。」あ", {"0:0:一二三四五六七八九。", "1:0:」あ"}},
      // A prohibited character that does not end the message gets no overhang.
      {"一二三四五六七八九十、あ", {"0:0:一二三四五六七八九", "1:0:十、あ"}},
      {"一二三四五六七八九一二三四五六七八九十一", {"0:0:一二三四五六七八九一", "1:0:二三四五六七八九十一"}},
  };
  for (const auto& c : cases) {
    test::TextRig rig = make_rig(false);
    rig.type(c.message);
    EXPECT_EQ(rig.laid_out(), c.lines) << c.message;
  }
}

TEST(LineBreaking, HangingIndentWithAndWithoutAnOpeningBracket) {
  {
    test::TextRig rig = make_rig(true);
    rig.type("「一二三四五六七八九十一」");
    EXPECT_EQ(rig.laid_out(), (Lines{"0:0:「一二三四五六七八九", "1:2:十一」"}));
    // The next message of the page starts on a new line at the indent, bracket or not.
    rig.type("「あ」");
    EXPECT_EQ(rig.laid_out().back(), "2:2:「あ」");
  }
  {
    test::TextRig rig = make_rig(true);
    rig.type("一二三四五六七八九十");
    EXPECT_EQ(rig.laid_out(), (Lines{"0:2:一二三四五六七八九", "1:2:十"}));
  }
  {
    test::TextRig rig = make_rig(false);
    rig.type("「あ」");
    rig.type("い");
    EXPECT_EQ(rig.laid_out(), (Lines{"0:0:「あ」", "1:0:い"}));
  }
  {
    // Look-ahead onto a new line under the hanging indent lands at column 2.
    test::TextRig rig = make_rig(true);
    rig.type("一二三四五六七八九」");
    EXPECT_EQ(rig.laid_out(), (Lines{"0:2:一二三四五六七八", "1:2:九」"}));
  }
}

TEST(LineBreaking, GlyphsGoToTheirCellsInTheTextLayer) {
  test::TextRig rig = make_rig(false);
  rig.type("一二三四五六七八九十一");
  const kit::Image& layer = rig.text_layer();
  // Cell width 24, line height 30, the ruby band of 12 above each line.
  EXPECT_TRUE(test::any_ink(layer, 0, 12, 24, 42));
  EXPECT_TRUE(test::any_ink(layer, 216, 12, 240, 42));  // 十 at column 18
  EXPECT_TRUE(test::any_ink(layer, 0, 42, 24, 72));     // 一 on the second line
  EXPECT_FALSE(test::any_ink(layer, 0, 0, 280, 10));    // nothing in the first ruby band
  EXPECT_TRUE(rig.e.typing.layer_dirty);
}

TEST(TypingSpeed, HalfWidthCellsPerFrame) {
  struct Case {
    int speed, per_frame;
  } cases[] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}};
  for (auto c : cases) {
    test::TextRig rig = make_rig(false, c.speed);
    rig.sys(kWindowShownVariable) = 1;
    hand_over_message(rig.e, kit::sjis("一二三四五六"));
    type_message_frame(rig.e);
    EXPECT_EQ(rig.e.typing.laid_out.at(0).text.size(), static_cast<std::size_t>(2 * c.per_frame)) << c.speed;
    type_message_frame(rig.e);
    EXPECT_EQ(rig.e.typing.laid_out.at(0).text.size(), static_cast<std::size_t>(4 * c.per_frame)) << c.speed;
    EXPECT_EQ(rig.e.typing.state, kTyping);
  }
}

TEST(TypingSpeed, WholeMessageAtOnceShowsTheWindowAndAFadeOtherwise) {
  test::TextRig instant = make_rig(false, 0);
  hand_over_message(instant.e, kit::sjis("一二三四五六"));
  type_message_frame(instant.e);
  EXPECT_EQ(instant.e.typing.state, kTypingIdle);
  EXPECT_EQ(instant.sys(kWindowShownVariable), 1);
  EXPECT_EQ(instant.e.window.fade_in, 0);

  test::TextRig typed = make_rig(false, 1);
  typed.e.window.fade_style = kFadeHide;
  hand_over_message(typed.e, kit::sjis("一二三"));
  type_message_frame(typed.e);
  EXPECT_EQ(typed.e.window.fade_in, 1);
  EXPECT_EQ(typed.e.window.fade_style, kFadeOpen);
  EXPECT_TRUE(typing_busy(typed.e));
  finish_typing(typed.e);
  EXPECT_FALSE(typing_busy(typed.e));
  EXPECT_EQ(typed.laid_out(), (Lines{"0:0:一二三"}));
}

TEST(InTextCommands, WaitsSkippingAndSpeedChanges) {
  {
    test::TextRig rig = make_rig(false, 0);
    rig.type("あ[W 500]い", 1);
    EXPECT_EQ(rig.e.state.wait_timer, 500);
    EXPECT_EQ(rig.laid_out(), (Lines{"0:0:あ"}));
  }
  {
    // While skipping, W does nothing and typing goes on in the same frame.
    test::TextRig rig = make_rig(false, 1);
    rig.e.state.skip_mode = 1;
    rig.type("あ[W 500]い", 1);
    EXPECT_EQ(rig.e.state.wait_timer, 0);
    EXPECT_EQ(rig.laid_out(), (Lines{"0:0:あい"}));
  }
  {
    // S 2: a batch every third frame.
    test::TextRig rig = make_rig(false, 1);
    hand_over_message(rig.e, kit::sjis("[S 2]あいう"));
    std::vector<std::size_t> typed;
    for (int frame = 0; frame < 8; ++frame) {
      type_message_frame(rig.e);
      typed.push_back(rig.e.typing.laid_out.empty() ? 0 : rig.e.typing.laid_out[0].text.size() / 2);
    }
    EXPECT_EQ(typed, (std::vector<std::size_t>{0, 0, 0, 1, 1, 1, 2, 2}));
  }
  {
    // An unclosed bracket is skipped as one character; unknown commands do nothing.
    test::TextRig rig = make_rig(false);
    rig.type("[XYZ 1]あ[い");
    EXPECT_EQ(rig.laid_out(), (Lines{"0:0:あい"}));
  }
}

// S with no positive delay types on without pauses: a negative count would
// never run down to 0 and would stop the typing for good.
TEST(InTextCommands, CharacterDelayBelowOneTypesEveryFrame) {
  for (const char* command : {"[S 0]", "[S -1]", "[S -300]"}) {
    test::TextRig rig = make_rig(false, 1);
    hand_over_message(rig.e, kit::sjis(std::string(command) + "あいう"));
    std::vector<std::size_t> typed;
    for (int frame = 0; frame < 4; ++frame) {
      type_message_frame(rig.e);
      typed.push_back(rig.e.typing.laid_out.empty() ? 0 : rig.e.typing.laid_out[0].text.size() / 2);
    }
    EXPECT_EQ(typed, (std::vector<std::size_t>{0, 1, 2, 3})) << command;
    EXPECT_FALSE(typing_busy(rig.e)) << command;
  }
}

TEST(InTextCommands, SoundWaitsHoldTheTypingUntilTheyEnd) {
  {
    // U SE with no effect playing: typing goes on at once.
    test::TextRig rig = make_rig(false, 1);
    rig.type("[U SE]あい", 1);
    EXPECT_EQ(rig.e.state.text_wait, kWaitNone);
    EXPECT_EQ(rig.laid_out(), (Lines{"0:0:あ"}));
  }
  {
    test::TextRig rig = make_rig(false, 1);
    play_looping_effect(rig);
    rig.type("あ[U SE]い", 3);
    EXPECT_EQ(rig.e.state.text_wait, kWaitEffect);
    EXPECT_EQ(rig.laid_out(), (Lines{"0:0:あ"}));
    rig.e.state.text_wait = kWaitNone;  // the frame step ends the wait when the effect stops
    type_message_frame(rig.e);
    EXPECT_EQ(rig.laid_out(), (Lines{"0:0:あい"}));
  }
  {
    test::TextRig rig = make_rig(false, 1);
    rig.type("あ[=]い", 3);
    EXPECT_EQ(rig.e.state.text_wait, kWaitLineClick);
    EXPECT_EQ(rig.laid_out(), (Lines{"0:0:あ"}));
  }
  {
    test::TextRig rig = make_rig(false, 0);
    rig.type("[U]あ[U XX]い", 1);  // nothing plays; U with another argument stops the frame
    EXPECT_EQ(rig.e.state.text_wait, kWaitNone);
    EXPECT_EQ(rig.laid_out(), (Lines{"0:0:あ"}));
  }
}

TEST(InTextCommands, SoundsRubyAndFace) {
  test::TextRig rig = make_rig(false);
  rig.e.graphic_cache.sprite_sets = {"#F1", "FACE1"};
  rig.add_picture("FACE1", 48, 60, 0xFF808080);
  rig.type("[CV V01][SE E02]あ[~かんじ]漢字[FACE F1]");
  // The game has no sound folders: the channels looked for the files.
  EXPECT_TRUE(rig.reported("CV: V01 がない"));
  EXPECT_TRUE(rig.reported("SE: E02 がない"));
  EXPECT_EQ(rig.laid_out(), (Lines{"0:0:あ漢字"}));
  EXPECT_EQ(rig.e.window.face.shown, 1);
  EXPECT_EQ(rig.e.typing.left_offset, 48);
  // Ruby above 漢 (column 2, x 24) in the band of the first line, 5 pixels a byte.
  EXPECT_TRUE(test::any_ink(rig.text_layer(), 24, 0, 60, 12));
  EXPECT_FALSE(test::any_ink(rig.text_layer(), 0, 0, 23, 10));

  test::TextRig skipping = make_rig(false);
  skipping.e.state.skip_mode = 1;
  skipping.type("[CV V01][SE E02]あ");
  EXPECT_FALSE(skipping.reported("CV:"));
  EXPECT_FALSE(skipping.reported("SE:"));
}

TEST(PageEnd, BacklogListsKeepThreeHundredPages) {
  test::TextRig rig = make_rig(false);
  rig.e.layers.background_name = "BG01";
  rig.e.layers.slot_count = 2;
  rig.e.layers.slots[0].name = "#A";
  rig.e.layers.slots[1].name = "#B";
  rig.e.sound.page_voice = "V01";
  set_speaker_name(rig.e, kit::sjis("遥"));
  rig.type("一行目");
  rig.type("二行目");
  clear_page(rig.e);
  const BacklogLists& b = rig.e.backlog_lists;
  ASSERT_EQ(b.texts.size(), 1u);
  EXPECT_EQ(b.texts[0], kit::sjis("一行目\n二行目"));
  EXPECT_EQ(b.scenes[0], "BG01,#A,#B");
  EXPECT_EQ(b.voices[0], kit::sjis("遥,V01"));
  EXPECT_TRUE(rig.e.typing.page_lines.empty());
  EXPECT_TRUE(rig.e.sound.page_voice.empty());

  for (int page = 2; page <= 300; ++page) clear_page(rig.e);
  EXPECT_EQ(b.texts.size(), 300u);
  clear_page(rig.e);  // the 301st page
  EXPECT_EQ(b.texts.size(), 251u);
  EXPECT_EQ(b.scenes.size(), 251u);
  EXPECT_EQ(b.voices.size(), 251u);

  rig.sys(53001) = 0;  // outside the story nothing is recorded
  clear_page(rig.e);
  EXPECT_EQ(b.texts.size(), 251u);
}

TEST(PageEnd, NamePlateLastsUntilTheNextMessage) {
  test::TextRig rig = make_rig(false);
  set_speaker_name(rig.e, kit::sjis("遥"));
  EXPECT_EQ(rig.e.typing.name_plate, 1);
  rig.type("あ");
  clear_page(rig.e);
  EXPECT_EQ(rig.e.typing.name_plate, 2);
  EXPECT_EQ(rig.e.typing.speaker, kit::sjis("遥"));
  rig.type("い");
  EXPECT_EQ(rig.e.typing.name_plate, 0);
  EXPECT_TRUE(rig.e.typing.speaker.empty());

  test::TextRig name_only = make_rig(false);
  name_only.e.config.name_only = true;
  set_speaker_name(name_only.e, kit::sjis("湊"));
  clear_page(name_only.e);
  EXPECT_EQ(name_only.e.typing.name_plate, 0);
  EXPECT_TRUE(name_only.e.typing.speaker.empty());

  set_speaker_name(name_only.e, "");
  EXPECT_EQ(name_only.e.typing.name_plate, 0);
}

TEST(PageEnd, ClearPageEmptiesTheLayerAndGivesTheFaceWidthBack) {
  test::TextRig rig = make_rig(false);
  rig.e.graphic_cache.sprite_sets = {"#F1", "FACE1"};
  rig.add_picture("FACE1", 48, 60, 0xFF808080);
  set_face(rig.e, "F1", -1);
  EXPECT_EQ(rig.e.typing.chars_per_line, (280 - 48) / 24 - 1);
  rig.type("あいう[S 3]");
  clear_page(rig.e);
  EXPECT_FALSE(test::any_ink(rig.text_layer(), 0, 0, 280, 130));
  EXPECT_EQ(rig.e.typing.column, 0);
  EXPECT_EQ(rig.e.typing.line, 0);
  EXPECT_EQ(rig.e.typing.char_delay, 0);
  EXPECT_EQ(rig.e.window.face.shown, 0);
  EXPECT_EQ(rig.e.typing.left_offset, 0);
  EXPECT_EQ(rig.e.typing.chars_per_line, 280 / 24 - 1);

  // A face hidden by an empty name keeps its offset only until the page ends.
  set_face(rig.e, "F1", -1);
  set_face(rig.e, "", -1);
  EXPECT_EQ(rig.e.typing.left_offset, 48);
  clear_page(rig.e);
  EXPECT_EQ(rig.e.typing.left_offset, 0);
}

TEST(AutoMode, WaitsAndOneCharacterAFrame) {
  test::TextRig rig = make_rig(false, 3);
  EngineState& s = rig.e.state;
  s.auto_mode = 2;
  auto_wait(rig.e, 31);
  EXPECT_EQ(s.auto_countdown, (31 / 15 + 5) * 3);
  s.auto_countdown = 0;
  rig.g(69) = 127;
  hand_over_message(rig.e, kit::sjis("一二三"));
  type_message_frame(rig.e);  // countdown 0: reload it with auto / 4 and type one character
  EXPECT_EQ(rig.laid_out(), (Lines{"0:0:一"}));
  EXPECT_EQ(s.auto_countdown, 0);
  rig.g(69) = 255;  // the fastest auto speed types at the normal speed
  type_message_frame(rig.e);
  EXPECT_EQ(rig.laid_out(), (Lines{"0:0:一二三"}));
  EXPECT_EQ(s.auto_countdown, (7 / 15 + 5) * 3);  // AutoWait(read position) at the end
  s.auto_mode = 0;
  auto_wait(rig.e, 100);
  EXPECT_EQ(s.auto_countdown, (7 / 15 + 5) * 3);
}

TEST(MessageColour, ReadTextInTheReadColourUnlessTheSettingSaysOtherwise) {
  test::TextRig rig = make_rig(false);
  EXPECT_EQ(message_colour(rig.e), kTextWhite);
  rig.e.state.already_read = 1;
  EXPECT_EQ(message_colour(rig.e), kTextRead);
  rig.g(54) = 1;
  EXPECT_EQ(message_colour(rig.e), kTextWhite);
}

TEST(RedrawPage, EntriesContinueWhereThePreviousEnded) {
  test::TextRig rig = make_rig(false);
  std::vector<std::string> lines = {kit::sjis("AB一二"), kit::sjis("[三]四五六七八九。")};
  redraw_page(rig.e, kTextWhite, lines);
  // Single-byte characters take a half cell and brackets are plain text:
  // 2 + 4 + 1 + 2 + 1 = 10 cells before 四; 。 ends the list and overhangs.
  EXPECT_EQ(rig.laid_out(), (Lines{"0:0:AB一二[三]四五六七八", "1:0:九。"}));
  EXPECT_TRUE(test::any_ink(rig.text_layer(), 0, 12, 12, 42));
}

TEST(Speaker, NameDrawnIntoTheNameImage) {
  test::TextRig rig = make_rig(false);
  set_speaker_name(rig.e, kit::sjis("遥"));
  const kit::Image* name = kit::find_image(rig.kit.images, rig.e.window.name_text.image);
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(test::any_ink(*name, 0, 0, 24, 24));
  EXPECT_EQ(rig.e.typing.backlog_speaker, kit::sjis("遥"));
  clear_speaker(rig.e);
  EXPECT_EQ(rig.e.typing.name_plate, 0);
  EXPECT_TRUE(rig.e.typing.speaker.empty());
}

}  // namespace
}  // namespace quor
