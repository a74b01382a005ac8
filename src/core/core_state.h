#pragma once
// Records of core's own: what input reading keeps from frame to frame, and
// which missing screens were reported.
#include <array>
#include <cstdint>

namespace quor {

struct CoreInput {
  // The kit's key states by scan code (1 = down) of this frame and of the
  // previous one; the index says which buffer is this frame's and flips
  // every frame.
  std::array<std::array<std::uint8_t, 256>, 2> key_buffers{};
  int key_buffer_index = 0;
  bool standard_size_menu = false;  // the window menu holds an added "標準サイズ" entry
  // The controller: its buttons as last read, the direction held (D-pad or
  // left stick, FocusDirection or 0) and the right stick's scroll (-1, 0, 1),
  // each with the clock time of its next repeat.
  int pad_buttons = 0;
  int pad_direction = 0, pad_direction_repeat_ms = 0;
  int pad_scroll = 0, pad_scroll_repeat_ms = 0;
};


}  // namespace quor
