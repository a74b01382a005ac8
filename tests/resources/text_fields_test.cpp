/*
 * Pins down how text split at commas and colons is read by index, as text or as integers, and how
 * integers are parsed leniently.
 */
#include <gtest/gtest.h>

#include "resources/text_fields.h"

namespace quor {
namespace {

TEST(TextFields, ListFieldsKeepBlanksInsideAndReportTheEnd) {
  const std::string list = "a, b:c";
  EXPECT_EQ(list_field(list, 0), "a");
  EXPECT_EQ(list_field(list, 1), " b");
  EXPECT_EQ(list_field(list, 2), "c");
  // An index past the last field gives an empty string, just as an empty field does; "_EOL_" marks
  // the end unmistakably.
  EXPECT_EQ(list_field(list, 3), "");
  EXPECT_EQ(list_field_or_end(list, 3), "_EOL_");
  EXPECT_EQ(list_field_or_end(list, 1), " b");
  EXPECT_EQ(list_field("  \tx,,y", 1), "");   // two separators make an empty field
  EXPECT_EQ(list_field("  \tx,,y", 0), "x");  // leading blanks of the text are skipped
  EXPECT_EQ(list_field_or_end("", 0), "_EOL_");
  EXPECT_EQ(integer_field("10,$20,abc", 1), 32);
  EXPECT_EQ(integer_field("10,$20,abc", 2), 0);
  EXPECT_EQ(integer_field("10,$20,abc", 5), 0);
}

TEST(TextFields, ParseIntegerTable) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"-$ff", -255}, {"12ab", 12}, {"ab12", 0}, {"$", 0},     {"", 0},      {"  42", 42},
      {"-7", -7},     {"$1F", 31},  {"$1fz", 31}, {"-", 0},     {" \t", 0},  {"2147483647", 2147483647},
  };
  // Parsing keeps what it has at the first unfit character: "$1fz" gives 1 * 16 + 15 = 31, and
  // "ab12" gives 0.
  for (const auto& c : cases) EXPECT_EQ(parse_integer(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace quor
