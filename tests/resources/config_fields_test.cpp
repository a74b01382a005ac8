// Every named field of the configuration text form lands at its own offset
// of "_CONFIG.QRX", and nowhere else: the field map is written out here from
// the file layout, not taken from the builder. A description that sets one
// field builds a file with only that field's bytes, and dumping that file
// names every byte (no [unlisted] entries), so a field read or written a
// byte off shows on both sides.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "kit/bytes.h"
#include "resources/config.h"
#include "resources/config_text.h"

namespace quor {
namespace {

using Raw = std::array<std::uint8_t, kConfigSize>;

enum class Kind { Text, U8, I16, U16 };

// `per` values (or text bytes) per record, `records` records `stride` bytes
// apart from `offset`.
struct Field {
  const char* name;
  int offset;
  Kind kind;
  int per = 1;
  int records = 1;
  int stride = 0;
};

const Field kFields[] = {
    {"maker", 0, Kind::Text, 64},
    {"title", 64, Kind::Text, 64},
    {"registry_key", 128, Kind::Text, 32},
    {"registry_section", 160, Kind::Text, 32},
    {"default_names", 192, Kind::Text, 16, 4, 16},
    {"note", 256, Kind::Text, 128},
    {"music_loop_ms", 384, Kind::U16, 1, 32, 2},
    {"screen_width", 512, Kind::I16},
    {"screen_height", 514, Kind::I16},
    {"default_face", 516, Kind::U8},
    {"prefer_meiryo", 517, Kind::U8},
    {"base_text_size", 518, Kind::U8},
    {"window_layout", 519, Kind::U8},
    {"screen_size_code", 520, Kind::U8},
    {"hanging_indent", 522, Kind::U8},
    {"fit_text_to_layer", 523, Kind::U8},
    {"no_auto_wait", 524, Kind::U8},
    {"layout_a", 528, Kind::I16, 12},
    {"sprite_placement", 552, Kind::U8},
    {"sprite_height_percent", 553, Kind::U8},
    {"sprite_baseline", 554, Kind::U8},
    {"layout_b", 560, Kind::I16, 12},
    {"wait_icon_frames", 589, Kind::U8},
    {"wait_icon_step", 590, Kind::U8},
    {"name_only", 591, Kind::U8},
    {"name_plate", 592, Kind::I16, 8},
    {"wait_icon_x", 616, Kind::I16},
    {"wait_icon_y", 618, Kind::I16},
    {"absolute_buttons", 623, Kind::U8},
    {"quick_buttons", 624, Kind::I16, 2, 16, 4},
    {"settings_region_72", 736, Kind::I16, 4},
    {"settings_regions_0_31", 760, Kind::I16, 4, 32, 8},
    {"settings_region_71", 1016, Kind::I16, 4},
    {"voice_names", 1024, Kind::Text, 4, 16, 12},
    {"voice_regions", 1028, Kind::I16, 4, 16, 12},
    {"custom_option_variables", 1216, Kind::U16, 1, 4, 34},
    {"custom_option_regions", 1218, Kind::I16, 16, 4, 34},
    {"settings_regions_64_70", 1408, Kind::I16, 4, 7, 8},
    {"save_layout", 1472, Kind::I16, 14},
    {"save_layout_flag", 1500, Kind::U8},
    {"save_layout_extra", 1504, Kind::I16, 4},
    {"save_rects", 1512, Kind::I16, 8},
    {"reserved", 1536, Kind::U8, 8},
    {"window_opacity", 1544, Kind::U8},
    {"default_volumes", 1545, Kind::U8, 5},
    {"dialog_offsets", 1552, Kind::I16, 6},
    {"settings_regions_73_81", 1600, Kind::I16, 4, 9, 8},
    {"slider_step_buttons", 1672, Kind::I16, 6},
    {"save_rects_more", 1696, Kind::I16, 24},
    {"backlog_layout", 1792, Kind::I16, 14},
};

// A distinct value for the n-th number of a field, with both bytes of a
// 16-bit value non-zero so that a swapped or shifted byte shows.
int number(Kind kind, int n) {
  switch (kind) {
    case Kind::U8: return 0x11 + n;
    case Kind::I16: return 0x0101 + n;
    default: return 0x8101 + n;  // beyond a signed 16-bit value
  }
}

// A text that fills the field but for its terminator, different per record.
std::string text(int bytes, int record) {
  std::string out;
  for (int i = 0; i + 1 < bytes; ++i) out.push_back(static_cast<char>('a' + (record * 7 + i) % 26));
  return out;
}

std::string record_text(const Field& f, int record) {
  if (f.kind == Kind::Text) return "'" + text(f.per, record) + "'";
  std::string values;
  for (int i = 0; i < f.per; ++i) values += (i ? ", " : "") + std::to_string(number(f.kind, record * f.per + i));
  return f.per == 1 ? values : "[" + values + "]";
}

// The description that sets only `f`.
std::string description(const Field& f) {
  if (f.records == 1) return std::string(f.name) + " = " + record_text(f, 0) + "\n";
  std::string rows;
  for (int r = 0; r < f.records; ++r) rows += (r ? ", " : "") + record_text(f, r);
  return std::string(f.name) + " = [" + rows + "]\n";
}

// The file that description should build, written byte by byte.
Raw expected_file(const Field& f) {
  Raw raw{};
  for (int r = 0; r < f.records; ++r) {
    std::size_t at = static_cast<std::size_t>(f.offset + r * f.stride);
    if (f.kind == Kind::Text) {
      std::string t = text(f.per, r);
      std::copy(t.begin(), t.end(), raw.begin() + static_cast<std::ptrdiff_t>(at));
      continue;
    }
    for (int i = 0; i < f.per; ++i) {
      int value = number(f.kind, r * f.per + i);
      if (f.kind == Kind::U8) {
        raw[at + i] = static_cast<std::uint8_t>(value);
      } else {
        kit::write_u16(raw, at + 2 * i, static_cast<std::uint16_t>(value));
      }
    }
  }
  return raw;
}

// The offsets at which two files differ, for the failure message.
std::string differing_offsets(const Raw& a, const Raw& b) {
  std::string out;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) out += std::to_string(i) + " ";
  return out;
}

TEST(ConfigFields, EachFieldAloneLandsAtItsOffsetAndDumpsWithNoUnlistedBytes) {
  for (const Field& f : kFields) {
    SCOPED_TRACE(f.name);
    Raw built{};
    std::string error;
    ASSERT_TRUE(build_config_from_text(description(f), built, error)) << error;
    Raw expected = expected_file(f);
    EXPECT_EQ(built, expected) << "differs at " << differing_offsets(built, expected);
    std::string dump = dump_config_text(expected);
    std::size_t section = dump.find("\n[unlisted]");
    EXPECT_EQ(section, std::string::npos) << dump.substr(section == std::string::npos ? 0 : section);
  }
}

// The bytes no field holds: in a file where every byte is set, exactly the
// bytes outside the map above are dumped as unlisted (runs of
// "offset = 'hex bytes'"), so a field that grew over a gap, or left a
// byte of its own behind, shows here.
TEST(ConfigFields, ExactlyTheGapsBetweenFieldsAreUnlisted) {
  Raw raw{};
  raw.fill(0x5A);
  std::array<bool, kConfigSize> named{};
  for (const Field& f : kFields) {
    int bytes = f.kind == Kind::Text || f.kind == Kind::U8 ? f.per : 2 * f.per;
    for (int r = 0; r < f.records; ++r)
      for (int i = 0; i < bytes; ++i) named[static_cast<std::size_t>(f.offset + r * f.stride + i)] = true;
  }
  std::string dump = dump_config_text(raw);
  std::size_t section = dump.find("\n[unlisted]");
  ASSERT_NE(section, std::string::npos);
  std::array<bool, kConfigSize> unlisted{};
  std::istringstream lines(dump.substr(section + 11));
  std::string line;
  while (std::getline(lines, line)) {
    unsigned offset = 0;
    char hex[2 * kConfigSize + 1] = {};
    if (std::sscanf(line.c_str(), "%u = '%4096[0-9a-fA-F]'", &offset, hex) != 2) continue;
    for (std::size_t i = 0; i < std::strlen(hex) / 2 && offset + i < unlisted.size(); ++i) unlisted[offset + i] = true;
  }
  for (std::size_t i = 0; i < raw.size(); ++i) EXPECT_NE(unlisted[i], named[i]) << "offset " << i;
}

}  // namespace
}  // namespace quor
