/*
 * Turns saves into bytes and back, working only on memory handed in by the caller. The system save
 * has a fixed size: flag blocks are joined by OR in both directions, the global values are
 * overwritten, and a checksum over the bytes before it goes in last. A slot file is a string area
 * of fixed size, then the thumbnail, then the number banks. It holds no offsets, so the building
 * and the reading code must keep the same order and widths. Both walk the strings before the
 * backlog through fixed_strings, and each slot read depends on the exact file size being checked
 * first.
 */
#include "player/save_format.h"

#include <algorithm>
#include <cstdio>

#include "kit/bytes.h"
#include "kit/sjis.h"
#include "kit/utf8.h"

namespace quor {
namespace {

// Slicing by eight: table k gives the checksum step of a byte followed by k
// zero bytes, so eight bytes take eight look-ups and no carried dependency
// between them. The result is the plain byte-at-a-time one.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

// Row 0 runs a byte through eight shift steps: 128 shifts down to 1 in seven, and the eighth gives
// 0xEDB88320. Each later row feeds one more zero byte through the row before it, so the rows must
// be filled in rising order.
constexpr CrcTables make_crc_tables() {
  CrcTables t{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][n] = c;
  }
  for (std::size_t k = 1; k < t.size(); ++k)
    for (std::uint32_t n = 0; n < 256; ++n) t[k][n] = t[0][t[k - 1][n] & 0xFF] ^ (t[k - 1][n] >> 8);
  return t;
}

constexpr CrcTables kCrc = make_crc_tables();

// ORs `from` into `into`, as far as both reach.
void or_into(std::span<std::uint8_t> into, std::span<const std::uint8_t> from) {
  // The shorter side sets the count, so neither span is overrun. Bits are only ever added, never
  // cleared.
  const std::size_t count = std::min(into.size(), from.size());
  for (std::size_t i = 0; i < count; ++i) into[i] |= from[i];
}

// Ties a range of the system save to the span in memory that mirrors it. Building and merging both
// loop over kFlagBlocks, so an entry there serves both directions.
struct FlagBlock {
  std::size_t at, size;
  std::span<std::uint8_t> SystemMarks::*memory;
};

constexpr FlagBlock kFlagBlocks[] = {
    {kReadMarksAt, kReadMarkBytes, &SystemMarks::read_marks},
    {kGalleryMarksAt, kGalleryMarkBytes, &SystemMarks::gallery_marks},
    {kReserveFlagsAt, kReserveFlagBytes, &SystemMarks::reserve_flags},
    {kGlobalFlagsAt, kGlobalFlagBytes, &SystemMarks::global_flags},
};

// ---------------------------------------------------------------------------
// Slot files.

constexpr std::size_t kSummaryWrap = 20;

// The zero byte is the only separator, so the text must hold none itself: the reader would end the
// string there and take the rest for the next one.
void append_string(std::vector<std::uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

// The strings before the backlog, in file order (`Game` is SlotGame or
// const SlotGame).
template <class Game>
auto fixed_strings(Game& g) {
  // The list holds pointers into `g`, which must outlive it and keep its containers unresized
  // meanwhile. The order here is the file format, and the index constants below count along it.
  std::vector<decltype(&g.summary)> out{&g.summary, &g.story_script};
  for (auto& name : g.call_scripts) out.push_back(&name);
  out.insert(out.end(), {&g.background, &g.overlay, &g.rule});
  for (auto& name : g.sprites) out.push_back(&name);
  out.insert(out.end(), {&g.speaker, &g.last_voice, &g.page_lines});
  for (auto& name : g.names) out.push_back(&name);
  out.push_back(&g.loop_effect);
  for (auto& name : g.objects) out.push_back(&name);
  out.push_back(&g.face);
  return out;
}

// Which strings are names, by their place before the backlog: the summary,
// the page lines and the save title are free text.
constexpr std::size_t kSummaryString = 0, kPageLinesString = 22, kSaveTitleString = 32;
bool is_name_string(std::size_t index) {
  return index != kSummaryString && index != kPageLinesString && index != kSaveTitleString;
}

template <class T>
void append_bank(std::vector<std::uint8_t>& out, const std::vector<T>& bank, std::size_t count, int width) {
  for (std::size_t i = 0; i < count; ++i)
    kit::append_le(out, static_cast<std::uint32_t>(i < bank.size() ? bank[i] : 0), width);
}

// The bank's own size decides how many values are read, so it must be sized beforehand. `at` moves
// on to the next bank; the range is not tested here but by the file size check in read_slot_file.
void read_i16_bank(std::span<const std::uint8_t> bytes, std::size_t& at, std::vector<std::int16_t>& bank) {
  for (auto& value : bank) {
    value = kit::read_i16(bytes, at);
    at += 2;
  }
}

void read_i32_bank(std::span<const std::uint8_t> bytes, std::size_t& at, std::vector<std::int32_t>& bank) {
  for (auto& value : bank) {
    value = kit::read_i32(bytes, at);
    at += 4;
  }
}

void read_byte_bank(std::span<const std::uint8_t> bytes, std::size_t& at, std::vector<std::uint8_t>& bank) {
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), bank.size(), bank.begin());
  at += bank.size();
}

// Reads the strings of the area one after another; each must end inside it.
struct StringReader {
  std::span<const std::uint8_t> area;
  // Skips the two-byte backlog count at the front of the area.
  std::size_t at = 2;
  bool next(std::string& out) {
    if (at >= area.size()) return false;
    const auto begin = area.begin() + static_cast<std::ptrdiff_t>(at);
    const auto end = std::find(begin, area.end(), std::uint8_t{0});
    // Without an ending zero, both `out` and `at` stay as they were. An empty string is valid and
    // moves `at` by one.
    if (end == area.end()) return false;
    out.assign(begin, end);
    at = static_cast<std::size_t>(end - area.begin()) + 1;
    return true;
  }
};

}  // namespace

// Starts from 0 and does not invert the result, unlike the common CRC-32, so a stock routine with
// the usual settings gives other values. Empty input gives 0.
std::uint32_t save_checksum(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    // The running checksum is four bytes wide, so it mixes into the first four of the eight bytes
    // only. The first byte has seven more after it and therefore uses row 7, the last one row 0.
    const std::uint32_t low = crc ^ kit::read_u32(bytes, i);
    const std::uint32_t high = kit::read_u32(bytes, i + 4);
    crc = kCrc[7][low & 0xFF] ^ kCrc[6][low >> 8 & 0xFF] ^ kCrc[5][low >> 16 & 0xFF] ^ kCrc[4][low >> 24] ^
          kCrc[3][high & 0xFF] ^ kCrc[2][high >> 8 & 0xFF] ^ kCrc[1][high >> 16 & 0xFF] ^ kCrc[0][high >> 24];
  }
  // Takes the last zero to seven bytes singly: 20 bytes make two rounds above and four steps here.
  for (; i < bytes.size(); ++i) crc = kCrc[0][(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

// Starting from the old bytes keeps whatever no block covers, and flags already set in the file
// survive. An old save of another size counts as none.
std::vector<std::uint8_t> build_system_save(std::span<const std::uint8_t> old, const SystemMarks& memory) {
  std::vector<std::uint8_t> out(kSystemSaveSize, 0);
  if (old.size() == kSystemSaveSize) std::copy(old.begin(), old.end(), out.begin());
  const std::span<std::uint8_t> file(out);
  for (const FlagBlock& block : kFlagBlocks) or_into(file.subspan(block.at, block.size), memory.*block.memory);
  for (std::size_t i = 0; i < kGlobalValueCount; ++i) {
    const std::uint32_t value = i < memory.global_values.size() ? static_cast<std::uint32_t>(memory.global_values[i]) : 0;
    kit::write_u32(file, kGlobalValuesAt + 4 * i, value);
  }
  // Must come after every other write, since it covers all bytes before its own place.
  kit::write_u32(file, kSystemChecksumAt, save_checksum(file.first(kSystemChecksumAt)));
  return out;
}

// The size test comes first so that the checksum is never read outside the span.
bool system_save_intact(std::span<const std::uint8_t> bytes) {
  return bytes.size() == kSystemSaveSize &&
         save_checksum(bytes.first(kSystemChecksumAt)) == kit::read_u32(bytes, kSystemChecksumAt);
}

// `memory` is const, but its spans point at the caller's data, which is changed here. Flags add
// up, 01 and 10 giving 11, while global values are replaced by the file's, so values changed
// before a merge are lost.
void merge_system_save(std::span<const std::uint8_t> bytes, const SystemMarks& memory) {
  if (bytes.size() != kSystemSaveSize) return;
  for (const FlagBlock& block : kFlagBlocks) or_into(memory.*block.memory, bytes.subspan(block.at, block.size));
  for (std::size_t i = 0; i < kGlobalValueCount && i < memory.global_values.size(); ++i)
    memory.global_values[i] = kit::read_i32(bytes, kGlobalValuesAt + 4 * i);
}

void thumbnail_size(const GameConfig& config, int& width, int& height) {
  width = std::clamp(config.save_layout_extra[0], 0, kMaxThumbnailSide);
  height = std::clamp(config.save_layout_extra[1], 0, kMaxThumbnailSide);
}

// A pixel takes four bytes, so 160 by 120 adds 76800. A negative side counts as 0, which leaves no
// thumbnail at all.
std::size_t slot_file_size(int width, int height) {
  return kSlotHeaderSize + 4 * static_cast<std::size_t>(std::max(0, width)) * static_cast<std::size_t>(std::max(0, height)) +
         kSlotBanksSize;
}

std::string make_summary(const kit::LocalTime& t, std::string_view title, bool utf8) {
  char date[64];
  std::snprintf(date, sizeof date, "%d/%02d/%02d %02d:%02d:%02d\n", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  std::string out = date;
  if (title.size() <= kSummaryWrap) return out + std::string(title);
  // Walk the characters: a double-byte one that starts at byte 20 (the
  // 20th, counting from 1) moves to the second line whole.
  std::size_t cut = 0;
  // With one single-byte character and then double-byte ones, nine of those reach byte 19 and the
  // next would end at 21, so the cut is 19. The second line is not wrapped again.
  while (cut < kSummaryWrap) {
    const auto length = static_cast<std::size_t>(kit::char_length(title, cut, utf8));
    if (cut + length > kSummaryWrap) break;
    cut += length;
  }
  return out + std::string(title.substr(0, cut)) + "\n" + std::string(title.substr(cut));
}

std::vector<std::uint8_t> build_slot_file(const SlotGame& game, std::span<const std::uint32_t> thumbnail,
                                          int width, int height, int& saved) {
  saved = 0;
  // Holds the place of the backlog count, known only once the entries have been fitted in.
  std::vector<std::uint8_t> out = {0, 0};
  out.reserve(slot_file_size(width, height));
  for (const std::string* text : fixed_strings(game)) append_string(out, *text);
  // If even the fixed strings do not fit, the result is empty and `saved` stays 0.
  if (out.size() > kSlotHeaderSize) return {};
  for (const BacklogEntry& entry : game.backlog) {
    const std::size_t before = out.size();
    append_string(out, entry.scene);
    append_string(out, entry.voices);
    append_string(out, entry.text);
    // The next string would start past the area's last byte: this entry
    // and every newer one stay out.
    if (out.size() > kSlotHeaderSize - 1) {
      // Takes back the whole entry, so the count never includes one that is only partly written.
      out.resize(before);
      break;
    }
    ++saved;
  }
  kit::write_u16(out, 0, static_cast<std::uint32_t>(saved));
  // Zeros fill the area up, so the thumbnail starts at the same offset however long the strings
  // are.
  out.resize(kSlotHeaderSize, 0);

  const std::size_t pixels = static_cast<std::size_t>(std::max(0, width)) * static_cast<std::size_t>(std::max(0, height));
  const std::size_t thumbnail_at = out.size();
  out.resize(thumbnail_at + 4 * pixels, 0);  // a thumbnail short of pixels ends in zeros
  for (std::size_t i = 0; i < pixels && i < thumbnail.size(); ++i) kit::write_u32(out, thumbnail_at + 4 * i, thumbnail[i]);

  // The banks come to 67250 bytes whatever the sizes in memory: short ones are padded with zeros,
  // long ones cut. The reader counts kSlotBanksSize back from the end to find them, so a change
  // here must be matched there.
  append_bank(out, game.v, 10000, 2);
  out.insert(out.end(), game.b.begin(), game.b.begin() + std::min<std::size_t>(game.b.size(), 30000));
  out.resize(out.size() + (30000 - std::min<std::size_t>(game.b.size(), 30000)), 0);
  out.insert(out.end(), game.f.begin(), game.f.begin() + std::min<std::size_t>(game.f.size(), 1250));
  out.resize(out.size() + (1250 - std::min<std::size_t>(game.f.size(), 1250)), 0);
  append_bank(out, game.d, 1000, 4);
  append_bank(out, game.r, 1000, 4);
  append_bank(out, game.l, 1000, 2);
  append_bank(out, game.s, 500, 4);  // the copy of S0-S499 that fills the L block
  append_bank(out, game.s, 1000, 4);
  return out;
}

// Returns an empty string on success, else what is wrong. `out` is reset first and may be partly
// filled after a failure, so it is usable only when the result is empty.
std::string read_slot_file(std::span<const std::uint8_t> bytes, int width, int height, SlotGame& out) {
  out = SlotGame{};
  if (bytes.size() != slot_file_size(width, height))
    return "size " + std::to_string(bytes.size()) + " where " + std::to_string(slot_file_size(width, height)) +
           " was expected";
  // Read as signed, so a stored count above 32767 comes out negative and is refused before it can
  // size the backlog.
  const int count = kit::read_i16(bytes, 0);
  if (count < 0) return "a negative backlog count";
  StringReader reader{bytes.first(kSlotHeaderSize)};
  const auto strings = fixed_strings(out);
  for (std::size_t i = 0; i < strings.size(); ++i) {
    if (!reader.next(*strings[i])) return "string " + std::to_string(i + 1) + " has no end inside the string area";
    if (is_name_string(i) && strings[i]->size() > kMaxSavedName)
      return "string " + std::to_string(i + 1) + " is longer than a name may be";
  }
  out.backlog.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    BacklogEntry& entry = out.backlog[static_cast<std::size_t>(i)];
    if (!reader.next(entry.scene) || !reader.next(entry.voices) || !reader.next(entry.text)) {
      out.backlog.clear();
      return "backlog entry " + std::to_string(i + 1) + " of " + std::to_string(count) +
             " has no end inside the string area";
    }
  }
  // Steps over the thumbnail, which is not read here.
  std::size_t at = slot_file_size(width, height) - kSlotBanksSize;
  read_i16_bank(bytes, at, out.v);
  read_byte_bank(bytes, at, out.b);
  read_byte_bank(bytes, at, out.f);
  read_i32_bank(bytes, at, out.d);
  read_i32_bank(bytes, at, out.r);
  read_i16_bank(bytes, at, out.l);
  at += 2000;  // the copy of S0-S499: the S bank itself follows
  read_i32_bank(bytes, at, out.s);
  return {};
}

// The summary is the first string, so the head of a file is enough. A head that stops before the
// ending zero gives the same empty result as an empty summary, which is why note_slot reads more
// in that case.
std::string read_slot_summary(std::span<const std::uint8_t> bytes) {
  StringReader reader{bytes.first(std::min(bytes.size(), kSlotHeaderSize))};
  std::string summary;
  if (!reader.next(summary)) return {};
  return summary;
}

}  // namespace quor
