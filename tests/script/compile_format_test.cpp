// The compiled-script reader: whole scripts are read back, every malformed
// one is refused, and records and arguments never read past their end.
#include <gtest/gtest.h>

#include "script/compile_fixtures.h"
#include "script/compiled.h"

namespace quor {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The code holds two records and a closing zero byte. A record is a 16-bit line, a length that
// counts the kind byte and the arguments, then those bytes. The first has length 2 and ends at 0 +
// 3 + 2 = 5, which is where the label points; the second has length 3 and ends at 11.
Bytes small_script() {
  CompiledScript script;
  script.code = {0x00, 0x00, 0x02, 0x07, 0x00, 0x01, 0x00, 0x03, 0x01, 0x00, 0x00, 0x00};
  script.label_offsets = {5};
  script.strings = {"first", ""};
  script.label_names = {"Top"};
  script.source_line_count = 2;
  return write_compiled_script(script);
}

TEST(CompiledFormat, WriteThenRead) {
  // The header is 16 little-endian bytes: body size (12 + 2 + 6 + 1 + 4 = 25), code size, string
  // count at byte 8, label count at byte 10, line count from byte 12.
  Bytes bytes = small_script();
  // body: 12 code + 2 label + "first\0" + "\0" + "Top\0"
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 16),
            (Bytes{25, 0, 0, 0, 12, 0, 0, 0, 2, 0, 1, 0, 2, 0, 0, 0}));
  CompiledScript script;
  ASSERT_EQ(read_compiled_script(bytes, script), 0);
  EXPECT_EQ(script.strings, (std::vector<std::string>{"first", ""}));
  EXPECT_EQ(script.label_offsets, (std::vector<std::uint16_t>{5}));
  EXPECT_EQ(script.source_line_count, 2);
  EXPECT_EQ(string_at(script, 0), "first");
  // -1 and 2 lie just outside the two-entry table and must read as empty text.
  EXPECT_EQ(string_at(script, -1), "");
  EXPECT_EQ(string_at(script, 2), "");
  // Label names match without regard to case; the result is an index into the labels, with -1 for
  // no match.
  EXPECT_EQ(find_label(script, "TOP"), 0);
  EXPECT_EQ(find_label(script, "top"), 0);
  EXPECT_EQ(find_label(script, "other"), -1);
  // Bytes after the body (archive padding) are ignored.
  bytes.push_back(0xAA);
  EXPECT_EQ(read_compiled_script(bytes, script), 0);
}

TEST(CompiledFormat, MalformedScriptsAreRefused) {
  const Bytes good = small_script();
  // Patches one byte of a copy, so each case differs from a readable script in a single place.
  auto with = [&](std::size_t at, std::uint8_t value) {
    Bytes b = good;
    b[at] = value;
    return b;
  };
  // The body is one byte larger than the code and fully present, so the size checks pass and the
  // refusal must come from the limit on code size.
  Bytes too_much_code(16 + 50001 + 1, 0);
  too_much_code[0] = 0x52, too_much_code[1] = 0xC3;  // body 50002
  too_much_code[4] = 0x51, too_much_code[5] = 0xC3;  // code 50001
  // Offsets follow the layout of small_script: 16 + 12 is the label offset, and 16 + 12 + 2 + 5 is
  // the NUL after "first". A label offset of 12 equals the code size, the first value outside it.
  // Nine strings are too many because the body has just three NUL-ended texts, label name
  // included.
  const std::pair<const char*, Bytes> cases[] = {
      {"shorter than a header", Bytes(good.begin(), good.begin() + 15)},
      {"body past the end", Bytes(good.begin(), good.end() - 1)},
      {"code larger than the body", with(4, 40)},
      {"a string without its NUL", with(16 + 12 + 2 + 5, 'x')},
      {"more strings than the body holds", with(8, 9)},
      {"label offset outside the code", with(16 + 12, 12)},
      {"more labels than a slot holds", with(11, 1)},  // 257 labels
      {"code larger than a slot", too_much_code},
  };
  for (const auto& [why, bytes] : cases) {
    CompiledScript script;
    EXPECT_EQ(read_compiled_script(bytes, script), -1) << why;
  }
}

TEST(CompiledFormat, RecordsStayInsideTheCode) {
  // The second record starts at 6 and claims 9 bytes after its length, which would end at 18 in an
  // 11-byte code. From 9 there are two bytes left, fewer than line and length need.
  const Bytes code = {0x05, 0x00, 0x03, 0x01, 0x02, 0x00, 0x06, 0x00, 0x09, 0x29, 0x00};
  auto first = record_at(code, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->line, 5);
  EXPECT_EQ(first->kind, RecordKind::message);
  EXPECT_EQ(first->arguments.size(), 2u);
  EXPECT_EQ(first->next_offset(), 6);
  EXPECT_FALSE(record_at(code, 6));   // its length runs past the end
  EXPECT_FALSE(record_at(code, 9));   // no room for a header
  EXPECT_FALSE(record_at(code, -1));
  // A length of zero leaves no room for the kind byte, so it is refused even though a byte
  // follows.
  const Bytes zero_length = {0x00, 0x00, 0x00, 0x04};
  EXPECT_FALSE(record_at(zero_length, 0));
  const Bytes negative_line = {0xff, 0xff, 0x01, 0x04};
  EXPECT_EQ(record_at(negative_line, 0)->line, -1);
}

TEST(CompiledFormat, ArgumentsReadAsZeroPastTheirEnd) {
  // Reading past the end yields zeros and sets `overrun` instead of failing, so the flag is what
  // tells a real zero from a missing byte.
  const Bytes args = {0x34, 0x12, 0xff};
  ArgumentReader reader{args};
  EXPECT_EQ(reader.u16(), 0x1234);
  EXPECT_EQ(reader.i16(), 0x00ff);  // one byte left: the second reads 0
  EXPECT_TRUE(reader.overrun);

  // A count byte comes first, then that many 16-bit offsets and one end offset. Two options need 1
  // + 2 * 2 + 2 = 7 bytes; the short table claims three, which needs 9, and has 7.
  const Bytes table = {0x02, 0x10, 0x00, 0x20, 0x00, 0x30, 0x00};
  ArgumentReader table_reader{table};
  auto options = read_option_table(table_reader);
  ASSERT_TRUE(options);
  EXPECT_EQ(options->option_offsets, (std::vector<int>{0x10, 0x20}));
  EXPECT_EQ(options->end_offset, 0x30);
  const Bytes short_table = {0x03, 0x10, 0x00, 0x20, 0x00, 0x30, 0x00};
  ArgumentReader short_reader{short_table};
  EXPECT_FALSE(read_option_table(short_reader));
}

TEST(CompiledFormat, ExpressionTokens) {
  // Operands are big-endian, but the literals after eb, ec and ed are little-endian with 1, 2 and
  // 4 bytes: fe ff is -2 and 00 00 01 00 is 65536. ff ends the expression and counts as the
  // seventh token.
  const Bytes bytes = {0x00, 0x01, 0xf5, 0xeb, 0x07, 0xee, 0xec, 0xfe, 0xff, 0xed, 0x00, 0x00, 0x01, 0x00, 0xff};
  ArgumentReader reader{bytes};
  auto tokens = read_expression(reader);
  ASSERT_TRUE(tokens);
  ASSERT_EQ(tokens->size(), 7u);
  EXPECT_EQ((*tokens)[0].type, ExpressionToken::Type::operand);
  EXPECT_EQ((*tokens)[0].code, 1);  // big-endian
  EXPECT_EQ((*tokens)[1].op, expr::equal);
  EXPECT_EQ((*tokens)[2].value, 7);
  EXPECT_EQ((*tokens)[4].value, -2);
  EXPECT_EQ((*tokens)[5].value, 65536);
  EXPECT_EQ((*tokens)[6].type, ExpressionToken::Type::end);
  EXPECT_TRUE(reader.at_end());

  const Bytes unterminated = {0x00, 0x01, 0xf5};
  ArgumentReader r1{unterminated};
  EXPECT_FALSE(read_expression(r1));
  // ed needs four literal bytes and two are left.
  const Bytes cut_literal = {0xed, 0x01, 0x02};
  ArgumentReader r2{cut_literal};
  EXPECT_FALSE(read_expression(r2));
}

TEST(CompiledFormat, OperandsAndEffects) {
  // The rows sit on the edges of the code ranges. From 55100 on, the meaning depends on the second
  // column: outside an expression 55100 to 65099 are constants 0 to 9999, inside one 55101 to
  // 57000 are random operands 1 to 1900. Both indexes are the code minus 55100.
  const std::tuple<std::uint16_t, bool, Bank, int> operands[] = {
      {9999, false, Bank::V, 9999},       {10000, false, Bank::B, 0},        {54999, true, Bank::L, 999},
      {55099, false, Bank::G, 99},        {55100, false, Bank::constant, 0}, {65099, false, Bank::constant, 9999},
      {65100, false, Bank::none, 0},      {65535, false, Bank::none, 0},     {55100, true, Bank::none, 0},
      {55101, true, Bank::random, 1},     {57000, true, Bank::random, 1900}, {57001, true, Bank::none, 0},
  };
  for (const auto& [code, in_expression, bank, index] : operands) {
    Operand operand = decode_operand(code, in_expression);
    EXPECT_EQ(operand.bank, bank) << code;
    EXPECT_EQ(operand.index, index) << code;
  }
  // The three values fit (n - 127) * 100 ms: 132 gives 5 * 100 = 500 and 255 gives 128 * 100 =
  // 12800.
  EXPECT_EQ(effect_duration_ms(127), 0);
  EXPECT_EQ(effect_duration_ms(132), 500);
  EXPECT_EQ(effect_duration_ms(255), 12800);
}

}  // namespace
}  // namespace quor
