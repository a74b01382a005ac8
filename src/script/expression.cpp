/*
 * Evaluates script expressions held as a byte stream of operands, literals and operator tokens,
 * either as a condition that yields true or false or as an assignment that writes one variable.
 * Both modes share one left-to-right reader, which accumulates a left and a right side without
 * operator precedence and settles the outcome once the tokens end. Operand codes select a variable
 * or a random draw, so reading an expression can advance the random state kept with the variable
 * banks. Failures are reported through the engine and evaluation carries on with 0 or false.
 */
#include "script/expression.h"

#include <climits>

#include "core/engine.h"
#include "kit/bytes.h"
#include "script/compiled.h"
#include "script/debug.h"

namespace quor {
namespace {

constexpr int kMaxTokens = 256;

enum class Comparison : std::uint8_t { none, equal, not_equal, greater, greater_equal, less, less_equal, assign };

// Indexed by token minus expr::not_equal, so the order here must follow the token codes.
constexpr Comparison kComparisons[] = {Comparison::not_equal, Comparison::greater, Comparison::greater_equal,
                                       Comparison::less, Comparison::less_equal};

[[gnu::cold]] void report_out_of_range(Engine& e) { report_script_error(e, "変数範囲外エラー"); }
[[gnu::cold]] void report_bad_expression(Engine& e) { report_script_error(e, "式がおかしい"); }
[[gnu::cold]] void report_division_by_zero(Engine& e) { report_script_error(e, "0除算エラー"); }

// Codes below kCodeB are written directly and keep only 16 bits: 40000 is stored as -25536.
inline void store(Engine& e, int code, int value) {
  if (code >= 0 && code < kCodeB) {
    e.vars.v[static_cast<std::size_t>(code)] = static_cast<std::int16_t>(value);
  } else if (!write_variable(e.vars, code, value)) {
    report_out_of_range(e);
  }
}

// The first branch indexes without a lower bound check, so callers must pass a non-negative code.
inline int expression_operand(Engine& e, int code) {
  if (code < kCodeB) return e.vars.v[static_cast<std::size_t>(code)];
  if (code < kCodeConstant) return read_variable(e.vars, code);
  // kCodeConstant + 6 draws a number from 0 to 5. kCodeConstant itself is excluded because it
  // would make the divisor 0.
  if (code > kCodeConstant && code <= kCodeConstant + kRandomMax) return next_random(e.vars) % (code - kCodeConstant);
  report_out_of_range(e);
  return 0;
}

std::int32_t divide_or_remainder(Engine& e, std::int32_t a, std::uint8_t op, std::int32_t v) {
  if (v == 0) {
    report_division_by_zero(e);
    return 0;
  }
  // Dividing the smallest 32-bit integer by -1 overflows, so the negation is done unsigned and
  // wraps back to -2147483648; the remainder is 0 for any dividend.
  if (v == -1) return op == expr::divide ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a)) : 0;
  return op == expr::divide ? a / v : a % v;
}

inline std::int32_t apply(Engine& e, std::int32_t a, std::uint8_t op, std::int32_t v) {
  // Signed overflow is undefined in C++, so sums, differences and products go through unsigned:
  // 2147483647 + 1 gives -2147483648.
  auto ua = static_cast<std::uint32_t>(a), uv = static_cast<std::uint32_t>(v);
  switch (op) {
    case expr::add: return static_cast<std::int32_t>(ua + uv);
    case expr::subtract: return static_cast<std::int32_t>(ua - uv);
    case expr::multiply: return static_cast<std::int32_t>(ua * uv);
    case expr::bit_and: return a & v;
    case expr::bit_or: return a | v;
    default: return divide_or_remainder(e, a, op, v);
  }
}

bool compare(Engine& e, std::int32_t l, std::int32_t r, Comparison c) {
  switch (c) {
    case Comparison::equal:
    case Comparison::assign: return l == r;
    case Comparison::not_equal: return l != r;
    case Comparison::greater: return l > r;
    case Comparison::greater_equal: return l >= r;
    case Comparison::less: return l < r;
    case Comparison::less_equal: return l <= r;
    case Comparison::none: break;
  }
  report_bad_expression(e);
  return false;
}

// Where a reading of the tokens stands.
struct Evaluation {
  std::int32_t left = 0, right = 0;
  std::uint8_t op = 0;  // 0: none pending
  Comparison comparison = Comparison::none;
  // Set by a logical token; once set, it outranks the last comparison.
  int decision = -1;  // -1 none, 0 false, 1 true
  int target = -1;
};

// Reads tokens from `p` on; `assignment` selects the mode. A record holds at
// most 254 bytes of arguments, so the 256-token limit only matters for
// expressions handed in from elsewhere.
template <bool assignment>
[[gnu::noinline]] bool evaluate_from(Engine& e, const std::uint8_t* p, const std::uint8_t* const end, Evaluation s) {
  // Operators and brackets count towards the limit too. Reaching it leaves the loop just as the
  // end token does, whereas running out of bytes first is an error.
  for (int tokens = 0; tokens < kMaxTokens; ++tokens) {
    if (p == end) {
      report_bad_expression(e);
      return false;
    }
    std::uint8_t token = *p++;
    if (s.op == 0) s.op = expr::add;
    std::int32_t value;
    if (token < expr::byte_literal) {
      if (p == end) {
        report_bad_expression(e);
        return false;
      }
      // High byte first: 1 followed by 2 is code 258.
      int code = (token << 8) | *p++;
      // In an assignment the first operand code names the destination, so it is kept without being
      // read.
      if (assignment && s.target < 0) {
        s.target = code;
        continue;
      }
      value = expression_operand(e, code);
    } else if (token <= expr::long_literal) {
      int size = token == expr::byte_literal ? 1 : token == expr::short_literal ? 2 : 4;
      if (end - p < size) {
        report_bad_expression(e);
        return false;
      }
      const std::span<const std::uint8_t> literal(p, static_cast<std::size_t>(size));
      // A one-byte literal is unsigned, 0 to 255.
      value = size == 1 ? *p : size == 2 ? kit::read_i16(literal, 0) : kit::read_i32(literal, 0);
      p += size;
    } else if (token <= expr::remainder) {
      s.op = token;
      continue;
    } else if (token == expr::equal) {
      s.comparison = assignment ? Comparison::assign : Comparison::equal;
      continue;
    } else if (token <= expr::less_equal) {
      s.comparison = kComparisons[token - expr::not_equal];
      continue;
    } else if (token == expr::logical_and || token == expr::logical_or) {
      // There is no short circuit: tokens after a settled decision are still read, so their random
      // draws and errors still happen. With 0 == 1 && 2 == 2, the failed left part sets the
      // decision to 0 and the final comparison is not consulted.
      bool holds = compare(e, s.left, s.right, s.comparison);
      if (token == expr::logical_and && !holds) s.decision = 0;
      if (token == expr::logical_or && holds) s.decision = 1;
      s.left = s.right = 0;
      s.comparison = Comparison::none;
      s.op = 0;
      continue;
    } else if (token == expr::end) {
      break;
    } else {  // [ and ] only clear the pending operator
      s.op = 0;
      continue;
    }
    // Values join the side being built in reading order: 2 + 3 * 4 goes 0 + 2 = 2, then 5, then
    // 20.
    if (s.comparison == Comparison::none)
      s.left = apply(e, s.left, s.op, value);
    else
      s.right = apply(e, s.right, s.op, value);
  }
  if (s.comparison == Comparison::assign) {
    store(e, s.target, s.right);
    return false;
  }
  if (s.decision >= 0) return s.decision == 1;
  return compare(e, s.left, s.right, s.comparison);
}

}  // namespace

int next_random(VariableBanks& vars) {
  // The result is bits 16 to 30 of the new state, 0 to 32767; a state of 1 becomes 22695478 and
  // returns 346.
  vars.random_state = vars.random_state * 22695477u + 1u;
  return static_cast<int>((vars.random_state >> 16) & 0x7FFF);
}

int read_argument_operand(Engine& e, int code) {
  if (code >= 0 && code < kCodeConstant) return read_variable(e.vars, code);
  // Here codes from kCodeConstant up are plain numbers, not random ranges: kCodeConstant + 6 reads
  // as 6.
  if (code >= kCodeConstant && code < kCodeConstant + 10000) return code - kCodeConstant;
  report_out_of_range(e);
  return 0;
}

int read_expression_operand(Engine& e, int code) {
  if (code < 0) {
    report_out_of_range(e);
    return 0;
  }
  return expression_operand(e, code);
}

void write_script_variable(Engine& e, int code, int value) { store(e, code, value); }

bool evaluate_condition(Engine& e, std::span<const std::uint8_t> bytes) {
  return evaluate_from<false>(e, bytes.data(), bytes.data() + bytes.size(), {});
}

void evaluate_assignment(Engine& e, std::span<const std::uint8_t> bytes) {
  // The result is dropped, since an assignment returns false even when it succeeds.
  evaluate_from<true>(e, bytes.data(), bytes.data() + bytes.size(), {});
}

}  // namespace quor
