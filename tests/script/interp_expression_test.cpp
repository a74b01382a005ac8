// Expressions, operands and the variable banks' write rules, as scripts see them.
#include <gtest/gtest.h>

#include "script/compiled.h"
#include "script/expression.h"
#include "script/interp_rig.h"

namespace quor {
namespace {

using test::has_report;
using test::ScriptRig;

// One script and the variable to read once it has run. `code` is a variable number shared by the
// banks: 1 is V1, 10001 is B1, 51001 is D1 and 54001 is L1.
struct ValueCase {
  const char* name;
  const char* source;
  int code;
  int expected;
};

// 2+3*4 is read as (2+3)*4 = 20, and 70000 in 16 bits is 70000 - 65536 = 4464. For V1-2=V2 with 5
// and -3, the sides are 3 and 0 - (-3) = 3, so the IF holds. In V1=1 || V2=1 && V3=1 with only V1
// set, || decides true, then the false V2=1 before && decides false, and that last decision
// stands.
TEST(Expressions, AssignmentsAndWriteRules) {
  const ValueCase cases[] = {
      {"minus 5 is a pending minus applied to 0", "!V1=-5\n", 1, -5},
      {"no precedence: left to right", "!V1=2+3*4\n", 1, 20},
      {"division truncates toward zero", "!V1=-7/2\n", 1, -3},
      {"remainder keeps the dividend's sign", "!V1=-7%2\n", 1, -1},
      {"a V variable keeps the low 16 bits", "!V1=70000\n", 1, 4464},
      {"an L variable keeps the low 16 bits", "!L1=70000\n", 54001, 4464},
      {"a D variable keeps 32 bits", "!D1=70000\n", 51001, 70000},
      {"arithmetic wraps at 32 bits", "!D1=2147483647+1\n", 51001, -2147483647 - 1},
      {"assigning to B changes nothing", "!B1=5\n", 10001, 0},
      {"assigning 0 to a set E flag leaves it set", "!E1=1\n!E1=0\n", 50001, 1},
      {"any non-zero value sets an E flag", "!E2=-3\n", 50002, 1},
      {"assigning 0 clears an F flag", "!F1=7\n!F1=0\n", 40001, 0},
      {"a G setting is written", "!G3=12\n", 55003, 12},
      {"a system variable is written", "!S20=V0+9\n", 53020, 9},
      {"V1 - 2 = V2 compares V1 - 2 with 0 - V2",
       "!V1=5\n!V2=-3\n@IF V1-2=V2 !V9=1\n", 9, 1},
      {"the last decision of || and && wins, not precedence",
       "!V1=1\n@IF V1=1 || V2=1 && V3=1 !V9=1\n", 9, 0},
      {"without a decision the last comparison decides",
       "!V2=1\n!V3=1\n@IF V1=1 || V2=1 && V3=1 !V9=1\n", 9, 1},
      {"&& takes its decision from the comparison before it",
       "!V1=1\n@IF V1=2 && V1=1 !V9=1\n", 9, 0},
      {"comparison operators", "@IF 3>=3 && 2<3 && 2<=2 && 4>3 && 1<>2 !V9=1\n", 9, 1},
  };
  for (const auto& c : cases) {
    ScriptRig rig;
    rig.run_script(c.source);
    EXPECT_EQ(rig.var(c.code), c.expected) << c.name;
    // A failed expression can also give 0, which some cases expect, so the value alone would not
    // show that it was read without an error.
    auto reports = rig.take_reports();
    EXPECT_FALSE(has_report(reports, "式がおかしい")) << c.name;
    EXPECT_FALSE(has_report(reports, "変数範囲外エラー")) << c.name;
  }
}

// The division cases set V1 to 5 first, so a final 0 shows that the assignment still stored a
// result. V2 is left unset as the zero divisor. The report counts source lines from 0, hence
// MAIN.S(1) for the second line.
TEST(Expressions, ErrorsAndTheirValues) {
  struct ErrorCase {
    const char* name;
    const char* source;
    int expected_v1;
    const char* report;
  } cases[] = {
      {"division by zero gives 0", "!V1=5\n!V1=7/V2\n", 0, "MAIN.S(1): 0除算エラー"},
      {"remainder by zero gives 0", "!V1=5\n!V1=7%V2\n", 0, "0除算エラー"},
      {"a condition without a comparison is false", "@IF V2 !V1=1\n", 0, "MAIN.S(0): 式がおかしい"},
  };
  for (const auto& c : cases) {
    ScriptRig rig;
    rig.run_script(c.source);
    EXPECT_EQ(rig.var(1), c.expected_v1) << c.name;
    EXPECT_TRUE(has_report(rig.take_reports(), c.report)) << c.name;
  }
}

// Assignments of V variables, byte literals, + and - take the interpreter's
// straight path; each must end as the general reading of the same bytes does.
TEST(Expressions, StraightAssignmentsMatchTheGeneralReading) {
  const char* sources[] = {
      "!V1=7",         "!V1=V2",           "!V1=V2+200",      "!V1=V2-3",        "!V1=-5",
      "!V1=-V2-3",     "!V1=V2-V3+1",      "!V1=V2+V2+V2",    "!V1=V3-V2-1",     "!V1=255+255-V3",
      "!V1=V2+V3-V1",  "!V9999=V2+1",      "!V1=V2*2",        "!V1=V3/2",        "!V1=B2+1",
      "!V1=V2+70000",  "!V1=V2-V3-V3-V3",  "!D1=V2+1",        "!V1=Q2",
  };
  // Start values of V1, V2 and V3. The second row pushes sums past 16 bits: V2+200 is 32967 and is
  // kept as -32569, V2-V3+1 is 65536 and is kept as 0.
  const std::int16_t starts[][3] = {{0, 0, 0}, {5, 32767, -32768}, {-1, -300, 9}};
  for (const char* source : sources) {
    CompileResult compiled = compile_script(kit::sjis(source), {});
    CompiledScript script;
    ASSERT_EQ(read_compiled_script(compiled.bytes, script), 0) << source;
    auto record = record_at(script.code, 0);
    ASSERT_TRUE(record && record->kind == RecordKind::assignment) << source;
    for (const auto& start : starts) {
      ScriptRig straight, general;
      for (ScriptRig* rig : {&straight, &general}) {
        // Both rigs need the same seed, or !V1=Q2 would draw different numbers and the comparison
        // would fail for no reason.
        rig->e.vars.random_state = 99;
        for (int k = 0; k < 3; ++k) rig->e.vars.v[static_cast<std::size_t>(k + 1)] = start[k];
        rig->e.vars.v[9999] = 11;
      }
      straight.scripts["ONE"] = compiled.bytes;
      ASSERT_EQ(change_script(straight.e, "ONE", false), 0);
      // One rig runs the record through the interpreter, the other gives the same argument bytes
      // directly to the evaluator. Only the first has a script loaded, so its resume offset is
      // checked against the record.
      interpreter_step(straight.e);
      evaluate_assignment(general.e, record->arguments);
      EXPECT_EQ(straight.e.vars.v, general.e.vars.v) << source << " from " << start[0] << "," << start[1];
      EXPECT_EQ(straight.e.vars.d, general.e.vars.d) << source;
      EXPECT_EQ(straight.e.vars.random_state, general.e.vars.random_state) << source;
      EXPECT_EQ(straight.story().resume_offset, record->next_offset()) << source;
    }
  }
}

TEST(Expressions, RandomOperandFollowsTheGenerator) {
  ScriptRig rig;
  rig.e.vars.random_state = 12345;
  // Qn takes the generator's output modulo n and advances it once, so the order of the assignments
  // matters: they give 1, 6 and 1421.
  rig.run_script("!V1=Q10\n!V2=Q10\n!V3=Q1900\n");
  // state := state * 22695477 + 1, bits 16-30: 15301, 24996, 10921 from 12345.
  EXPECT_EQ(rig.var(1), 15301 % 10);
  EXPECT_EQ(rig.var(2), 24996 % 10);
  EXPECT_EQ(rig.var(3), 10921 % 1900);
  EXPECT_FALSE(has_report(rig.take_reports(), "変数範囲外エラー"));
}

// As an argument, a code in the upper range stands for the number code - 55100: 55105 gives 5 and
// 65099 gives 9999. Inside an expression 55105 is a random operand, so the two readers are not
// interchangeable.
TEST(Expressions, OperandCodesByTheirRules) {
  ScriptRig rig;
  rig.e.vars.v[7] = 70;
  EXPECT_EQ(read_argument_operand(rig.e, 7), 70);
  EXPECT_EQ(read_argument_operand(rig.e, 55105), 5);
  EXPECT_EQ(read_argument_operand(rig.e, 65099), 9999);
  EXPECT_TRUE(rig.take_reports().empty());
  EXPECT_EQ(read_argument_operand(rig.e, 65100), 0);
  EXPECT_EQ(read_argument_operand(rig.e, 65535), 0);
  EXPECT_EQ(rig.take_reports().size(), 2u);

  // In expressions 55101-57000 are random (Q1900 included); 55100 and from
  // 57001 up name nothing.
  rig.e.vars.random_state = 1;
  for (int n = 0; n < 50; ++n) {
    int q1900 = read_expression_operand(rig.e, 57000);
    EXPECT_TRUE(q1900 >= 0 && q1900 < 1900) << q1900;
    EXPECT_EQ(read_expression_operand(rig.e, 55101), 0);  // Q1: always below 1
  }
  EXPECT_TRUE(rig.take_reports().empty());
  EXPECT_EQ(read_expression_operand(rig.e, 55100), 0);
  EXPECT_EQ(read_expression_operand(rig.e, 57001), 0);
  auto reports = rig.take_reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_TRUE(has_report(reports, "変数範囲外エラー"));

  write_script_variable(rig.e, 55100, 3);
  EXPECT_TRUE(has_report(rig.take_reports(), "変数範囲外エラー"));
}

// V1 holds 4 and the complete form at the end, V1 = 4, is true. The row that lacks only the end
// token 0xFF is therefore false because of the missing byte, not because of the comparison.
TEST(Expressions, TruncatedExpressionsAreFalseAndStoreNothing) {
  ScriptRig rig;
  rig.e.vars.v[1] = 4;
  const std::vector<std::vector<std::uint8_t>> truncated = {
      {},                              // nothing at all
      {0x00, 0x01, 0xF5, 0xEB},        // a literal without its byte
      {0x00, 0x01, 0xF5, 0xED, 1, 2},  // a 4-byte literal cut short
      {0x00, 0x01, 0xF5, 0x00},        // an operand cut after its first byte
      {0x00, 0x01, 0xF5, 0xEB, 0x04},  // no end token
  };
  for (const auto& bytes : truncated) {
    EXPECT_FALSE(evaluate_condition(rig.e, bytes));
    evaluate_assignment(rig.e, bytes);
    EXPECT_EQ(rig.e.vars.v[1], 4);
    // Two evaluations give two reports. Taking them empties the list, so the count starts afresh
    // for the next row.
    EXPECT_EQ(rig.take_reports().size(), 2u);
  }
  const std::vector<std::uint8_t> complete = {0x00, 0x01, 0xF5, 0xEB, 0x04, 0xFF};
  EXPECT_TRUE(evaluate_condition(rig.e, complete));
}

}  // namespace
}  // namespace quor
