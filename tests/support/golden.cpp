#include "support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

#include "resources/png_io.h"

namespace quor::test {

GoldenDecision golden_switch(const char* update, const char* ci) {
  std::string_view value = update != nullptr ? update : "";
  if (value.empty() || value == "0") return {};
  if (value != "1") {
    return {GoldenSwitch::kRefused, "QUOR_UPDATE_GOLDEN must be 1 to rewrite goldens, not \"" + std::string(value) + "\""};
  }
  if (ci != nullptr && *ci != '\0') {
    return {GoldenSwitch::kRefused, "QUOR_UPDATE_GOLDEN is refused when CI is set"};
  }
  return {GoldenSwitch::kRewrite, {}};
}

bool golden_switch_took_over(const std::filesystem::path& stored, const kit::Image& actual) {
  GoldenDecision decision = golden_switch(std::getenv("QUOR_UPDATE_GOLDEN"), std::getenv("CI"));
  if (decision.action == GoldenSwitch::kCompare) return false;
  if (decision.action == GoldenSwitch::kRefused) {
    ADD_FAILURE() << decision.reason;
    return true;
  }
  std::string error;
  EXPECT_TRUE(write_png_file(stored.string(), actual, error)) << error;
  ADD_FAILURE() << "rewrote " << stored.filename().string()
                << "; run again without QUOR_UPDATE_GOLDEN to check it";
  return true;
}

}  // namespace quor::test
