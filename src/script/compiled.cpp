/*
 * Converts compiled scripts between file bytes and CompiledScript, and decodes the records,
 * operand codes, option tables and expressions inside the code area. Reading checks the header's
 * sizes and counts before it takes code, label offsets, strings and label names in file order;
 * writing lays them out in that same order. A record's arguments are a span into the caller's code
 * bytes, which must outlive it. An ArgumentReader over such a span carries a position and an
 * overrun flag through the option table and expression readers, which refuse their input once the
 * flag is set.
 */
#include "script/compiled.h"

#include <algorithm>
#include <cstring>

#include "kit/bytes.h"
#include "kit/sjis.h"

namespace quor {
namespace {

// Reads `count` NUL-terminated strings starting at `at`, not past `end`.
bool read_strings(std::span<const std::uint8_t> b, std::size_t& at, std::size_t end, int count,
                  std::vector<std::string>& out) {
  out.clear();
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const auto* first = b.data() + at;
    const auto* last = b.data() + end;
    const auto* nul = std::find(first, last, std::uint8_t{0});
    // The search stops at the end of the body, so a string without its NUL there fails the read.
    // On failure `out` may hold the strings read so far.
    if (nul == last) return false;
    out.emplace_back(reinterpret_cast<const char*>(first), static_cast<std::size_t>(nul - first));
    // The extra 1 steps over the NUL. The caller's position thus ends at the first byte after the
    // list, where the next list starts.
    at += static_cast<std::size_t>(nul - first) + 1;
  }
  return true;
}

}  // namespace

Operand decode_operand(std::uint16_t code, bool in_expression) {
  for (std::size_t i = 0; i < kBanks.size(); ++i) {
    const BankRange& bank = kBanks[i];
    if (code >= bank.base && code < bank.base + bank.count) {
      // The cast works only while the first nine Bank enumerators keep the order of kBanks. Code
      // 53010 gives S10. The limit is `count`, not `expression_count`, so 54250 decodes as L250 in
      // an expression too.
      return {static_cast<Bank>(i), code - bank.base};
    }
  }
  if (in_expression) {
    // The same codes mean different things by context: 55105 is a random operand of range 5 in an
    // expression and the constant 5 in a command argument. 55100 names nothing in an expression,
    // but is the constant 0 in an argument.
    if (code > kConstantBase && code <= kConstantBase + kRandomMax) return {Bank::random, code - kConstantBase};
    return {};
  }
  if (code >= kConstantBase && code < kConstantBase + 10000) return {Bank::constant, code - kConstantBase};
  return {};
}

std::uint8_t effect_code(int value) {
  if (value < 0) return 0;
  if (value <= 128) return static_cast<std::uint8_t>(value);
  // Durations round down to whole tenths of a second: 250 gives 129, which reads back as 200 ms.
  // From 12800 up the code stays at 255.
  return static_cast<std::uint8_t>(std::min(value / 100 + 127, 255));
}

int effect_duration_ms(std::uint8_t code) { return code >= 128 ? (code - 127) * 100 : 0; }

int read_compiled_script(std::span<const std::uint8_t> bytes, CompiledScript& out) {
  if (bytes.size() < kCompiledHeaderSize) return -1;
  std::uint32_t body_size = kit::read_u32(bytes, 0);
  std::uint32_t code_size = kit::read_u32(bytes, 4);
  int string_count = kit::read_u16(bytes, 8);
  int label_count = kit::read_u16(bytes, 10);
  // The subtraction cannot wrap, since the size was checked against the header above.
  if (body_size > bytes.size() - kCompiledHeaderSize) return -1;
  // Code no larger than the body keeps `at` from passing `end`, so the unsigned `end - at` below
  // cannot wrap either.
  if (code_size > static_cast<std::uint32_t>(kMaxCodeSize) || code_size > body_size) return -1;
  if (label_count > kMaxLabels) return -1;
  std::size_t end = kCompiledHeaderSize + body_size;
  std::size_t at = kCompiledHeaderSize + code_size;
  if (end - at < 2u * static_cast<std::size_t>(label_count)) return -1;

  // Filled as a local and moved out at the very end, so a refused script leaves `out` untouched.
  CompiledScript script;
  script.source_line_count = kit::read_u16(bytes, 12);
  script.unicode = kit::read_u16(bytes, 14) == kUnicodeMark;
  script.code.assign(bytes.begin() + kCompiledHeaderSize, bytes.begin() + static_cast<std::ptrdiff_t>(at));
  // `at` moves on with each label offset and ends at the string table.
  for (int i = 0; i < label_count; ++i, at += 2) {
    std::uint16_t offset = kit::read_u16(bytes, at);
    if (offset >= code_size) return -1;
    script.label_offsets.push_back(offset);
  }
  if (!read_strings(bytes, at, end, string_count, script.strings)) return -1;
  if (!read_strings(bytes, at, end, label_count, script.label_names)) return -1;
  out = std::move(script);
  return 0;
}

std::vector<std::uint8_t> write_compiled_script(const CompiledScript& script) {
  // The body size goes into the first header field, so it is added up before anything is written:
  // code, two bytes per label, and each string with its NUL. A string must not contain a NUL
  // itself, or it would read back as two.
  std::size_t body = script.code.size() + 2 * script.label_offsets.size();
  for (const auto& s : script.strings) body += s.size() + 1;
  for (const auto& s : script.label_names) body += s.size() + 1;
  std::vector<std::uint8_t> out;
  out.reserve(kCompiledHeaderSize + body);
  kit::append_u32(out, static_cast<std::uint32_t>(body));
  kit::append_u32(out, static_cast<std::uint32_t>(script.code.size()));
  kit::append_u16(out, static_cast<std::uint32_t>(script.strings.size()));
  kit::append_u16(out, static_cast<std::uint32_t>(script.label_offsets.size()));
  kit::append_u16(out, static_cast<std::uint32_t>(script.source_line_count));
  kit::append_u16(out, script.unicode ? kUnicodeMark : 0);
  out.insert(out.end(), script.code.begin(), script.code.end());
  for (std::uint16_t offset : script.label_offsets) kit::append_u16(out, offset);
  for (const auto* list : {&script.strings, &script.label_names}) {
    for (const auto& s : *list) {
      out.insert(out.end(), s.begin(), s.end());
      out.push_back(0);
    }
  }
  return out;
}

std::string_view string_at(const CompiledScript& script, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= script.strings.size()) return {};
  return script.strings[static_cast<std::size_t>(index)];
}

int find_label(const CompiledScript& script, std::string_view name) {
  std::string wanted = kit::sjis_upper(name);
  // When several names match, the lowest label number wins.
  for (std::size_t i = 0; i < script.label_names.size(); ++i) {
    if (kit::sjis_upper(script.label_names[i]) == wanted) return static_cast<int>(i);
  }
  return -1;
}

std::optional<Record> record_at(std::span<const std::uint8_t> code, int offset) {
  // Four bytes are the line, length and kind fields. The lone 0 that closes the code area is too
  // short for them, so a walk over the records ends there.
  if (offset < 0 || static_cast<std::size_t>(offset) + 4 > code.size()) return std::nullopt;
  auto at = static_cast<std::size_t>(offset);
  Record record;
  record.offset = offset;
  record.line = kit::read_i16(code, at);
  record.length = code[at + 2];
  // The length counts the kind byte, so 0 would make the argument size negative. A record at 10
  // with length 5 has its kind at 13, arguments at 14 to 17 and the next record at 18.
  if (record.length == 0 || at + 3 + static_cast<std::size_t>(record.length) > code.size()) return std::nullopt;
  record.kind = static_cast<RecordKind>(code[at + 3]);
  record.arguments = code.subspan(at + 4, static_cast<std::size_t>(record.length - 1));
  return record;
}

std::uint8_t ArgumentReader::u8() {
  if (position >= bytes.size()) {
    // The flag is never cleared here, so a caller can make several reads and test it once.
    overrun = true;
    return 0;
  }
  return bytes[position++];
}

std::uint16_t ArgumentReader::u16() {
  // Two statements fix the order of the reads; within one expression the compiler could take the
  // high byte first.
  std::uint16_t low = u8();
  std::uint16_t high = u8();
  return static_cast<std::uint16_t>(low | (high << 8));
}

std::int16_t ArgumentReader::i16() { return static_cast<std::int16_t>(u16()); }

std::int32_t ArgumentReader::i32() {
  std::uint32_t low = u16();
  std::uint32_t high = u16();
  return static_cast<std::int32_t>(low | (high << 16));
}

std::span<const std::uint8_t> ArgumentReader::rest() const {
  return position < bytes.size() ? bytes.subspan(position) : std::span<const std::uint8_t>{};
}

std::optional<OptionTable> read_option_table(ArgumentReader& reader) {
  OptionTable table;
  int count = reader.u8();
  for (int i = 0; i < count; ++i) table.option_offsets.push_back(reader.i16());
  table.end_offset = reader.i16();
  // Missing bytes read as 0, so one test after the last read covers the whole table. A count of 2
  // needs 7 bytes.
  if (reader.overrun) return std::nullopt;
  return table;
}

std::optional<std::vector<ExpressionToken>> read_expression(ArgumentReader& reader) {
  std::vector<ExpressionToken> tokens;
  while (true) {
    if (reader.at_end()) return std::nullopt;
    std::uint8_t first = reader.u8();
    ExpressionToken token;
    if (first < expr::byte_literal) {
      token.type = ExpressionToken::Type::operand;
      // Operand codes are stored high byte first, unlike the literals: CF 12 is 53010. The first
      // byte also serves as the token type, so codes from 0xEB00 up cannot appear as operands.
      token.code = static_cast<std::uint16_t>((first << 8) | reader.u8());
    } else if (first == expr::byte_literal) {
      token = {ExpressionToken::Type::literal, 0, reader.u8(), first};
    } else if (first == expr::short_literal) {
      token = {ExpressionToken::Type::literal, 0, reader.i16(), first};
    } else if (first == expr::long_literal) {
      token = {ExpressionToken::Type::literal, 0, reader.i32(), first};
    } else if (first == expr::end) {
      token = {ExpressionToken::Type::end, 0, 0, first};
    } else {
      // Brackets come out as operators too; whether they pair up is not checked here.
      token = {ExpressionToken::Type::op, 0, 0, first};
    }
    if (reader.overrun) return std::nullopt;
    tokens.push_back(token);
    if (token.type == ExpressionToken::Type::end) return tokens;
  }
}

}  // namespace quor
