// Commands whose screens are not built yet: the script is paced exactly as it
// will be once they are (a yield or a continue as each command ends), and
// each says once per run that its screen is missing.
#include <gtest/gtest.h>

#include "script/interpreter.h"
#include "support/engine_rig.h"

namespace quor {
namespace {

struct Case {
  const char* line;
  const char* command;  // as the report names it; nullptr: nothing is missing
  bool yields;
};

const Case kCases[] = {
    {"@VIEWER 2", "VIEWER", true},
    {"@GRA_ENTRY CG01", "GRA_ENTRY", false},
    {"@MAP", nullptr, true},  // this game has no map screen: nothing is missing
};

int reports_naming(const std::vector<std::string>& reports, const std::string& command) {
  int count = 0;
  for (const std::string& line : reports) count += line.find(command + ":") != std::string::npos;
  return count;
}

TEST(ScreensToCome, EachCommandPacesTheScriptAsBuiltAndReportsOnce) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    test::EngineRig rig;
    // The command twice, each followed by a mark that shows whether the frame
    // went on; the click wait keeps the story from running off its end.
    rig.add_script("MAIN", std::string(c.line) + "\n!V1 = 1\n" + c.line + "\n!V2 = 1\n@CLICK\n");
    ASSERT_EQ(change_script(rig.e, "MAIN", false), 0);

    run_story_steps(rig.e);
    EXPECT_EQ(rig.var(1), c.yields ? 0 : 1);  // a yield leaves the mark for the next frame
    for (int frame = 0; frame < 4 && rig.var(2) == 0; ++frame) run_story_steps(rig.e);
    EXPECT_EQ(rig.var(2), 1);

    const std::vector<std::string> reports = rig.take_reports();
    EXPECT_EQ(reports.size(), c.command ? 1u : 0u) << ::testing::PrintToString(reports);
    if (c.command) {
      EXPECT_EQ(reports_naming(reports, c.command), 1) << ::testing::PrintToString(reports);
    }
  }
}

}  // namespace
}  // namespace quor
