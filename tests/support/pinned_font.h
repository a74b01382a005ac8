#pragma once
// The face file the golden pictures with text were made with. Another face,
// or another version of it, changes every glyph, so those pictures are
// compared only when the text faces resolve to a file with these very bytes;
// elsewhere the test is skipped and says why.
#include <initializer_list>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "text/text_state.h"

namespace quor::test {

// Empty when every font handle given is the pinned face file, else why not.
std::string font_pin_problem(kit::Kit&, std::initializer_list<int> fonts);
// The same for the pictures of Western text: every handle given must be the
// pinned DejaVu Sans (fonts-dejavu-core 2.37) or, for Japanese characters,
// the pinned IPAGothic.
std::string western_font_pin_problem(kit::Kit&, const std::vector<int>& fonts);
// Every face the Western glyphs rendered so far came from: the text and
// ruby faces and the fallbacks.
std::vector<int> western_faces_used(const GlyphAtlas&);

// The kit's default face at a pixel em (the face of the system panel).
int default_face(kit::Kit&, int pixel_em);

}  // namespace quor::test

#define SKIP_UNLESS_PINNED_FONT(kit, ...)                                                       \
  if (std::string problem = ::quor::test::font_pin_problem(kit, {__VA_ARGS__}); !problem.empty()) \
  GTEST_SKIP() << problem
