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
};


}  // namespace quor
