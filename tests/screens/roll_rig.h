#pragma once
// The text rig with a display of 60 Hz, for the staff roll: the roll draws
// its lines with the text glyphs at the message window's cell width (24
// pixels in the text rig's layout).
#include <algorithm>
#include <vector>

#include "core/main_loop.h"
#include "screens/staff_roll.h"
#include "text/text_rig.h"

namespace quor::test {

struct RollRig : TextRig {
  explicit RollRig(int height = 480) : TextRig({}, 640, height) { sys(kRefreshRateVariable) = 60; }

  void roll_frames(int n) {
    for (int i = 0; i < n; ++i) roll_frame(e);
  }
  void frame_steps(int n) {
    for (int i = 0; i < n; ++i) frame_step(e);
  }

  // The y of every line in use, lowest first.
  std::vector<int> line_ys() const {
    std::vector<int> ys;
    for (const RollLine& line : e.roll.lines)
      if (line.image != kit::kNoHandle || line.drawable != kit::kNoHandle) ys.push_back(line.y);
    std::sort(ys.begin(), ys.end());
    return ys;
  }
  // The slot most recently written.
  const RollLine& newest() const { return e.roll.lines[static_cast<std::size_t>(e.roll.write_position)]; }
};

}  // namespace quor::test
