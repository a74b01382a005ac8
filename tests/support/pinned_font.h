#pragma once
// The face file the golden pictures with text were made with. Another face,
// or another version of it, changes every glyph, so those pictures are
// compared only when the text faces resolve to a file with these very bytes;
// elsewhere the test is skipped and says why.
#include <initializer_list>
#include <string>

#include "kit/kit.h"

namespace quor::test {

// Empty when every font handle given is the pinned face file, else why not.
std::string font_pin_problem(kit::Kit&, std::initializer_list<int> fonts);
// The kit's default face at a pixel em (the face of the system panel).
int default_face(kit::Kit&, int pixel_em);

}  // namespace quor::test

#define SKIP_UNLESS_PINNED_FONT(kit, ...)                                                       \
  if (std::string problem = ::quor::test::font_pin_problem(kit, {__VA_ARGS__}); !problem.empty()) \
  GTEST_SKIP() << problem
