#pragma once
// Records of the player's data: the saves (what the save folder holds, as
// far as the screens need to know it) and the save and load screen. Data
// only: the operations are in saves.h and save_screen.h.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/image.h"
#include "text/text_state.h"

namespace quor {

constexpr int kSlotCount = 100;           // slots 1-100; 0 is the system save
constexpr int kFirstQuickSlot = 81;       // 81-90: the ten newest quick saves, newest first
constexpr int kFirstAutoSlot = 91;        // 91-100: the ten newest automatic saves
constexpr int kSystemSaveBytes = 68629;

struct Saves {
  std::string folder;  // the save folder in use (no trailing separator)
  // Per slot 0-100 (0 unused): whether its file exists, and its summary
  // (Shift_JIS, "date\ntitle" lines), as last read or written.
  std::array<bool, kSlotCount + 1> exists{};
  std::array<std::string, kSlotCount + 1> summaries;
  // The system save's reserve block (4096 flags): nothing in the engine
  // uses it, but it is kept and merged like the marks.
  std::vector<std::uint8_t> reserve_flags = std::vector<std::uint8_t>(512);
};

}  // namespace quor
