// Every script of the corpus compiles to the bytes worked out by hand.
#include <gtest/gtest.h>

#include "script/compile_fixtures.h"

namespace quor {
namespace {

TEST(CompileCorpus, EveryFixtureCompilesToItsExpectedBytes) {
  auto fixtures = test::load_script_fixtures();
  ASSERT_FALSE(fixtures.empty());
  for (const auto& fixture : fixtures) {
    SCOPED_TRACE(fixture.name);
    CompileResult result = compile_script(fixture.source, fixture.options);
    EXPECT_TRUE(result.errors.empty()) << result.errors.front().line;
    EXPECT_TRUE(result.writable);
    EXPECT_EQ(test::describe_difference(fixture.expected, result.bytes), "");
  }
}

}  // namespace
}  // namespace quor
