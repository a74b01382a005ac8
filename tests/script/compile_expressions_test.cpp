// Expression bytes: literals in their smallest form, big-endian operand codes
// of every bank, the operators with their two-character forms, and where an
// expression ends.
#include <gtest/gtest.h>

#include "script/compile_fixtures.h"

namespace quor {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(CompileExpressions, AssignmentBytes) {
  const std::pair<const char*, Bytes> cases[] = {
      {"!V1=255", {0x00, 0x01, 0xf5, 0xeb, 0xff, 0xff}},
      {"!V1=256", {0x00, 0x01, 0xf5, 0xec, 0x00, 0x01, 0xff}},
      {"!V1=32768", {0x00, 0x01, 0xf5, 0xed, 0x00, 0x80, 0x00, 0x00, 0xff}},
      {"!V1=$FFFFFFFF", {0x00, 0x01, 0xf5, 0xec, 0xff, 0xff, 0xff}},  // -1
      {"!V1=$80000000", {0x00, 0x01, 0xf5, 0xed, 0x00, 0x00, 0x00, 0x80, 0xff}},
      {"!v1=$ff", {0x00, 0x01, 0xf5, 0xeb, 0xff, 0xff}},  // upper-cased first
      {"!V1=-5", {0x00, 0x01, 0xf5, 0xef, 0xeb, 0x05, 0xff}},  // "-" is an operator
      // Every bank at the top of its range.
      {"!V9999=B29999", {0x27, 0x0f, 0xf5, 0x9c, 0x3f, 0xff}},
      {"!F9999=E999", {0xc3, 0x4f, 0xf5, 0xc7, 0x37, 0xff}},
      {"!D999=R999", {0xcb, 0x1f, 0xf5, 0xcf, 0x07, 0xff}},
      {"!S999=L99", {0xd2, 0xef, 0xf5, 0xd3, 0x53, 0xff}},
      {"!G99=Q1900", {0xd7, 0x3b, 0xf5, 0xde, 0xa8, 0xff}},
      {"!V1=Q1", {0x00, 0x01, 0xf5, 0xd7, 0x3d, 0xff}},
      // Operators, single and two-character.
      {"!V1=V2+3-4*5/6%7", {0x00, 0x01, 0xf5, 0x00, 0x02, 0xee, 0xeb, 0x03, 0xef, 0xeb, 0x04, 0xf0, 0xeb, 0x05,
                            0xf1, 0xeb, 0x06, 0xf4, 0xeb, 0x07, 0xff}},
      {"!<> > >= => < <= =< = [ ]", {0xf6, 0xf7, 0xf8, 0xf8, 0xf9, 0xfa, 0xfa, 0xf5, 0xfd, 0xfe, 0xff}},
      {"!& && | ||", {0xfb, 0xfb, 0xfc, 0xfc, 0xff}},
      // "(" is skipped and does not group; ")" ends the expression.
      {"!(V1=1) V2", {0x00, 0x01, 0xf5, 0xeb, 0x01, 0xff}},
      // A variable letter takes at most five digits.
      {"!V123456", {0x30, 0x39, 0xeb, 0x06, 0xff}},  // V12345 is out of range: the bare number
      // Double-byte characters are skipped whole: ポ is 83 7C, and 7C is '|'.
      {"!V1=ポ2", {0x00, 0x01, 0xf5, 0xeb, 0x02, 0xff}},
  };
  for (const auto& [line, expression] : cases) {
    SCOPED_TRACE(line);
    auto compiled = test::compile_records(line);
    ASSERT_EQ(compiled.records.size(), 1u);
    Bytes expected{0x06};
    expected.insert(expected.end(), expression.begin(), expression.end());
    EXPECT_EQ(compiled.records[0], expected);
  }
}

TEST(CompileExpressions, OutOfRangeVariablesAreReportedAndKeepTheirNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"!V10000", "変数範囲外 V10000"}, {"!B30000", "変数範囲外 B30000"}, {"!F10000", "変数範囲外 F10000"},
      {"!E1000", "変数範囲外 E1000"},   {"!D1000", "変数範囲外 D1000"},   {"!R1000", "変数範囲外 R1000"},
      {"!S1000", "変数範囲外 S1000"},   {"!L100", "変数範囲外 L100"},     {"!G100", "変数範囲外 G100"},
      {"!Q0", "変数範囲外 Q0"},         {"!Q1901", "変数範囲外 Q1901"},
  };
  for (const auto& [line, message] : cases) {
    SCOPED_TRACE(line);
    auto compiled = test::compile_records(line);
    ASSERT_EQ(compiled.errors.size(), 1u);
    EXPECT_EQ(compiled.errors[0].message, test::sjis_text(message));
    EXPECT_EQ(compiled.errors[0].line, 0);
  }
  // The bare number stands in for the code, unless it would read as a token.
  EXPECT_EQ(test::compile_records("!L150").records[0], (Bytes{0x06, 0x00, 0x96, 0xff}));
  EXPECT_EQ(test::compile_records("!B99999").records[0], (Bytes{0x06, 0x00, 0x00, 0xff}));
}

}  // namespace
}  // namespace quor
