// Command lines: the keyword table with its trailing blanks and its order, and
// the record of every command, worked out by hand from the record table.
#include <gtest/gtest.h>

#include "script/compile_fixtures.h"

namespace quor {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One command line with what it must compile to: the record bytes and the complete string table.
// Most tests below are tables of these, run one by one through expect_single_record, which
// compiles each line as a script of its own. String numbers therefore start at 0 in every case.
// The later tests compile several lines together to check what depends on neighbours, such as
// string reuse and line numbers.
struct CommandCase {
  const char* line;
  Bytes record;  // from the kind byte on
  std::vector<const char*> strings;
};

// The compiler's strings are Shift-JIS while the literals here are UTF-8, so the expected ones are
// converted before comparing.
std::vector<std::string> sjis_list(const std::vector<const char*>& utf8) {
  std::vector<std::string> out;
  for (const char* s : utf8) out.push_back(test::sjis_text(s));
  return out;
}

// Requires a clean compile to exactly one record. The strings are compared as a whole, so an extra
// or reordered entry fails as well. The ASSERT leaves only this helper, and the caller's loop goes
// on with its next case.
void expect_single_record(const CommandCase& c) {
  SCOPED_TRACE(c.line);
  auto compiled = test::compile_records(c.line);
  EXPECT_TRUE(compiled.errors.empty());
  ASSERT_EQ(compiled.records.size(), 1u);
  EXPECT_EQ(compiled.records[0], c.record);
  EXPECT_EQ(compiled.strings, sjis_list(c.strings));
}

TEST(CompileCommands, PictureAndSpriteCommands) {
  // In BG and GRA the byte after the kind is the effect, 1 when the line gives none, and then
  // comes the string number, low byte first. FF FF in a name's place means no name. SPR puts a
  // count between the effect and its names and keeps at most five of them, so the sixth name "f"
  // is dropped without an error. Missing trailing numbers get a default: 0 in IN_SPR, 1 in SCROLL.
  const CommandCase cases[] = {
      {"@BG haikei", {0x10, 0x01, 0x00, 0x00}, {"HAIKEI"}},
      {"@GRA pic,0", {0x10, 0x00, 0x00, 0x00}, {"PIC"}},
      {"@BGKEEP pic,2", {0x11, 0x02, 0x00, 0x00}, {"PIC"}},
      {"@bg pic", {0x10, 0x01, 0x00, 0x00}, {"PIC"}},   // keywords in any case
      {"*BG pic", {0x10, 0x01, 0x00, 0x00}, {"PIC"}},   // either marker
      {"@BG pic,\t3", {0x10, 0x03, 0x00, 0x00}, {"PIC"}},  // tabs deleted
      {"@BG 背景ａ", {0x10, 0x01, 0x00, 0x00}, {"背景ａ"}},  // only single-byte letters change case
      {"@SPRa", {0x12, 0x01, 0x01, 0x00, 0x00}, {"A"}},  // SPR needs no blank
      {"@SPR", {0x12, 0x01, 0x00}, {}},
      {"@SPR 2000,a,a", {0x12, 0x93, 0x02, 0x00, 0x00, 0x00, 0x00}, {"A"}},  // names reuse strings
      {"@SPR a,b,c,d,e,f", {0x12, 0x01, 0x05, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0}, {"A", "B", "C", "D", "E"}},
      {"@SPR 5,a,7", {0x12, 0x07, 0x01, 0x00, 0x00}, {"A"}},  // the last number wins
      {"@SPR a, 3", {0x12, 0x01, 0x02, 0x00, 0x00, 0x01, 0x00}, {"A", " 3"}},  // " 3" is a name
      {"@CLRS", {0x13, 0x01}, {}},
      {"@CLRB 0", {0x13, 0x00}, {}},
      {"@OVR off", {0x38, 0x01, 0xff, 0xff}, {}},
      {"@OVR ", {0x38, 0x01, 0xff, 0xff}, {}},
      {"@OVR ov,4", {0x38, 0x04, 0x00, 0x00}, {"OV"}},
      {"@UPDATE", {0x4f, 0x00}, {}},
      {"@UPDATE 1000", {0x4f, 0x89}, {}},
      {"@FACE f1", {0x47, 0x01, 0x00, 0x00}, {"F1"}},
      {"@FACE f1,300", {0x47, 0x2c, 0x00, 0x00}, {"F1"}},  // low 8 bits, not an effect code
      {"@FACE f1,x", {0x47, 0x01, 0x00, 0x00}, {"F1"}},
      {"@FACE ,3", {0x47, 0x03, 0xff, 0xff}, {}},
      {"@POS_SPR 2,100,200,0", {0x55, 0x02, 0x64, 0x00, 0xc8, 0x00, 0x00, 0x00}, {}},
      {"@IN_SPR 1,2,3", {0x50, 0x01, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00}, {}},
      {"@OUT_SPR 1,-2,3,4", {0x51, 0x01, 0xfe, 0xff, 0x03, 0x00, 0x04, 0x00}, {}},
      {"@MOV_SPR0,1,2,3", {0x52, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00}, {}},
      {"@BRING 1,fast,2", {0x2b, 0x00, 0x02, 0x01, 0x02}, {}},
      {"@BRING slow", {0x2b, 0x02, 0x00}, {}},
      {"@BRING 1,,2", {0x2b, 0x01, 0x01, 0x01}, {}},  // stops at the first empty one
      {"@SHAKE 1,300,-2", {0x23, 0x01, 0x2c, 0x01, 0xfe, 0xff}, {}},
      {"@MASK", {0x2e, 0xff, 0xff}, {}},
      {"@MASK r1", {0x2e, 0x00, 0x00}, {"R1"}},
      {"@MFADE 30,rule", {0x56, 0x1e, 0x00, 0x00, 0x00}, {"RULE"}},
      {"@MAKE_MASK 7", {0x44, 0x07}, {}},
      {"@SCROLL pic,2", {0x4b, 0x00, 0x00, 0x02, 0x01}, {"PIC"}},
      {"@SCROLL pic,2,5", {0x4b, 0x00, 0x00, 0x02, 0x05}, {"PIC"}},
      {"@SPECIAL 1", {0x4a, 0x01}, {}},
  };
  for (const auto& c : cases) expect_single_record(c);
}

TEST(CompileCommands, ObjectCommands) {
  // Operands are 16-bit codes, low byte first, unlike the big-endian codes inside expressions. A
  // plain number n becomes 55100 + n: 5 gives 55105, or D741, written 41 D7. Text that is no
  // operand becomes FF FF yet still counts, as the X in "@OBJ 1,V2,X" shows with its count of 3.
  // The form of the arguments can change the kind: OBJ_SET is 3C with a word and 3D with operands,
  // OBJ_ANIM 3F with "off" and 40 with operands. WATCH puts FF or FE for on and off where the
  // entry number would stand.
  const CommandCase cases[] = {
      {"@OBJECT on", {0x3a, 0x01}, {}},
      {"@OBJECT map", {0x3a, 0x02}, {}},
      {"@OBJECT only", {0x3a, 0x03}, {}},
      {"@OBJECT clr", {0x3a, 0xff}, {}},
      {"@OBJECT x", {0x3a, 0x00}, {}},
      {"@OBJ_LOAD 5,pic", {0x3b, 0x41, 0xd7, 0x00, 0x00, 0x01}, {"PIC"}},  // constant 55105
      {"@OBJ_LOAD V2,off,3", {0x3b, 0x02, 0x00, 0xff, 0xff, 0x03}, {}},
      {"@OBJ_SET 1,on", {0x3c, 0x01, 0x01}, {}},
      {"@OBJ_SET 1,pri", {0x3c, 0x01, 0x02}, {}},
      {"@OBJ_SET 2,V1,V2", {0x3d, 0x02, 0x01, 0x00, 0x02, 0x00}, {}},
      {"@OBJ_SET 2,V1, V2", {0x3d, 0x02, 0x01, 0x00, 0xff, 0xff}, {}},  // a leading blank: none
      {"@OBJ_DEL pic", {0x3e, 0x00, 0x00}, {"PIC"}},
      {"@OBJ_ANIM 3,off", {0x3f, 0x03, 0x00}, {}},
      {"@OBJ_ANIM 3,10,G2", {0x40, 0x03, 0x46, 0xd7, 0xda, 0xd6}, {}},  // 55110, 55002
      {"@OBJ 1,V2,X", {0x49, 0x03, 0x3d, 0xd7, 0x02, 0x00, 0xff, 0xff}, {}},
      {"@OBJ 1,B2,F3,E4,D5,R6,S7",
       {0x49, 0x06, 0x3d, 0xd7, 0x12, 0x27, 0x43, 0x9c, 0x54, 0xc3, 0x3d, 0xc7, 0x26, 0xcb},
       {}},  // six operands at most
      {"@OBJ 1,2,3,,5", {0x49, 0x03, 0x3d, 0xd7, 0x3e, 0xd7, 0x3f, 0xd7}, {}},  // stops at an empty one
      {"@ANIM mv", {0x41, 0x00, 0x00}, {"MV"}},
      {"@WATCH on", {0x39, 0xff}, {}},
      {"@WATCH off", {0x39, 0xfe}, {}},
      {"@WATCH 3,L12", {0x39, 0x03, 0xfc, 0xd2}, {}},  // 54012
  };
  for (const auto& c : cases) expect_single_record(c);
}

TEST(CompileCommands, SoundFlowAndSystemCommands) {
  // Some keywords share a kind: JMP with CHAIN, END with RETURN. An empty name isn't treated alike
  // everywhere: CV stores an empty string and points to it, while WEB stores nothing and writes FF
  // FF. Negative numbers are two's complement, low byte first, so -$10 is -16, FFF0, written F0
  // FF. The LOOP record holds an expression: V1 as 00 01, F9 for "<", EB 03 for the literal 3 and
  // FF as its end.
  const CommandCase cases[] = {
      {"@CV v01", {0x14, 0x00, 0x00}, {"V01"}},
      {"@SE s", {0x15, 0x00, 0x00}, {"S"}},
      {"@SELOOP s", {0x16, 0x00, 0x00}, {"S"}},
      {"@SEOFF", {0x17}, {}},
      {"@XFADE x", {0x18, 0x00, 0x00}, {"X"}},
      {"@MUSIC -5", {0x19, 0xfb, 0xff}, {}},
      {"@JMP scr:lab", {0x1a, 0x00, 0x00}, {"SCR:LAB"}},
      {"@CHAIN x", {0x1a, 0x00, 0x00}, {"X"}},
      {"@CALL x", {0x1b, 0x00, 0x00}, {"X"}},
      {"@GO x", {0x1c, 0x00, 0x00}, {"X"}},
      {"@CV ", {0x14, 0x00, 0x00}, {""}},
      {"@ELSE", {0x1e}, {}},
      {"@END", {0x1f}, {}},
      {"@RETURN", {0x1f}, {}},
      {"@STOP", {0x20}, {}},
      {"@WIN_OPEN", {0x24}, {}},
      {"@WIN_CLOSE", {0x25}, {}},
      {"@SLEEP $1F", {0x26, 0x1f, 0x00}, {}},
      {"@SLEEP -$10", {0x26, 0xf0, 0xff}, {}},
      {"@UNTIL CV", {0x27, 0x01}, {}},
      {"@UNTIL SE", {0x27, 0x02}, {}},
      {"@UNTIL", {0x27, 0x00}, {}},
      {"@GAMEINIT", {0x28}, {}},  // before GAME in the table
      {"@GAME", {0x4e}, {}},
      {"@GAMECLR", {0x31}, {}},
      {"@LOOP V1<3", {0x29, 0x00, 0x01, 0xf9, 0xeb, 0x03, 0xff}, {}},
      {"@TITLE 第一章", {0x2c, 0x00, 0x00}, {"第一章"}},
      {"@SAVECTRL 2", {0x2d, 0x02}, {}},
      {"@MAP", {0x2f}, {}},
      {"@DBG_MODE 1", {0x30, 0x01}, {}},
      {"@EXITGAME", {0x32}, {}},
      {"@LOAD", {0x33}, {}},
      {"@WHIPPER 5", {0x34, 0x05}, {}},
      {"@SETNAME", {0x35}, {}},
      {"@CONFIG", {0x36}, {}},
      {"@VIEWER 2", {0x37, 0x02}, {}},
      {"@MAINTENANCE 2", {0x42, 0x02}, {}},
      {"@BREAK", {0x43}, {}},
      {"@TW_SET", {0x45}, {}},
      {"@WEB Example.com/Page", {0x46, 0x00, 0x00}, {"Example.com/Page"}},  // as written
      {"@WEB ", {0x46, 0xff, 0xff}, {}},
      {"@VSYNC", {0x48}, {}},
      {"@ROLLMODE 1,10,-1", {0x4c, 0x01, 0x0a, 0x00, 0xff, 0xff}, {}},
      {"@GRA_ENTRY pic", {0x4d, 0x00, 0x00}, {"PIC"}},
      {"@CLICK", {0x53}, {}},
      {"@CLS", {0x54}, {}},
  };
  for (const auto& c : cases) expect_single_record(c);
}

TEST(CompileCommands, EffectValuesAreCompressed) {
  // Up to 128 the value is stored as it is; above that the byte fits 127 + value / 100, rounded
  // down and capped at 255. So 129 gives 127 + 1 = 128, 500 gives 127 + 5 = 132, and 20000 would
  // give 327 and becomes 255. Negative values become 0.
  const std::pair<const char*, std::uint8_t> cases[] = {
      {"@BG a,0", 0}, {"@BG a,128", 128}, {"@BG a,129", 128}, {"@BG a,500", 132}, {"@BG a,20000", 255},
      {"@BG a,-3", 0},
  };
  for (const auto& [line, effect] : cases) {
    SCOPED_TRACE(line);
    auto compiled = test::compile_records(line);
    ASSERT_EQ(compiled.records.size(), 1u);
    // Byte 0 is the kind, byte 1 the effect.
    EXPECT_EQ(compiled.records[0][1], effect);
  }
}

TEST(CompileCommands, StringsAreReusedOnlyWhereTheTableSays) {
  // BG appends its name every time; SPR, messages and comments reuse.
  auto compiled = test::compile_records("@BG a\n@BG a\n@SPR a\n;c\n;c\n@CV a\n");
  // The two BG lines add strings 0 and 1, SPR finds its "A" at 0, the first comment adds string 2
  // and the second reuses it, and CV appends its own "A" as string 3.
  EXPECT_EQ(compiled.strings, (std::vector<std::string>{"A", "A", ";c", "A"}));
  // With two equal strings in the table, reuse picks the first, number 0.
  EXPECT_EQ(compiled.records[2], (Bytes{0x12, 0x01, 0x01, 0x00, 0x00}));
  EXPECT_EQ(compiled.records[4], (Bytes{0x02, 0x02, 0x00}));
}

TEST(CompileCommands, SameLineIfGivesTwoRecordsOnOneLine) {
  auto compiled = test::compile_records("\n@IF V1=1 @WEB Page\n@IF F2 !V3=V3+1\n");
  ASSERT_EQ(compiled.records.size(), 4u);
  // The blank first line makes no record but is still counted, so the numbering starts at 1. The
  // IF and its dependent command carry the same line.
  EXPECT_EQ(compiled.lines, (std::vector<int>{1, 1, 2, 2}));
  // The condition ends with FF before the second "@", so nothing of the dependent command leaks
  // into the expression.
  EXPECT_EQ(compiled.records[0], (Bytes{0x1d, 0x00, 0x01, 0xf5, 0xeb, 0x01, 0xff}));
  EXPECT_EQ(compiled.records[1], (Bytes{0x46, 0x00, 0x00}));
  EXPECT_EQ(compiled.strings[0], "Page");  // the dependent command keeps its letter case
  // F2 is operand code 40002, or 9C42, high byte first as in every expression here.
  EXPECT_EQ(compiled.records[2], (Bytes{0x1d, 0x9c, 0x42, 0xff}));
  // A dependent assignment starts at "!" instead of "@" and compiles as it would on a line of its
  // own: V3, "=", V3, "+", the literal 1, end.
  EXPECT_EQ(compiled.records[3], (Bytes{0x06, 0x00, 0x03, 0xf5, 0x00, 0x03, 0xee, 0xeb, 0x01, 0xff}));
}

TEST(CompileCommands, ASecondByteIsNeverTheSameLineMarker) {
  // The full-width blank is 81 40: its second byte is '@'.
  auto compiled = test::compile_records("@IF V1=　1\n");
  // Taking the 40 for a marker would split the line into a condition and a second command, giving
  // more than one record.
  ASSERT_EQ(compiled.records.size(), 1u);
  // The same bytes as for "V1=1" in the test above: the expression skips the full-width blank as a
  // whole and leaves no trace of it.
  EXPECT_EQ(compiled.records[0], (Bytes{0x1d, 0x00, 0x01, 0xf5, 0xeb, 0x01, 0xff}));
}

}  // namespace
}  // namespace quor
