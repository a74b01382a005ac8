// Source text before compiling: lines, defines, preparation and line kinds,
// and UTF-8 sources.
#include <gtest/gtest.h>

#include "script/compile_fixtures.h"
#include "script/source.h"

namespace quor {
namespace {

using Lines = std::vector<std::string>;

TEST(CompileSource, LinesSplitOnLfAndCrLf) {
  EXPECT_EQ(split_source_lines(""), Lines{});
  EXPECT_EQ(split_source_lines("a\nb"), (Lines{"a", "b"}));
  EXPECT_EQ(split_source_lines("a\r\nb\r\n"), (Lines{"a", "b"}));
  EXPECT_EQ(split_source_lines("a\n\n"), (Lines{"a", ""}));
  EXPECT_EQ(split_source_lines("a\rb\n"), (Lines{"a\rb"}));  // a lone CR is no line end
  EXPECT_EQ(split_source_lines(std::string("a\0b\n", 4)), (Lines{"ab"}));
}

TEST(CompileSource, PreparationStepsInOrder) {
  const std::pair<std::string, std::string> cases[] = {
      {"  \t\tx", "x"},
      {"\t x", " x"},             // blanks first, then tabs: a blank after a tab stays
      {"  // note", ""},          // a "//" line after trimming is empty
      {"a;;b//c", "a"},
      {";;x", ";;x"},             // comments are cut from the second character on
      {";;;x", ";"},
      {"/x//y", "/x"},
      {test::sjis_text("●選択"), test::sjis_text("<選択")},
      {test::sjis_text("●;;x"), "<"},   // the cut comes before the "●" rule
      {test::sjis_text("a●"), test::sjis_text("a●")},
  };
  for (const auto& [line, prepared] : cases) EXPECT_EQ(prepare_line(line), prepared) << line;
}

TEST(CompileSource, LineKindIsTheFirstByte) {
  const std::pair<const char*, LineKind> cases[] = {
      {"", LineKind::empty},        {";c", LineKind::comment},    {"/c", LineKind::comment},
      {"#D v", LineKind::define},   {":L", LineKind::label},      {"@BG", LineKind::command},
      {"*BG", LineKind::command},   {"!V1=1", LineKind::assignment}, {"<o", LineKind::option},
      {">s", LineKind::speaker},    {"=x", LineKind::line_wait},  {"\\x", LineKind::page_wait},
      {"{x", LineKind::block_open}, {"}x", LineKind::block_close}, {"text", LineKind::message},
      {" text", LineKind::message},
  };
  for (const auto& [line, kind] : cases) EXPECT_EQ(line_kind(line), kind) << line;
}

TEST(CompileSource, ContinuationMarks) {
  EXPECT_EQ(continuation_mark_length("abc\\"), 1u);
  EXPECT_EQ(continuation_mark_length(test::sjis_text("abc￥")), 2u);
  EXPECT_EQ(continuation_mark_length(test::sjis_text("表")), 0u);   // 95 5C
  EXPECT_EQ(continuation_mark_length(test::sjis_text("ソ\\")), 1u);  // 83 5C 5C
  EXPECT_EQ(continuation_mark_length(""), 0u);
  EXPECT_EQ(continuation_mark_length("\\"), 1u);
}

TEST(CompileSource, Defines) {
  auto define = parse_define("#NAME\tvalue with blanks");
  ASSERT_TRUE(define);
  EXPECT_EQ(define->name, "#NAME");
  EXPECT_EQ(define->value, "value with blanks");
  define = parse_define("#NAME a\tb");  // the first blank counts as the separator
  ASSERT_TRUE(define);
  EXPECT_EQ(define->value, "a\tb");
  EXPECT_FALSE(parse_define("#NAME"));
  EXPECT_FALSE(parse_define("NAME value"));

  auto globals = read_global_defines("#IGNORED 1\n#A x\nB y\n#C\n#D #A\n");
  ASSERT_EQ(globals.size(), 2u);
  EXPECT_EQ(globals[0].name, "#A");
  EXPECT_EQ(globals[1].value, "#A");

  std::string line = "#D #A #A";
  substitute_defines(line, globals);  // #A first (its first occurrence), then #D
  EXPECT_EQ(line, "#A x #A");
  std::string two = "#AB #A";
  substitute_defines(two, {{"#AB", "1"}, {"#A", "2"}});
  EXPECT_EQ(two, "1 2");
}

TEST(CompileSource, Utf8SourcesNameEveryLineThatCannotBeShiftJis) {
  std::vector<EncodingError> errors;
  auto converted = source_from_utf8("\xEF\xBB\xBFok\n\xF0\x9F\x98\x80 smile\nfine\n\xC3\xA9t\xC3\xA9\n\xFF\n", errors);
  EXPECT_FALSE(converted);
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].line, 1);
  EXPECT_EQ(errors[0].code_point, 0x1F600u);
  EXPECT_EQ(errors[0].character, "\xF0\x9F\x98\x80");
  EXPECT_EQ(errors[1].line, 3);
  EXPECT_EQ(errors[1].code_point, 0xE9u);
  EXPECT_EQ(errors[2].line, 4);
  EXPECT_EQ(errors[2].code_point, 0u);  // not UTF-8 at all

  errors.clear();
  EXPECT_EQ(source_from_utf8("\xEF\xBB\xBF" "あ\n", errors), test::sjis_text("あ\n"));
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace quor
