#pragma once
// The bytes of the save files, apart from the engine: what a slot file and
// the system save hold, how they are built and how they are read back and
// checked. saves.cpp moves the engine's state in and out of these records;
// the save tool and the fuzz target read files through the same functions.
//
// All numbers are little-endian; strings are Shift_JIS, each ended by one
// zero byte.
//
// System save "save00.sav", 68629 bytes:
//       0     4  not used, kept as the old file had it
//       4 65536  read marks (524288 flags)
//   65540  2048  gallery marks (16384 flags)
//   67588   512  reserve flags (4096 flags; kept and merged, used by nothing)
//   68100   125  E bank (1000 flags)
//   68225   400  G bank (100 int32: the settings)
//   68625     4  checksum of the bytes before it
// Flag n of a block is bit n % 8 of byte n / 8. The flag blocks only ever
// gain bits: writing ORs memory into the old file, reading ORs the file into
// memory. The G bank is replaced both ways.
//
// Slot file "saveNN.sav", 32768 + 4wh + 67250 bytes (w x h the thumbnail):
//       0      2  int16: backlog entries in the string area
//       2 ...      the string area (below), zero filler up to byte 32768
//   32768  4wh    the thumbnail, 32-bit pixels row by row from the top
//   then   20000  V bank (10000 int16)
//          30000  B bank
//           1250  F bank (10000 flags)
//           4000  D bank (1000 int32)
//           4000  R bank (1000 int32)
//           4000  L bank (1000 int16), then a copy of S0-S499 that reading skips
//           4000  S bank (1000 int32)
// String area: the summary ("Y/MM/DD hh:mm:ss\ntitle", the title wrapped
// once after byte 20, or 19 where byte 20 starts a double-byte character),
// the story script, the scripts of call levels 0-9, the background, overlay
// and rule picture names, sprite slots 0-4, the speaker, the last voice,
// the page lines joined with "\n", the ten name-table entries, the looping
// effect, 32 object picture names, the face, then per backlog entry, oldest
// first, its scene, voices and text. An entry whose end would leave no byte
// of the area free is not saved, nor any newer one.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "resources/config.h"
#include "state/variables.h"

namespace quor {

// ---------------------------------------------------------------------------
// System save.

constexpr std::size_t kSystemSaveSize = 68629;
constexpr std::size_t kReadMarksAt = 4, kReadMarkBytes = 65536;
constexpr std::size_t kGalleryMarksAt = 65540;
constexpr std::size_t kReserveFlagsAt = 67588, kReserveFlagBytes = 512;
constexpr std::size_t kGlobalFlagsAt = 68100, kGlobalFlagBytes = 125;
constexpr std::size_t kGlobalValuesAt = 68225, kGlobalValueCount = 100;
constexpr std::size_t kSystemChecksumAt = 68625;

// The reflected CRC-32 of the common table (polynomial 0xEDB88320) started
// from 0 and without the final inversion.
std::uint32_t save_checksum(std::span<const std::uint8_t> bytes);

// The memory the system save is made from and read into.
struct SystemMarks {
  std::span<std::uint8_t> read_marks;     // 65536 bytes
  std::span<std::uint8_t> gallery_marks;  // 2048
  std::span<std::uint8_t> reserve_flags;  // 512
  std::span<std::uint8_t> global_flags;   // 125 (the E bank)
  std::span<std::int32_t> global_values;  // 100 (the G bank)
};

// The new system save: `old` (any bytes; only a whole file of the right size
// is merged with, without testing its checksum) with memory's flags ORed in,
// the G bank replaced and the checksum made.
std::vector<std::uint8_t> build_system_save(std::span<const std::uint8_t> old, const SystemMarks& memory);
// True when `bytes` is a whole system save whose checksum holds.
bool system_save_intact(std::span<const std::uint8_t> bytes);
// ORs the flag blocks of an intact file into memory and copies its G bank.
void merge_system_save(std::span<const std::uint8_t> bytes, const SystemMarks& memory);

// ---------------------------------------------------------------------------
// Slot files.

constexpr std::size_t kSlotHeaderSize = 32768;
constexpr std::size_t kSlotBanksSize = 67250;
constexpr int kMaxThumbnailSide = 4096;
constexpr int kSlotObjectNames = 32;
// The longest name a saved game may hold for a script, a picture, a sound or
// a name-table entry; longer ones mark a damaged file.
constexpr std::size_t kMaxSavedName = 255;

// The thumbnail size the configuration gives (sides outside 0-4096 are
// taken as 0 and 4096).
void thumbnail_size(const GameConfig&, int& width, int& height);
std::size_t slot_file_size(int thumbnail_width, int thumbnail_height);

struct BacklogEntry {
  std::string scene, voices, text;
};

// One saved game as the file holds it.
struct SlotGame {
  std::string summary;
  std::string story_script;
  std::array<std::string, 10> call_scripts;
  std::string background, overlay, rule;
  std::array<std::string, 5> sprites;
  std::string speaker, last_voice;
  std::string page_lines;  // joined with "\n"
  std::array<std::string, 10> names;
  std::string loop_effect;
  std::array<std::string, kSlotObjectNames> objects;
  std::string face;
  std::vector<BacklogEntry> backlog;  // oldest first

  std::vector<std::int16_t> v = std::vector<std::int16_t>(10000);
  std::vector<std::uint8_t> b = std::vector<std::uint8_t>(30000);
  std::vector<std::uint8_t> f = std::vector<std::uint8_t>(1250);
  std::vector<std::int32_t> d = std::vector<std::int32_t>(1000);
  std::vector<std::int32_t> r = std::vector<std::int32_t>(1000);
  std::vector<std::int16_t> l = std::vector<std::int16_t>(1000);
  std::vector<std::int32_t> s = std::vector<std::int32_t>(1000);
};

// The summary: "Y/MM/DD hh:mm:ss" and the title wrapped once, after byte 20
// or before the character that would cross it (UTF-8 characters in a Western game).
std::string make_summary(const kit::LocalTime&, std::string_view title, bool utf8 = false);

// The slot file of `game` with `thumbnail` (w x h pixels, or empty for a
// transparent one). The backlog is cut where the string area ends; `saved`
// gets the number of entries kept. An empty result when the strings before
// the backlog do not fit the area.
std::vector<std::uint8_t> build_slot_file(const SlotGame& game, std::span<const std::uint32_t> thumbnail,
                                          int thumbnail_width, int thumbnail_height, int& saved);

// Reads a slot file whole into `out`; the thumbnail is skipped. An empty
// result when it is sound, else what is wrong with it (UTF-8), `out` then
// holding nothing of use. Checks the size, the backlog count, every
// terminator inside the string area and the lengths of the names; what the
// names and numbers mean is the loader's to check.
std::string read_slot_file(std::span<const std::uint8_t> bytes, int thumbnail_width, int thumbnail_height,
                           SlotGame& out);
// Only the summary of a slot file: empty when the file holds none.
std::string read_slot_summary(std::span<const std::uint8_t> bytes);

}  // namespace quor
