// Every compile error, with the line it names, and what the compile leaves in
// the record's place.
#include <gtest/gtest.h>

#include <string>

#include "script/compile_fixtures.h"

namespace quor {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct ErrorCase {
  std::string source;
  std::vector<std::pair<int, std::string>> errors;  // line, UTF-8 message
};

std::string repeated(const std::string& line, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += line + "\n";
  return out;
}

std::string numbered(const std::string& prefix, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += prefix + std::to_string(i) + "\n";
  return out;
}

TEST(CompileErrors, EachErrorNamesItsLine) {
  const ErrorCase cases[] = {
      {":a\n:A\n", {{1, "重複定義A"}}},
      {numbered(":L", 257), {{256, "ラベル数が256超L256"}}},
      {repeated("{", 10) + repeated("}", 9),
       {{9, "ブロックネストが10段を超えた。{"}}},
      {"}\n", {{0, "ブロック { } がおかしい。}"}}},
      {"{\n\n", {{2, "ブロック { } がおかしい。@end"}}},  // reported on the last line, the implicit "@end"
      {"@IF " + std::string(270, 'V') + "\n", {{0, "コマンドが長すぎる"}}},  // 270 operands V0
      {"@foo bar\n", {{0, "Syntax: FOO BAR"}}},
      {"@BGpic\n", {{0, "Syntax: BGPIC"}}},        // "BG " needs its blank
      {"@BG\tpic\n", {{0, "Syntax: BGPIC"}}},      // tabs are deleted before the keyword test
      {"@EOC\n", {{0, "Syntax: EOC"}}},            // the end marker matches nothing
      {"@select\n{\n}\n", {}},                     // choice words in any case
      {"x\n@BG \n@GRA ,3\n@BGKEEP \n",
       {{1, "パラメータ不正"}, {2, "パラメータ不正"}, {3, "パラメータ不正"}}},
      {"!V10000\n\n!E1000=Q0\n", {{0, "変数範囲外 V10000"}, {2, "変数範囲外 E1000"}, {2, "変数範囲外 Q0"}}},
      {"@SELECT\n{\n" + numbered("<o", 21) + "}\n", {{0, "選択肢が20個を超えた"}}},
      {"@SWITCH\n<a\n", {{0, "ブロック { } がおかしい。@SWITCH"}}},  // no block follows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 40));
    auto compiled = test::compile_records(c.source);
    std::vector<std::pair<int, std::string>> actual;
    for (const auto& e : compiled.errors) actual.emplace_back(e.line, e.message);
    std::vector<std::pair<int, std::string>> expected;
    for (const auto& [line, message] : c.errors) expected.emplace_back(line, test::sjis_text(message));
    EXPECT_EQ(actual, expected);
  }
}

// Lines that compile but cannot do what they look like are warned about,
// with their line; they are not errors.
TEST(CompileWarnings, MenusWithoutOptionsAndOptionLinesNoTableHolds) {
  const ErrorCase cases[] = {
      {"x\n@SELECT\n{\n}\n", {{1, "選択肢が一つもない: @SELECT"}}},
      {"@CLICKMAP map\n{\n}\n", {{0, "選択肢が一つもない: @CLICKMAP map"}}},
      {"@SWITCH\n{\n}\n", {}},  // goes on after its block: nothing to choose from is fine
      // Indented with blanks the option scan does not see the line: an empty
      // menu, and an option line that only jumps to the block's end.
      {"@SELECT\n{\n  <a\n}\n", {{0, "選択肢が一つもない: @SELECT"}, {2, "選択肢ブロックの表にない選択肢の行: <a"}}},
      {"<stray\n", {{0, "選択肢ブロックの表にない選択肢の行: <stray"}}},
      {"@IF V1=1\n{\n<a\n}\n", {{2, "選択肢ブロックの表にない選択肢の行: <a"}}},
      // Tabs are fine, and each option line belongs to the menu of its depth.
      {"@SELECT\n{\n\t<a\n\t@SELECT\n\t{\n\t\t<b\n\t}\n}\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    CompileResult result = compile_script(test::sjis_text(c.source), {});
    EXPECT_TRUE(result.errors.empty());
    std::vector<std::pair<int, std::string>> actual;
    for (const auto& w : result.warnings) actual.emplace_back(w.line, w.message);
    std::vector<std::pair<int, std::string>> expected;
    for (const auto& [line, message] : c.errors) expected.emplace_back(line, test::sjis_text(message));
    EXPECT_EQ(actual, expected);
  }
}

TEST(CompileErrors, TheRecordLeftInPlace) {
  // A duplicate label keeps the number of the first.
  auto duplicate = test::compile_records(":a\n:A\n");
  EXPECT_EQ(duplicate.records[1], (Bytes{0x07, 0x00}));

  // Nesting too deep and a stray close: no-op records, so later offsets stay right.
  auto deep = test::compile_records(repeated("{", 10) + repeated("}", 10));
  EXPECT_EQ(deep.records[9], Bytes{0x00});
  EXPECT_EQ(deep.records[19], Bytes{0x00});

  // A command that matched no keyword keeps its line as written.
  auto unmatched = test::compile_records("@foo\tbar\n");
  EXPECT_EQ(unmatched.records[0], (Bytes{0x0e, 0x00, 0x00}));
  EXPECT_EQ(unmatched.strings[0], "@foo\tbar");

  // A picture command without a name and a record too long for its length
  // byte become no-ops instead of breaking the record chain.
  auto no_name = test::compile_records("@BG \n");
  ASSERT_EQ(no_name.records.size(), 1u);
  EXPECT_EQ(no_name.records[0], Bytes{0x00});
  auto too_long = test::compile_records("@IF " + std::string(270, 'V') + "\n@END\n");
  ASSERT_EQ(too_long.records.size(), 2u);
  EXPECT_EQ(too_long.records[0], Bytes{0x00});
  EXPECT_EQ(too_long.records[1], Bytes{0x1f});
}

TEST(CompileErrors, OutputIsStillWrittenAfterErrors) {
  CompileResult result = compile_script("@foo\n}\n", {});
  EXPECT_EQ(result.errors.size(), 2u);
  EXPECT_TRUE(result.writable);
  CompiledScript script;
  EXPECT_EQ(read_compiled_script(result.bytes, script), 0);
}

TEST(CompileErrors, ScriptsTheSixteenBitFieldsCannotAddressAreRefused) {
  auto check = [](const std::string& source, int line, const char* message) {
    CompileResult result = compile_script(source, {});
    EXPECT_FALSE(result.writable);
    ASSERT_FALSE(result.errors.empty());
    EXPECT_EQ(result.errors.back().line, line);
    EXPECT_EQ(result.errors.back().message, test::sjis_text(message));
  };
  check(repeated("", 32768), 32767, "行数が32767を超えた");
  // 8192 line waits of 4 bytes: the 8192nd ends at 32768.
  check(repeated("=", 8200), 8191, "コードが32767バイトを超えた");
  // A rule script: 500 names in code, then section entries up to the line limit.
  std::string rule = "#RULE\n";
  for (int i = 0; i < 100; ++i) {
    std::string n = std::to_string(i);
    rule += "@SPR a" + n + ",b" + n + ",c" + n + ",d" + n + ",e" + n + "\n";
  }
  rule += "#RULE_SPR\n" + numbered("entry", 32665);
  // Strings 0-500 come before the section; entry k (line 102 + k) is string
  // 501 + k, and string 32767 is one too many.
  check(rule, 102 + 32767 - 501, "文字列数が32767を超えた");

  // Exactly at the limits the script is written.
  EXPECT_TRUE(compile_script(repeated("", 32767), {}).writable);
}

}  // namespace
}  // namespace quor
