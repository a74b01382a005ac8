/*
 * Checks that a numeric code selects both a bank and that bank's rules for storing a value. Each
 * test fills its own VariableBanks and reads it back, so no state passes between tests. Clearing
 * and the bit arrays are tested the same way, with indexes outside the range included.
 */
#include <gtest/gtest.h>

#include "state/variables.h"

namespace quor {
namespace {

TEST(VariableBanks, WidthsAndWriteRulesByBank) {
  VariableBanks vars;
  struct Case {
    int code, written, read_back;
  } cases[] = {
      {1, 70000, 70000 - 65536},  // V is signed 16-bit
      {2, -5, -5},
      {10005, 7, 0},              // B ignores assignments
      {40003, 9, 1},              // F: non-zero sets
      {51000, 70000, 70000},      // D is 32-bit
      {53999, -1, -1},
      {54001, 40000, 40000 - 65536},  // L is signed 16-bit
      {55099, 123456, 123456},        // G99
  };
  for (auto c : cases) {
    // True means that the code exists, not that the value was kept: the write to 10005 succeeds
    // and still reads back 0.
    EXPECT_TRUE(write_variable(vars, c.code, c.written));
    EXPECT_EQ(read_variable(vars, c.code), c.read_back) << c.code;
  }
  EXPECT_TRUE(write_variable(vars, 40003, 0));
  EXPECT_EQ(read_variable(vars, 40003), 0);  // F: zero clears
  EXPECT_TRUE(write_variable(vars, 50007, 1));
  EXPECT_TRUE(write_variable(vars, 50007, 0));
  EXPECT_EQ(read_variable(vars, 50007), 1);  // E: zero leaves it set
  EXPECT_FALSE(write_variable(vars, 55100, 1));
  EXPECT_FALSE(write_variable(vars, -1, 1));
  EXPECT_EQ(read_variable(vars, 60000), 0);
}

TEST(VariableBanks, GameClearKeepsSettingsAndEFlags) {
  VariableBanks vars;
  write_variable(vars, 5, 1);
  write_variable(vars, 50001, 1);
  write_variable(vars, 55060, 3);
  write_variable(vars, 53001, 1);
  clear_game_banks(vars);
  EXPECT_EQ(read_variable(vars, 5), 0);
  EXPECT_EQ(read_variable(vars, 53001), 0);
  EXPECT_EQ(read_variable(vars, 50001), 1);
  EXPECT_EQ(read_variable(vars, 55060), 3);
}

TEST(VariableBanks, BitArraysIgnoreIndexesOutsideThem) {
  VariableBanks vars;
  // The last valid index is kReadMarkCount - 1; setting one past it must change nothing and read
  // as false.
  set_bit(vars.read_marks, kReadMarkCount - 1, true);
  EXPECT_TRUE(test_bit(vars.read_marks, kReadMarkCount - 1));
  set_bit(vars.read_marks, kReadMarkCount, true);
  EXPECT_FALSE(test_bit(vars.read_marks, kReadMarkCount));
  EXPECT_FALSE(test_bit(vars.read_marks, -3));
}

}  // namespace
}  // namespace quor
