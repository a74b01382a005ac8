// Blocks, conditions, loops, jumps and calls of the story script.
#include <gtest/gtest.h>

#include "script/compiled.h"
#include "script/interp_rig.h"

namespace quor {
namespace {

using test::has_report;
using test::ScriptRig;

struct FlowCase {
  const char* name;
  const char* source;
  std::vector<std::pair<int, int>> expected;  // variable code, value
};

TEST(InterpreterFlow, ConditionsBlocksAndElse) {
  const FlowCase cases[] = {
      {"a false IF skips a comment, so the block after it runs",
       "@IF V1=1\n;comment\n{\n!V2=1\n}\n!V3=1\n", {{2, 1}, {3, 1}}},
      {"a false IF block is removed and its ELSE block runs",
       "@IF V1=1\n{\n!V2=1\n}\n@ELSE\n{\n!V3=1\n}\n!V4=1\n", {{2, 0}, {3, 1}, {4, 1}}},
      {"a true IF block runs and its ELSE block is skipped",
       "@IF V1=0\n{\n!V2=1\n}\n@ELSE\n{\n!V3=1\n}\n!V4=1\n", {{2, 1}, {3, 0}, {4, 1}}},
      {"a skipped single statement leaves the flag at 0, so ELSE skips too",
       "@IF V1=1 !V2=1\n@ELSE\n!V3=1\n!V4=1\n", {{2, 0}, {3, 0}, {4, 1}}},
      {"a same-line command after IF is the skipped record",
       "@IF V1=1 @TITLE x\n!V2=1\n", {{2, 1}}},
      {"nested blocks inside a removed block go with it",
       "@IF V1=1\n{\n{\n!V2=1\n}\n!V3=1\n}\n!V4=1\n", {{2, 0}, {3, 0}, {4, 1}}},
      {"LOOP tests again at its block's close",
       "@LOOP V1<5\n{\n!V1=V1+1\n!V2=V2+2\n}\n!V3=V1\n", {{1, 5}, {2, 10}, {3, 5}}},
      {"a LOOP without a condition is left by GO, which resets the block depth",
       "@LOOP\n{\n!V1=V1+1\n@IF V1>=3 @GO out\n}\n:out\n!V2=S801\n", {{1, 3}, {2, 0}}},
  };
  for (const auto& c : cases) {
    ScriptRig rig;
    rig.run_script(c.source);
    for (auto [code, value] : c.expected) EXPECT_EQ(rig.var(code), value) << c.name << ": variable " << code;
    EXPECT_EQ(rig.e.interpreter.block_depth, 0) << c.name;
  }
}

TEST(InterpreterFlow, BlockCloseWithoutOpenStopsTheScript) {
  // The compiler never writes such a close; a damaged script may hold one.
  CompiledScript script;
  script.code = {0, 0, 4, 9, 0, 0, 0,                    // line 0: block close
                 1, 0, 7, 6, 0, 1, 0xF5, 0xEB, 1, 0xFF,  // line 1: !V1=1
                 0};
  ScriptRig rig;
  rig.scripts["BROKEN"] = write_compiled_script(script);
  ASSERT_EQ(change_script(rig.e, "BROKEN", false), 0);
  rig.run_steps();
  EXPECT_EQ(rig.e.state.scene_mode, kSceneStopped);
  EXPECT_EQ(rig.e.interpreter.block_depth, 0);
  EXPECT_EQ(rig.var(1), 0);
  EXPECT_TRUE(has_report(rig.take_reports(), "BROKEN.S(0): ブロックネストエラー。停止します。"));
}

TEST(InterpreterFlow, GoToAMissingLabelReportsAndGoesOn) {
  ScriptRig rig;
  rig.run_script("@GO nowhere\n!V1=1\n");
  EXPECT_EQ(rig.var(1), 1);
  EXPECT_TRUE(has_report(rig.take_reports(), "MAIN.S(0): ラベル:NOWHERE"));
}

TEST(InterpreterFlow, CallReturnsAfterTheCallWithTheCallersBlockDepth) {
  ScriptRig rig;
  rig.add("SUB", "!V2=S800\n{\n!V3=S801\n@RETURN\n}\n");
  rig.run_script("{\n@CALL sub\n!V4=S800\n!V5=S801\n}\n!V6=S801\n");
  EXPECT_EQ(rig.var(2), 1);  // call level inside
  EXPECT_EQ(rig.var(3), 2);  // a block inside the callee counts on from the caller's depth
  EXPECT_EQ(rig.var(4), 0);
  EXPECT_EQ(rig.var(5), 1);  // the caller's depth is back
  EXPECT_EQ(rig.var(6), 0);
  EXPECT_EQ(rig.story().name, "MAIN");
}

TEST(InterpreterFlow, CallToALabelAndGoInsideTheCalleeUseTheEntryDepth) {
  ScriptRig rig;
  rig.add("SUB", "!V1=99\n:entry\n{\n!V2=S801\n@GO done\n}\n:done\n!V3=S801\n@END\n");
  rig.run_script("{\n@CALL sub:entry\n!V4=S801\n}\n");
  EXPECT_EQ(rig.var(1), 0);  // started at the label
  EXPECT_EQ(rig.var(2), 2);
  EXPECT_EQ(rig.var(3), 1);  // GO went back to the depth the call entered at
  EXPECT_EQ(rig.var(4), 1);
}

TEST(InterpreterFlow, CallToAMissingScriptGoesOnAtTheSameLevel) {
  ScriptRig rig;
  rig.run_script("@CALL ghost\n!V1=S800+1\n");
  EXPECT_EQ(rig.var(1), 1);
  EXPECT_EQ(rig.e.interpreter.call_level, 0);
  EXPECT_EQ(rig.story().name, "MAIN");
  EXPECT_TRUE(has_report(rig.take_reports(), "MAIN.S(0): スクリプト(GHOST)がない"));
}

TEST(InterpreterFlow, JumpClearsTheCallStackAndAMissingLabelStartsAtTheTop) {
  ScriptRig rig;
  rig.add("OTHER", "!V1=V1+1\n:here\n!V2=S800\n@JMP main:after\n");
  rig.add("SUB", "{\n@CHAIN other:nolabel\n}\n");
  rig.run_script("@CALL sub\n@END\n:after\n!V3=S801\n!V4=S800\n");
  EXPECT_EQ(rig.var(1), 1);  // OTHER ran from offset 0
  EXPECT_EQ(rig.var(2), 0);
  EXPECT_EQ(rig.var(3), 0);
  EXPECT_EQ(rig.var(4), 0);
  EXPECT_TRUE(has_report(rig.take_reports(), "ラベル:NOLABEL"));
}

TEST(InterpreterFlow, CallsNestNineDeepAndATenthIsRefused) {
  ScriptRig rig;
  // Each call adds one to V1 and calls again while V1 < 12.
  rig.add("DEEP", "!V1=V1+1\n!V2=S800\n@IF V1<12 @CALL deep\n!V3=V3+1\n@RETURN\n");
  rig.run_script("@CALL deep\n!V4=S800\n");
  EXPECT_EQ(rig.var(1), 9);  // levels 1-9 ran; the call from level 9 was refused
  EXPECT_EQ(rig.var(3), 9);  // and every level returned
  EXPECT_EQ(rig.var(4), 0);
  EXPECT_TRUE(has_report(rig.take_reports(), "CALLのネストが深すぎる"));
}

TEST(InterpreterFlow, ReturnAtLevelZeroStopsTheScript) {
  ScriptRig rig;
  rig.run_script("!V1=1\n@RETURN\n!V1=2\n");
  EXPECT_EQ(rig.var(1), 1);
  EXPECT_EQ(rig.e.state.scene_mode, kSceneStopped);
  EXPECT_TRUE(has_report(rig.take_reports(), "MAIN.S(1): ネストエラーでリターンできない"));
}

TEST(InterpreterFlow, RecollectionHoldsAtAJumpAndAtTheReturnToLevelOne) {
  ScriptRig rig;
  rig.add("SCENE", "@RETURN\n");
  rig.add("MAIN", "@CALL scene\n");
  rig.add("JUMPER", "@JMP main\n");
  ASSERT_EQ(change_script(rig.e, "MAIN", false), 0);
  system_variable(rig.e.vars, 53001) = 2;
  EXPECT_EQ(interpreter_step(rig.e), kStepContinue);  // CALL
  EXPECT_EQ(interpreter_step(rig.e), kStepYield);     // RETURN at level 1 in a recollection
  EXPECT_EQ(rig.story().name, "SCENE");  // the viewer decides where the story goes on
  EXPECT_EQ(rig.e.interpreter.call_level, 1);

  ASSERT_EQ(change_script(rig.e, "JUMPER", false), 0);
  EXPECT_EQ(interpreter_step(rig.e), kStepYield);
  EXPECT_EQ(rig.story().name, "JUMPER");
}

}  // namespace
}  // namespace quor
