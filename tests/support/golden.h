#pragma once
// The update switch of the golden tests. QUOR_UPDATE_GOLDEN=1 rewrites the
// stored pictures; any other non-empty value, or the switch under CI, is
// refused, and a run that rewrites fails, so that stored pictures are never
// replaced by a run that looks green.
#include <filesystem>
#include <string>

#include "kit/image.h"
#include "kit/kit.h"

namespace quor::test {

enum class GoldenSwitch { kCompare, kRewrite, kRefused };

struct GoldenDecision {
  GoldenSwitch action = GoldenSwitch::kCompare;
  std::string reason;  // why a switch was refused
};

// `update` and `ci` are the values of QUOR_UPDATE_GOLDEN and CI (null: unset).
GoldenDecision golden_switch(const char* update, const char* ci);

// Applies the switch from the environment to one stored picture. Returns
// true when the caller must not compare: the picture was rewritten or the
// switch was refused; either way a test failure has been recorded.
bool golden_switch_took_over(const std::filesystem::path& stored, const kit::Image& actual);

// Compares the kit's back buffer with the stored picture `name` in
// tests/fixtures/golden (alpha ignored); a differing picture is written to
// golden-actual/ in the build folder.
void expect_golden(const kit::Kit&, const std::string& name);

}  // namespace quor::test
