// The record formats against the compiler that writes them and the command
// records that read them: every regular kind compiled from a sample line has
// exactly the arguments its format lists, with the values the line gives;
// handlers read arguments by index and a wrong read is caught where the
// checks are compiled in.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "kit/checks.h"
#include "script/compile_fixtures.h"
#include "script/interp_rig.h"
#include "script/record_format.h"

namespace quor {
namespace {

using K = RecordKind;
using Bytes = std::vector<std::uint8_t>;

struct FormatCase {
  const char* source;  // UTF-8
  RecordKind kind;     // of the record to look at (the first of that kind)
  // One per argument: a number as its decimal value, a text as its string
  // ("-" for none).
  std::vector<std::string> values;
  bool compile_error = false;
};

// Regular kinds and a line that writes each. Kind 3 (empty line) is missing:
// the compiler never writes it.
const std::vector<FormatCase> kCases = {
    {"@BG ,", K::no_op, {}, true},
    {"Hello", K::message, {"Hello"}},
    {";note", K::comment, {";note"}},
    {"\\", K::page_wait, {}},
    {"=", K::line_wait, {}},
    {":start", K::label, {"0"}},
    {"{\n}", K::block_open, {"0", "14"}},  // each record is 7 bytes: the close ends at 14
    {"{\n}", K::block_close, {"0", "7"}},
    {">$1", K::speaker_name, {"1"}},
    {">Taro", K::speaker_text, {"Taro"}},
    {"@NOSUCH", K::unmatched, {"@NOSUCH"}, true},
    {"@BG pic,2", K::bg, {"2", "PIC"}},
    {"@BGKEEP pic", K::bg_keep, {"1", "PIC"}},
    {"@CLRS 0", K::clear_sprites, {"0"}},
    {"@CV v01", K::cv, {"V01"}},
    {"@SE s", K::se, {"S"}},
    {"@SELOOP s", K::se_loop, {"S"}},
    {"@SEOFF", K::se_off, {}},
    {"@XFADE x", K::xfade, {"X"}},
    {"@MUSIC -5", K::music, {"-5"}},
    {"@JMP scr:lab", K::jmp, {"SCR:LAB"}},
    {"@CALL x", K::call, {"X"}},
    {"@GO x", K::go, {"X"}},
    {"@ELSE", K::else_, {}},
    {"@END", K::end, {}},
    {"@STOP", K::stop, {}},
    {"@SHAKE 1,300,-2", K::shake, {"1", "300", "-2"}},
    {"@WIN_OPEN", K::win_open, {}},
    {"@WIN_CLOSE", K::win_close, {}},
    {"@SLEEP 500", K::sleep, {"500"}},
    {"@UNTIL SE", K::until, {"2"}},
    {"@GAMEINIT", K::gameinit, {}},
    {"@TITLE t", K::title, {"T"}},
    {"@SAVECTRL 2", K::savectrl, {"2"}},
    {"@MASK r1", K::mask, {"R1"}},
    {"@MAP", K::map, {}},
    {"@DBG_MODE 1", K::dbg_mode, {"1"}},
    {"@GAMECLR", K::gameclr, {}},
    {"@EXITGAME", K::exitgame, {}},
    {"@LOAD", K::load, {}},
    {"@WHIPPER 5", K::whipper, {"5"}},
    {"@SETNAME", K::setname, {}},
    {"@CONFIG", K::config, {}},
    {"@VIEWER 2", K::viewer, {"2"}},
    {"@OVR off", K::ovr, {"1", "-"}},
    {"@OBJECT clr", K::object, {"255"}},
    {"@OBJ_LOAD 5,pic,3", K::obj_load, {"55105", "PIC", "3"}},
    {"@OBJ_SET 1,pri", K::obj_set_pass, {"1", "2"}},
    {"@OBJ_SET 2,V1,V2", K::obj_set_position, {"2", "1", "2"}},
    {"@OBJ_DEL pic", K::obj_del, {"PIC"}},
    {"@OBJ_ANIM 3,off", K::obj_anim_pass, {"3", "0"}},
    {"@OBJ_ANIM 3,10,G2", K::obj_anim_position, {"3", "55110", "55002"}},
    {"@ANIM mv", K::anim, {"MV"}},
    {"@MAINTENANCE 2", K::maintenance, {"2"}},
    {"@BREAK", K::break_, {}},
    {"@MAKE_MASK 7", K::make_mask, {"7"}},
    {"@TW_SET", K::tw_set, {}},
    {"@WEB Example.com/Page", K::web, {"Example.com/Page"}},
    {"@FACE f1,3", K::face, {"3", "F1"}},
    {"@VSYNC", K::vsync, {}},
    {"@SPECIAL 1", K::special, {"1"}},
    {"@SCROLL pic,2,5", K::scroll, {"PIC", "2", "5"}},
    {"@ROLLMODE 1,10,-1", K::rollmode, {"1", "10", "-1"}},
    {"@GRA_ENTRY pic", K::gra_entry, {"PIC"}},
    {"@GAME", K::game, {}},
    {"@UPDATE 1000", K::update, {"137"}},
    {"@IN_SPR 1,2,3,4", K::in_spr, {"1", "2", "3", "4"}},
    {"@OUT_SPR 1,-2,3,4", K::out_spr, {"1", "-2", "3", "4"}},
    {"@MOV_SPR 0,1,2,3", K::mov_spr, {"0", "1", "2", "3"}},
    {"@CLICK", K::click, {}},
    {"@CLS", K::cls, {}},
    {"@POS_SPR 2,100,200,9", K::pos_spr, {"2", "100", "200", "9"}},
    {"@MFADE 30,rule", K::mfade, {"30", "RULE"}},
};

std::string shown_value(const ArgumentFormat& argument, int value, const std::vector<std::string>& strings) {
  if (argument.type != ArgumentType::text) return std::to_string(value);
  if (value == -1) return "-";
  if (value < 0 || static_cast<std::size_t>(value) >= strings.size()) return "<index " + std::to_string(value) + ">";
  return kit::sjis_to_utf8(strings[static_cast<std::size_t>(value)]);
}

TEST(RecordFormat, EveryRegularKindIsWrittenAsItsFormatSays) {
  std::set<RecordKind> covered;
  for (const FormatCase& c : kCases) {
    SCOPED_TRACE(c.source);
    covered.insert(c.kind);
    const RecordFormat& format = record_format(c.kind);
    ASSERT_TRUE(format.regular());
    auto compiled = test::compile_records(c.source);
    EXPECT_EQ(compiled.errors.empty(), !c.compile_error);
    auto record = std::find_if(compiled.records.begin(), compiled.records.end(),
                               [&](const Bytes& bytes) { return bytes[0] == static_cast<std::uint8_t>(c.kind); });
    ASSERT_NE(record, compiled.records.end());
    ASSERT_EQ(record->size(), 1u + format.size);  // nothing before, between or after the arguments

    ArgumentReader reader{std::span<const std::uint8_t>(*record).subspan(1)};
    ArgumentValues values = read_arguments(format, reader);
    EXPECT_FALSE(reader.overrun);
    EXPECT_TRUE(reader.at_end());
    std::vector<std::string> shown;
    for (std::size_t n = 0; n < format.count; ++n)
      shown.push_back(shown_value(format.arguments[n], values[n], compiled.strings));
    EXPECT_EQ(shown, c.values);
  }
  for (int kind = 0; kind < 256; ++kind) {
    if (!record_format(static_cast<std::uint8_t>(kind)).regular() || kind == static_cast<int>(K::empty_line)) continue;
    EXPECT_TRUE(covered.count(static_cast<RecordKind>(kind))) << "no sample line for regular kind " << kind;
  }
}

TEST(RecordFormat, HandlersReadArgumentsByIndexAndShortRecordsReadAsNothing) {
  test::ScriptRig rig;
  rig.story().strings = {"PIC"};
  const Bytes whole = {0x41, 0xd7, 0x00, 0x00, 0x03};  // OBJ_LOAD 5,pic,3
  CommandRecord r;
  r.kind = static_cast<std::uint8_t>(K::obj_load);
  r.slot = &rig.story();
  r.arguments = whole;
  EXPECT_EQ(r.operand(rig.e, 0), 5);
  EXPECT_EQ(r.text(rig.e, 1), "PIC");
  EXPECT_EQ(r.number(2), 3);  // byte 4, after an operand and a text
  EXPECT_FALSE(r.overrun);

  // Cut inside the text: what is missing reads as nothing and is noted for
  // the one report after the handler.
  const Bytes cut = {0x41, 0xd7, 0x00};
  r.arguments = cut;
  EXPECT_EQ(r.operand(rig.e, 0), 5);
  EXPECT_FALSE(r.overrun);
  EXPECT_EQ(r.text(rig.e, 1), "");
  EXPECT_TRUE(r.overrun);
  EXPECT_EQ(r.number(2), 0);
  EXPECT_TRUE(rig.take_reports().empty());  // the interpreter reports, once, after the handler
}

TEST(RecordFormatDeathTest, AHandlerReadingWhatTheFormatDoesNotDeclareAborts) {
  if (!kit::kChecks) GTEST_SKIP() << "built without QUOR_CHECKS";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test::ScriptRig rig;
  const Bytes bg = {0x01, 0x00, 0x00};
  const Bytes spr = {0x01, 0x00};
  CommandRecord picture;
  picture.kind = static_cast<std::uint8_t>(K::bg);
  picture.arguments = bg;
  CommandRecord sprites;
  sprites.kind = static_cast<std::uint8_t>(K::spr);
  sprites.arguments = spr;

  EXPECT_DEATH(picture.number(1), R"(bg \(16\) argument 1 \(picture: text\) as a number)");
  EXPECT_DEATH(picture.operand(rig.e, 0), R"(bg \(16\) argument 0 \(effect: u8\) as an operand)");
  EXPECT_DEATH(picture.text(rig.e, 2), R"(bg \(16\) argument 2 as a text, which the record format does not declare)");
  EXPECT_DEATH(sprites.number(0), R"(spr \(18\) argument 0 as a number, which)");  // irregular: byte positions only
  EXPECT_DEATH(picture.byte_at(0), R"(kind 16 \(bg\) by byte position)");
  // The reads the format allows do not abort.
  EXPECT_EQ(picture.number(0), 1);
  EXPECT_EQ(sprites.byte_at(0), 1);
}

}  // namespace
}  // namespace quor
