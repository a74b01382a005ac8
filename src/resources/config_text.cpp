/*
 * Converts between the 2048-byte configuration image and TOML text, driven by one table of named
 * fields. Dumping turns each table entry into a key, rebuilds an image from those keys alone, and
 * stores the bytes that differ as hex under [unlisted]. Building runs the same field code first
 * and then lays the [unlisted] bytes over the result. Reading and writing must agree on the shape
 * of each entry, because the dump relies on the builder to find out what the keys do not carry.
 */
#include "resources/config_text.h"

#include <cstring>
#include <sstream>
#include <toml++/toml.h>

#include "kit/bytes.h"
#include "kit/sjis.h"
#include "resources/toml_integer.h"

namespace quor {
namespace {

// Text is measured in bytes and takes its own path; the others are numbers. I16 and U16 differ in
// how the same two bytes are read: FF FF is -1 or 65535.
enum class Kind { Text, U8, I16, U16 };

// One named field: `per` values (or text bytes) per record, `records` records
// `stride` bytes apart starting at `offset`.
struct FieldSpec {
  const char* name;
  int offset;
  Kind kind;
  int per = 1;
  int records = 1;
  int stride = 0;
};

// Entries may interleave: a voice record is 12 bytes, 4 of name and 8 of rectangle, so voice 2 has
// its name at 1048 and its rectangle at 1052. Bytes no entry covers, such as 521, travel in
// [unlisted]. Entries must stay inside the image and must not overlap, since a later one would
// overwrite an earlier one.
constexpr FieldSpec kFields[] = {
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

using Raw = std::array<std::uint8_t, kConfigSize>;

int element_size(Kind kind) { return kind == Kind::U8 ? 1 : 2; }

std::int64_t read_value(const Raw& raw, int offset, Kind kind) {
  switch (kind) {
    case Kind::U8: return raw[offset];
    case Kind::I16: return kit::read_i16(raw, static_cast<std::size_t>(offset));
    default: return kit::read_u16(raw, static_cast<std::size_t>(offset));
  }
}

// Expects a value already in range, which write_number sees to. A negative number keeps its two's
// complement form: -38 becomes FFFFFFDA, and its low 16 bits, FFDA, read back as -38.
void write_value(Raw& raw, int offset, Kind kind, std::int64_t value) {
  if (kind == Kind::U8)
    raw[offset] = static_cast<std::uint8_t>(value & 0xFF);
  else
    kit::write_u16(raw, static_cast<std::size_t>(offset), static_cast<std::uint32_t>(value));
}

// The text of a field in UTF-8; empty when the bytes are not clean Shift_JIS
// or hold control characters (they then travel in [unlisted]: a TOML writer
// may show them in a form that does not read back the same).
std::string read_text(const Raw& raw, int offset, int size) {
  const auto* p = reinterpret_cast<const char*>(raw.data() + offset);
  // A text that fills its field has no closing zero, so the field size bounds the length. Nonzero
  // bytes after the first zero are not part of the text; the dump finds them as differences.
  std::string_view sjis(p, strnlen(p, static_cast<std::size_t>(size)));
  // The cast matters where char is signed: a Shift_JIS lead byte such as 0x83 would be negative
  // and count as a control character.
  for (char c : sjis)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::string();
  std::string utf8 = kit::sjis_to_utf8(sjis);
  auto back = kit::utf8_to_sjis(utf8);
  return (back && *back == sjis) ? utf8 : std::string();
}

// The value of one record as a TOML node.
toml::array record_values(const Raw& raw, const FieldSpec& f, int base) {
  toml::array values;
  for (int i = 0; i < f.per; ++i) values.push_back(read_value(raw, base + i * element_size(f.kind), f.kind));
  return values;
}

// The shapes here are the ones apply_field expects back, so a change has to be made in both: title
// is a string, default_names four strings, layout_a twelve numbers, music_loop_ms a flat list of
// 32, and quick_buttons 16 pairs.
void insert_field(toml::table& table, const Raw& raw, const FieldSpec& f) {
  if (f.kind == Kind::Text) {
    if (f.records == 1) {
      table.insert(f.name, read_text(raw, f.offset, f.per));
    } else {
      toml::array texts;
      for (int r = 0; r < f.records; ++r) texts.push_back(read_text(raw, f.offset + r * f.stride, f.per));
      table.insert(f.name, std::move(texts));
    }
    return;
  }
  if (f.per == 1 && f.records == 1) {
    table.insert(f.name, read_value(raw, f.offset, f.kind));
  } else if (f.records == 1) {
    table.insert(f.name, record_values(raw, f, f.offset));
  } else if (f.per == 1) {
    toml::array values;
    for (int r = 0; r < f.records; ++r) values.push_back(read_value(raw, f.offset + r * f.stride, f.kind));
    table.insert(f.name, std::move(values));
  } else {
    toml::array rows;
    for (int r = 0; r < f.records; ++r) rows.push_back(record_values(raw, f, f.offset + r * f.stride));
    table.insert(f.name, std::move(rows));
  }
}

bool write_text(Raw& raw, int offset, int size, std::string_view utf8, std::string& error,
                const char* name) {
  std::size_t bad = 0;
  auto sjis = kit::utf8_to_sjis(utf8, &bad);
  if (!sjis) {
    error = std::string(name) + ": a character has no Shift_JIS form at byte " + std::to_string(bad);
    return false;
  }
  // Exactly full is accepted: a four-byte voice name uses all its 4 bytes without a closing zero,
  // which read_text allows for.
  if (static_cast<int>(sjis->size()) > size) {
    error = std::string(name) + ": longer than " + std::to_string(size) + " bytes in Shift_JIS";
    return false;
  }
  std::memset(raw.data() + offset, 0, static_cast<std::size_t>(size));
  std::memcpy(raw.data() + offset, sjis->data(), sjis->size());
  return true;
}

bool write_number(Raw& raw, int offset, Kind kind, const toml::node* node, std::string& error,
                  const std::string& where) {
  auto value = toml_integer(node);
  if (!value) {
    error = where + ": expected an integer";
    return false;
  }
  // The limits keep a number from being cut to fit: 300 in a U8 field is an error, where masking
  // would store 44.
  std::int64_t lo = kind == Kind::I16 ? -32768 : 0, hi = kind == Kind::U8 ? 255 : kind == Kind::I16 ? 32767 : 65535;
  if (*value < lo || *value > hi) {
    error = where + ": " + std::to_string(*value) + " is out of range";
    return false;
  }
  write_value(raw, offset, kind, *value);
  return true;
}

// Writes `count` numbers of an array node starting at `offset`.
bool write_numbers(Raw& raw, const FieldSpec& f, int offset, const toml::node* node, std::string& error,
                   const std::string& where) {
  const toml::array* values = node ? node->as_array() : nullptr;
  // Position gives each number its meaning, so eleven values for layout_a are refused rather than
  // padded.
  if (!values || static_cast<int>(values->size()) != f.per) {
    error = where + ": expected an array of " + std::to_string(f.per) + " integers";
    return false;
  }
  for (int i = 0; i < f.per; ++i)
    if (!write_number(raw, offset + i * element_size(f.kind), f.kind, values->get(static_cast<std::size_t>(i)),
                      error, where))
      return false;
  return true;
}

// Stops at the first bad record and names it, as in voice_regions[3]. Records before it are
// already written, so the image counts only when the whole build succeeds.
bool apply_field(Raw& raw, const FieldSpec& f, const toml::node& node, std::string& error) {
  std::string name = f.name;
  if (f.records == 1) {
    if (f.kind == Kind::Text) {
      auto text = node.value<std::string>();
      if (!text) return error = name + ": expected a string", false;
      return write_text(raw, f.offset, f.per, *text, error, f.name);
    }
    if (f.per == 1) return write_number(raw, f.offset, f.kind, &node, error, name);
    return write_numbers(raw, f, f.offset, &node, error, name);
  }
  const toml::array* rows = node.as_array();
  if (!rows || static_cast<int>(rows->size()) != f.records)
    return error = name + ": expected an array of " + std::to_string(f.records) + " entries", false;
  for (int r = 0; r < f.records; ++r) {
    const toml::node* row = rows->get(static_cast<std::size_t>(r));
    int offset = f.offset + r * f.stride;
    std::string where = name + "[" + std::to_string(r) + "]";
    bool ok = true;
    if (f.kind == Kind::Text) {
      auto text = row->value<std::string>();
      ok = text ? write_text(raw, offset, f.per, *text, error, where.c_str())
                : (error = where + ": expected a string", false);
    } else if (f.per == 1) {
      ok = write_number(raw, offset, f.kind, row, error, where);
    } else {
      ok = write_numbers(raw, f, offset, row, error, where);
    }
    if (!ok) return false;
  }
  return true;
}

std::string hex(const std::uint8_t* bytes, std::size_t count) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

// Appends as it goes, so after a false the vector may hold the pairs read so far. Both letter
// cases work: 1f and 1F give 1 * 16 + 15 = 31.
bool unhex(std::string_view text, std::vector<std::uint8_t>& out) {
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (text.size() % 2) return false;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int hi = digit(text[i]), lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return true;
}

// Builds the named fields alone (every other byte zero).
bool build_named(const toml::table& table, Raw& raw, std::string& error) {
  // Clearing first gives a key that is absent from the table the value 0, or an empty text.
  raw.fill(0);
  for (const FieldSpec& f : kFields) {
    const toml::node* node = table.get(f.name);
    if (node && !apply_field(raw, f, *node, error)) return false;
  }
  return true;
}

}  // namespace

std::string dump_config_text(const Raw& raw) {
  toml::table table;
  for (const FieldSpec& f : kFields) insert_field(table, raw, f);
  // Whatever the named fields do not reproduce goes to [unlisted].
  Raw rebuilt{};
  std::string ignored;
  // The code that builds the file also decides here what the keys carry. Its error text is not
  // needed, because the comparison below shows the bytes it did not reproduce.
  build_named(table, rebuilt, ignored);
  toml::table unlisted;
  for (int i = 0; i < kConfigSize;) {
    if (rebuilt[i] == raw[i]) {
      ++i;
      continue;
    }
    // A run ends at the first byte that agrees. With 01 00 02 at 525 to 527, where no field lies,
    // two entries come out: 525 = 01 and 527 = 02.
    int start = i;
    while (i < kConfigSize && rebuilt[i] != raw[i]) ++i;
    unlisted.insert(std::to_string(start), hex(raw.data() + start, static_cast<std::size_t>(i - start)));
  }
  std::ostringstream out;
  out << "# Game configuration (\"_CONFIG.QRX\"), built by quor-config.\n"
      << "# Strings are UTF-8 here and Shift_JIS in the file; [unlisted] keeps raw bytes\n"
      << "# (offset = hex) that no named field holds.\n\n"
      << table << "\n";
  // In TOML the keys after a header belong to that table, so [unlisted] has to follow the named
  // fields or it would take them in.
  if (!unlisted.empty()) out << "\n[unlisted]\n" << unlisted << "\n";
  return out.str();
}

bool build_config_from_text(std::string_view text, Raw& out, std::string& error) {
  toml::table table;
  try {
    table = toml::parse(text);
  } catch (const toml::parse_error& e) {
    std::ostringstream message;
    message << "line " << e.source().begin.line << ": " << e.description();
    error = message.str();
    return false;
  }
  // This must come before [unlisted], since build_named clears the image. The order also lets raw
  // bytes win: a text that is not clean Shift_JIS is dumped as an empty string and gets its real
  // bytes back from there.
  if (!build_named(table, out, error)) return false;
  if (const toml::table* unlisted = table["unlisted"].as_table()) {
    for (const auto& [key, value] : *unlisted) {
      std::vector<std::uint8_t> bytes;
      auto text_value = value.value<std::string>();
      int offset = -1;
      try {
        // stoi throws on a key that does not start as a number and on one too large for an int;
        // both become -1 and are refused below.
        offset = std::stoi(std::string(key.str()));
      } catch (...) {
        offset = -1;
      }
      // The tests run left to right, so the size is used only after unhex has filled bytes. A run
      // may end exactly at the end of the file: 8 bytes at 2040 pass, 9 do not.
      if (!text_value || !unhex(*text_value, bytes) || offset < 0 ||
          offset + static_cast<long>(bytes.size()) > kConfigSize) {
        error = "unlisted." + std::string(key.str()) + ": expected hex bytes inside the file";
        return false;
      }
      std::memcpy(out.data() + offset, bytes.data(), bytes.size());
    }
  }
  return true;
}

}  // namespace quor
