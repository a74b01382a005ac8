/*
 * Compares a rendered back buffer with a stored PNG, or replaces that PNG when the environment
 * asks for it. expect_golden hands an opaque copy to golden_switch_took_over and compares only
 * when that returns false. The decision itself is made in golden_switch, which takes both
 * environment values as arguments and reads nothing else.
 */
#include "support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

#include "resources/png_io.h"
#include "support/paths.h"

namespace quor::test {

GoldenDecision golden_switch(const char* update, const char* ci) {
  std::string_view value = update != nullptr ? update : "";
  if (value.empty() || value == "0") return {};
  if (value != "1") {
    return {GoldenSwitch::kRefused, "QUOR_UPDATE_GOLDEN must be 1 to rewrite goldens, not \"" + std::string(value) + "\""};
  }
  // Any non-empty CI counts, so CI=0 refuses a rewrite too.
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

namespace {

std::filesystem::path golden_path(const std::string& name) {
  return source_dir() / "tests/fixtures/golden" / (name + ".png");
}

}  // namespace

void expect_golden(const kit::Kit& kit, const std::string& name) {
  kit::Image image = kit.back_buffer;
  image.has_alpha = false;
  // Alpha is forced to full in the copy, so 0x00102030 becomes 0xFF102030; stored pixels get the
  // same treatment in the comparison below.
  for (std::uint32_t& p : image.pixels) p |= 0xFF000000u;
  std::string error;
  if (golden_switch_took_over(golden_path(name), image)) return;
  kit::Image stored;
  ASSERT_TRUE(read_png_file(golden_path(name).string(), stored, error)) << name << ": " << error;
  bool same = stored.width == image.width && stored.height == image.height;
  // Starting from the size check keeps the index valid: with unequal sizes the loop body never
  // runs.
  for (std::size_t i = 0; same && i < image.pixels.size(); ++i) same = (stored.pixels[i] | 0xFF000000u) == image.pixels[i];
  if (!same) {
    std::filesystem::path actual = binary_dir() / "golden-actual";
    std::filesystem::create_directories(actual);
    write_png_file((actual / (name + ".png")).string(), image, error);
  }
  EXPECT_TRUE(same) << name << " differs; see golden-actual/" << name << ".png";
}

}  // namespace quor::test
