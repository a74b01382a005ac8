#pragma once
// The compiled-script format: what the compiler writes, what the scripts
// archive stores and what the interpreter runs.
//
// File layout (little-endian):
//   0  u32 body size (everything after this 16-byte header)
//   4  u32 code size (the code area, including its final byte 0)
//   8  u16 string count
//  10  u16 label count
//  12  u16 source line count (the implicit "@end" line is not counted)
//  14  u16 text mark: kUnicodeMark for a Unicode script (strings in UTF-8,
//      script/unicode_text.h), anything else for Shift_JIS (the compiler
//      writes 0)
//  16  code area: records, then one byte 0
//      label offsets: u16 per label number
//      string table: string count NUL-terminated strings, in index order
//      label names: label count NUL-terminated names, in label-number order
//
// A record is: i16 source line, u8 length (bytes from the kind byte to the
// end of the record, 1-255), u8 kind, arguments. The arguments of every kind
// (names, types, order) are listed once, in the record formats of
// script/record_format.h. A code offset names the position of a record's
// line field. Offsets inside arguments are 16-bit and read as signed, so the
// compiler refuses code that does not fit in 32767 bytes; the reader accepts
// code areas up to the 50000-byte script slot.
//
// Every function here treats its input as untrusted: a malformed script is
// refused, a record or argument that runs past its end reads as missing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quor {

inline constexpr std::size_t kCompiledHeaderSize = 16;
inline constexpr std::uint16_t kUnicodeMark = 0x3855;  // "U8"
inline constexpr int kMaxCodeSize = 50000;       // script slot buffer
inline constexpr int kMaxAddressableCode = 32767;  // 16-bit signed offsets
inline constexpr int kMaxLabels = 256;
inline constexpr int kMaxSourceLines = 32767;
inline constexpr int kMaxStrings = 32767;        // string indexes are signed 16-bit
inline constexpr int kMaxOptionLines = 20;
inline constexpr int kMaxBlockDepth = 9;

// Kind bytes of records; their arguments are in script/record_format.h.
enum class RecordKind : std::uint8_t {
  no_op = 0,          // also the disabled implicit wait and error placeholders
  message = 1,
  comment = 2,        // the whole comment or define line
  empty_line = 3,     // never produced by the compiler
  page_wait = 4,
  line_wait = 5,
  assignment = 6,
  label = 7,
  block_open = 8,
  block_close = 9,
  option = 10,
  speaker_name = 12,  // a character name 0-3
  speaker_text = 13,
  unmatched = 14,     // the command line that matched no keyword
  bg = 16,
  bg_keep = 17,
  spr = 18,
  clear_sprites = 19,
  cv = 20,
  se = 21,
  se_loop = 22,
  se_off = 23,
  xfade = 24,
  music = 25,
  jmp = 26,
  call = 27,
  go = 28,
  if_ = 29,
  else_ = 30,
  end = 31,
  stop = 32,
  select = 33,
  clickmap = 34,
  shake = 35,
  win_open = 36,
  win_close = 37,
  sleep = 38,
  until = 39,
  gameinit = 40,
  loop = 41,
  switch_ = 42,
  bring = 43,
  title = 44,
  savectrl = 45,
  mask = 46,
  map = 47,
  dbg_mode = 48,
  gameclr = 49,
  exitgame = 50,
  load = 51,
  whipper = 52,
  setname = 53,
  config = 54,
  viewer = 55,
  ovr = 56,
  watch = 57,
  object = 58,
  obj_load = 59,
  obj_set_pass = 60,
  obj_set_position = 61,
  obj_del = 62,
  obj_anim_pass = 63,
  obj_anim_position = 64,
  anim = 65,
  maintenance = 66,
  break_ = 67,
  make_mask = 68,
  tw_set = 69,
  web = 70,
  face = 71,
  vsync = 72,
  obj = 73,
  special = 74,
  scroll = 75,
  rollmode = 76,
  gra_entry = 77,
  game = 78,
  update = 79,
  in_spr = 80,
  out_spr = 81,
  mov_spr = 82,
  click = 83,
  cls = 84,
  pos_spr = 85,
  mfade = 86,
};

// Block kinds carried by block open and close records.
inline constexpr std::uint8_t kBlockPlain = 0;  // also after a choice command
inline constexpr std::uint8_t kBlockIf = 1;     // after IF or ELSE
inline constexpr std::uint8_t kBlockLoop = 2;   // after LOOP

// Expression tokens. A token whose first byte is below 0xEB is an operand:
// a 16-bit operand code, high byte first.
namespace expr {
inline constexpr std::uint8_t byte_literal = 0xEB;   // 1 byte, 0-255
inline constexpr std::uint8_t short_literal = 0xEC;  // 2 bytes, signed
inline constexpr std::uint8_t long_literal = 0xED;   // 4 bytes, signed
inline constexpr std::uint8_t add = 0xEE;
inline constexpr std::uint8_t subtract = 0xEF;
inline constexpr std::uint8_t multiply = 0xF0;
inline constexpr std::uint8_t divide = 0xF1;
inline constexpr std::uint8_t bit_and = 0xF2;  // never written by the compiler
inline constexpr std::uint8_t bit_or = 0xF3;   // never written by the compiler
inline constexpr std::uint8_t remainder = 0xF4;
inline constexpr std::uint8_t equal = 0xF5;
inline constexpr std::uint8_t not_equal = 0xF6;
inline constexpr std::uint8_t greater = 0xF7;
inline constexpr std::uint8_t greater_equal = 0xF8;
inline constexpr std::uint8_t less = 0xF9;
inline constexpr std::uint8_t less_equal = 0xFA;
inline constexpr std::uint8_t logical_and = 0xFB;
inline constexpr std::uint8_t logical_or = 0xFC;
inline constexpr std::uint8_t open_bracket = 0xFD;
inline constexpr std::uint8_t close_bracket = 0xFE;
inline constexpr std::uint8_t end = 0xFF;
}  // namespace expr

// The condition of an option written without one, and of LOOP without one:
// V0 = V0.
inline constexpr std::array<std::uint8_t, 6> kAlwaysTrue = {0x00, 0x00, expr::equal, 0x00, 0x00, expr::end};

// Operand codes: a variable of a bank, a constant, or none.
inline constexpr std::uint16_t kOperandNone = 65535;
inline constexpr std::uint16_t kConstantBase = 55100;  // command arguments: 55100 + n

enum class Bank { V, B, F, E, D, R, S, L, G, constant, random, none };

struct BankRange {
  char letter;
  std::uint16_t base;
  int count;              // entries the bank holds
  int expression_count;   // entries an expression may name (L reaches L0-L99)
};
// V B F E D R S L G, in that order.
inline constexpr std::array<BankRange, 9> kBanks = {{
    {'V', 0, 10000, 10000},
    {'B', 10000, 30000, 30000},
    {'F', 40000, 10000, 10000},
    {'E', 50000, 1000, 1000},
    {'D', 51000, 1000, 1000},
    {'R', 52000, 1000, 1000},
    {'S', 53000, 1000, 1000},
    {'L', 54000, 1000, 100},
    {'G', 55000, 100, 100},
}};

// Random operands in expressions: Q1-Q1900 are codes 55101-57000. Q1900 is
// kept: the format documents it and the compiler has always accepted it, so
// a reader must take 57000 as Q1900 (a random value below 1900).
inline constexpr int kRandomMax = 1900;

struct Operand {
  Bank bank = Bank::none;
  int index = 0;  // variable number, constant value, or random range
};
// What an operand code names. Command arguments know constants (55100 up to
// 65534); expressions know random values (55101-57000) instead. Codes that
// name nothing give Bank::none.
Operand decode_operand(std::uint16_t code, bool in_expression);

// Effect codes: a value up to 128 is kept, a larger one is a duration in
// milliseconds stored as value / 100 + 127, at most 255. Negative values
// store 0.
std::uint8_t effect_code(int value);
// Milliseconds of a duration code (128 and above); 0 for the plain effects.
int effect_duration_ms(std::uint8_t code);

struct CompiledScript {
  std::vector<std::uint8_t> code;  // the code area, including its final 0
  std::vector<std::uint16_t> label_offsets;
  std::vector<std::string> strings;
  std::vector<std::string> label_names;
  int source_line_count = 0;
  bool unicode = false;  // strings and label names are UTF-8
};

// Reads a compiled script. Returns 0, or -1 when the bytes are not a whole,
// consistent compiled script (sizes, counts and strings all inside the data,
// code within the 50000-byte slot, labels within 256 and pointing into the
// code). Bytes after the body are ignored.
int read_compiled_script(std::span<const std::uint8_t> bytes, CompiledScript& out);

// The file bytes of a script (header and body).
std::vector<std::uint8_t> write_compiled_script(const CompiledScript& script);

// String `index` of the table; empty for -1 or an index outside the table.
std::string_view string_at(const CompiledScript& script, int index);

// Label number of `name` (compared without regard to letter case), or -1.
int find_label(const CompiledScript& script, std::string_view name);

struct Record {
  int offset = 0;  // of the line field
  int line = 0;
  int length = 0;  // from the kind byte on
  RecordKind kind = RecordKind::no_op;
  std::span<const std::uint8_t> arguments;  // length - 1 bytes
  int next_offset() const { return offset + 3 + length; }
};

// The record at `offset`, or nullopt when its header or its length runs past
// the end of the code or the length is 0.
std::optional<Record> record_at(std::span<const std::uint8_t> code, int offset);

// Sequential reading of record arguments. Reading past the end gives 0 and
// sets `overrun`.
struct ArgumentReader {
  std::span<const std::uint8_t> bytes;
  std::size_t position = 0;
  bool overrun = false;

  std::uint8_t u8();
  std::uint16_t u16();
  std::int16_t i16();
  std::int32_t i32();
  bool at_end() const { return position >= bytes.size(); }
  std::span<const std::uint8_t> rest() const;
};

// Option table of a choice record: the offsets of its option line records
// in line order, and the offset of the block close record.
struct OptionTable {
  std::vector<int> option_offsets;
  int end_offset = 0;
};
std::optional<OptionTable> read_option_table(ArgumentReader& reader);

struct ExpressionToken {
  enum class Type { operand, literal, op, end } type = Type::end;
  std::uint16_t code = 0;   // operand code
  std::int32_t value = 0;   // literal value
  std::uint8_t op = 0;      // operator byte, or the literal's form byte
};
// The tokens of an expression up to and including its 0xFF end, or nullopt
// when the bytes end first or hold a token with missing bytes.
std::optional<std::vector<ExpressionToken>> read_expression(ArgumentReader& reader);

}  // namespace quor
