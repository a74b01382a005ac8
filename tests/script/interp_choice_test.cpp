// Choice blocks: SELECT, SWITCH and CLICKMAP collect their options.
#include <gtest/gtest.h>

#include "script/compiled.h"
#include "script/interp_rig.h"

namespace quor {
namespace {

using test::has_report;
using test::ScriptRig;

int menus = 0;
std::string map_name;

void open_menu(Engine& e) {
  ++menus;
  e.state.scene_mode = kSceneChoice;
}

void open_map(Engine& e, std::string_view name) {
  map_name = std::string(name);
  e.state.scene_mode = kSceneClickMap;
}

// The player picks offered option k (0-based) of the current depth.
void choose(ScriptRig& rig, int k) {
  const Interpreter& in = rig.e.interpreter;
  rig.story().resume_offset = in.choices[static_cast<std::size_t>(in.block_depth)].offsets[static_cast<std::size_t>(k)];
  rig.e.state.scene_mode = kSceneStory;
  rig.run_steps();
}

constexpr const char* kThreeOptions =
    "@SELECT\n"
    "{\n"
    "<(V1=0)first\n"
    "!V2=1\n"
    "<(V1=1)second\n"
    "!V2=2\n"
    "<third\n"
    "!V2=3\n"
    "@BREAK\n"
    "!V2=99\n"
    "}\n"
    "!V3=S801+10\n";

class ChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    menus = 0;
    map_name.clear();
    rig.e.services.show_choices = open_menu;
    rig.e.services.show_click_map = open_map;
  }
  ScriptRig rig;
};

TEST_F(ChoiceTest, SelectOffersTheTrueOptionsAndAChoiceRunsItsBody) {
  rig.run_script(kThreeOptions);
  ASSERT_EQ(menus, 1);
  const Interpreter& in = rig.e.interpreter;
  ASSERT_EQ(in.block_depth, 1);
  const ChoiceTable& table = in.choices[1];
  ASSERT_EQ(table.count, 2);
  EXPECT_EQ(table.texts[0], "first");
  EXPECT_EQ(table.texts[1], "third");
  EXPECT_EQ((std::vector<int>(in.offered.begin(), in.offered.begin() + 4)), (std::vector<int>{1, 0, 1, 0}));

  choose(rig, 0);  // the first option's body runs into the next option line, which leaves the block
  EXPECT_EQ(rig.var(2), 1);
  EXPECT_EQ(rig.var(3), 10);  // back at depth 0 after the block
}

TEST_F(ChoiceTest, BreakLeavesTheChoiceBlock) {
  rig.run_script(kThreeOptions);
  choose(rig, 1);
  EXPECT_EQ(rig.var(2), 3);
  EXPECT_EQ(rig.var(3), 10);
}

TEST_F(ChoiceTest, SelectPresetTakesThatOptionLineEvenWhenItsConditionIsFalse) {
  rig.run_script(std::string("!V7=2\n") + std::string(kThreeOptions).replace(0, 7, "@SELECT V7"));
  EXPECT_EQ(menus, 0);
  EXPECT_EQ(rig.var(2), 2);  // "second" has the false condition V1=1
  EXPECT_EQ(rig.var(3), 10);
}

TEST_F(ChoiceTest, SelectPresetOutsideTheOptionsShowsTheMenu) {
  rig.run_script(std::string("!V7=5\n") + std::string(kThreeOptions).replace(0, 7, "@SELECT V7"));
  EXPECT_EQ(menus, 1);
  EXPECT_TRUE(has_report(rig.take_reports(), "選択肢の番号が範囲外: 5"));
}

TEST_F(ChoiceTest, SwitchRunsTheFirstTrueOptionOrGoesOnAfterItsBlock) {
  const char* source =
      "@SWITCH\n"
      "{\n"
      "<(V1=1)\n"
      "!V2=1\n"
      "<(V1=2)\n"
      "!V2=2\n"
      "<(V1>=2)\n"
      "!V2=3\n"
      "}\n"
      "!V3=S801+10\n";
  struct Case {
    int v1, v2;
  } cases[] = {{1, 1}, {2, 2}, {3, 3}, {0, 0}};
  for (auto c : cases) {
    ScriptRig fresh;
    fresh.e.vars.v[1] = static_cast<std::int16_t>(c.v1);
    fresh.run_script(source);
    EXPECT_EQ(fresh.var(2), c.v2) << "V1=" << c.v1;
    EXPECT_EQ(fresh.var(3), 10) << "V1=" << c.v1;
  }
}

TEST_F(ChoiceTest, ClickMapHandsItsNameToTheMapAndKeepsItsOptions) {
  rig.run_script("@CLICKMAP map01\n{\n<a\n!V2=1\n<b\n!V2=2\n}\n");
  EXPECT_EQ(map_name, "map01");  // as written
  EXPECT_EQ(rig.e.state.scene_mode, kSceneClickMap);
  EXPECT_EQ(rig.e.interpreter.choices[1].count, 2);
  choose(rig, 1);
  EXPECT_EQ(rig.var(2), 2);
}

TEST_F(ChoiceTest, OptionTableEntriesThatAreNotOptionLinesAreNotOffered) {
  // SWITCH whose table names offset 0 (the SWITCH itself) and a far offset,
  // and whose block close is the record after it.
  CompiledScript script;
  script.code = {0, 0, 8, 42, 2, 0, 0, 0x10, 0x27, 11, 0,  // SWITCH: options at 0 and 10000, close at 11
                 0, 0, 4, 9, 0, 0, 0,                       // block close
                 0, 0, 1, 4,                                // page wait
                 0};
  rig.scripts["BAD"] = write_compiled_script(script);
  ASSERT_EQ(change_script(rig.e, "BAD", false), 0);
  rig.run_steps();
  EXPECT_EQ(rig.e.state.text_wait, kWaitPageClick);  // nothing offered: on after the block
  EXPECT_EQ(rig.e.interpreter.block_depth, 0);
  auto reports = rig.take_reports();
  EXPECT_TRUE(has_report(reports, "選択肢の行がない: 0"));
  EXPECT_TRUE(has_report(reports, "選択肢の行がない: 10000"));
}

}  // namespace
}  // namespace quor
