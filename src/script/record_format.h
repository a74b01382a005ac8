#pragma once
// The argument layout of every record kind, written down once. The compiler
// writes records by it, the decompiler reads them by it, and the command
// handlers read their arguments by index through it (CommandRecord in
// script/commands.h), so the three cannot drift apart.
//
// A regular kind has a fixed list of arguments, each of one type, packed in
// order with no gaps; a kind without arguments has an empty list. An
// irregular kind has a layout no fixed list describes (variable-length lists,
// expressions, option tables, two shapes in one kind): its writer and readers
// keep hand-written code, and its entry in record_format.cpp says why.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "script/compiled.h"

namespace quor {

enum class ArgumentType : std::uint8_t {
  u8,       // a byte, 0-255
  i16,      // a signed 16-bit number
  text,     // a signed 16-bit string-table index; -1 is no text
  operand,  // an unsigned 16-bit operand code (a variable or a constant)
};

struct ArgumentFormat {
  std::string_view name;  // what the argument means, for readers and messages
  ArgumentType type = ArgumentType::u8;
};

inline constexpr std::size_t kMaxRecordArguments = 4;

struct RecordFormat {
  std::string_view name;   // of the kind ("bg", "obj_load"); empty for kind bytes the format leaves unused
  bool irregular = false;  // the layout is hand-written where the kind is written and read
  std::uint8_t count = 0;  // arguments of a regular kind
  std::array<ArgumentFormat, kMaxRecordArguments> arguments{};
  std::array<std::uint8_t, kMaxRecordArguments> positions{};  // byte position of each inside the arguments
  std::uint8_t size = 0;   // argument bytes of a regular kind

  bool regular() const { return !name.empty() && !irregular; }
};

// The format of a kind byte; unused kind bytes give a format with no name.
const RecordFormat& record_format(RecordKind kind);
const RecordFormat& record_format(std::uint8_t kind);

// Bytes an argument of `type` takes.
std::size_t argument_size(ArgumentType type);
std::string_view argument_type_name(ArgumentType type);

// "bg (16) argument 1 (picture: text)", for messages about a read or write.
std::string describe_argument(std::uint8_t kind, std::size_t n);

// The values of a regular record's arguments in order, each by its type:
// bytes 0-255, i16 and text signed, operands unsigned. Reading past the end
// gives 0 and sets the reader's `overrun`, as every ArgumentReader read does.
using ArgumentValues = std::array<int, kMaxRecordArguments>;
ArgumentValues read_arguments(const RecordFormat& format, ArgumentReader& reader);

}  // namespace quor
