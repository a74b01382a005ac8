#pragma once
// Operands and expressions of the story script.
//
// Operand codes name a variable of a bank (state/variables.h), a constant in
// command arguments (55100-65099: the value is code - 55100) or, in
// expressions, a random value (55101-57000, Q1-Q1900: a value below
// code - 55100). Q1900 is read as a random value like the other Q codes: the
// compiler accepts it, so the reader takes it too. Code 55100 in an
// expression (a random value below 0) names nothing: it reports
// "変数範囲外エラー" and reads 0, like every other code that names nothing.
//
// Expressions have no precedence: operators apply left to right as they come,
// a pending operator applies to every following operand until another one
// replaces it (so V1 - 2 = V2 compares V1 - 2 with 0 - V2), and && and ||
// each take a decision that the last of them wins. Arithmetic is 32-bit and
// wraps; division and remainder truncate toward zero. A division or
// remainder by 0 gives 0 and reports "0除算エラー". An expression whose bytes
// end before its end token is reported ("式がおかしい") and is false; a
// truncated assignment stores nothing.
#include <cstdint>
#include <span>

namespace quor {

struct Engine;
struct VariableBanks;

// The random operand's generator: state := state * 22695477 + 1, result bits
// 16-30 of the new state (0-32767).
int next_random(VariableBanks&);

// Operand values by the argument rules and by the expression rules; codes
// that name nothing report "変数範囲外エラー" and read 0.
int read_argument_operand(Engine&, int code);
int read_expression_operand(Engine&, int code);
// Stores by the bank's width and rule; codes from 55100 up report and store
// nothing.
void write_script_variable(Engine&, int code, int value);

// Evaluates the expression at the start of `bytes`.
bool evaluate_condition(Engine&, std::span<const std::uint8_t> bytes);
void evaluate_assignment(Engine&, std::span<const std::uint8_t> bytes);

// True for an expression of the end token alone (an option that is always
// offered).
inline bool is_empty_expression(std::span<const std::uint8_t> bytes) {
  return !bytes.empty() && bytes[0] == 0xFF;
}

}  // namespace quor
