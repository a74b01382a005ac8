#pragma once
// Simple assignments: V = VALUE, then + or - VALUE pairs, then the end, where
// every VALUE is a V variable or a byte literal. They read and write nothing
// but the V bank and report nothing, and they are most of what scripts run,
// so the interpreter finds them when it loads a script and then runs them
// without the general reading's checks and bookkeeping (with the same
// result).
#include <cstdint>
#include <span>

#include "core/engine.h"
#include "script/compiled.h"

namespace quor {

// Shapes of simple assignments; the two most frequent get their own way.
enum SimpleShape : std::uint8_t {
  kNotSimple = 0,
  kSimpleAny = 1,          // any simple assignment
  kSimpleLiteral = 2,      // V = n
  kSimpleAddLiteral = 3,   // V = V + n
  kSimpleSubtractLiteral = 4,  // V = V - n
};

// The shape of an assignment record's expression bytes (kNotSimple unless the
// whole simple assignment, its end included, lies inside `bytes`).
inline SimpleShape simple_assignment_shape(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* p = bytes.data();
  const std::uint8_t* const end = p + bytes.size();
  if (bytes.size() < 5 || p[2] != expr::equal || ((p[0] << 8) | p[1]) >= kCodeB) return kNotSimple;
  for (p += 3; p != end;) {
    const std::uint8_t token = *p;
    if (token == expr::end) break;
    if (token == expr::add || token == expr::subtract) {
      ++p;
      continue;
    }
    if (token > expr::byte_literal || end - p < 2) return kNotSimple;
    if (token < expr::byte_literal && ((token << 8) | p[1]) >= kCodeB) return kNotSimple;
    p += 2;
  }
  if (p == end) return kNotSimple;
  const std::uint8_t* q = bytes.data();
  const std::size_t used = static_cast<std::size_t>(p - q) + 1;
  if (used == 6 && q[3] == expr::byte_literal) return kSimpleLiteral;
  if (used == 9 && q[3] < expr::byte_literal && q[6] == expr::byte_literal) {
    if (q[5] == expr::add) return kSimpleAddLiteral;
    if (q[5] == expr::subtract) return kSimpleSubtractLiteral;
  }
  return kSimpleAny;
}

// Runs the expression bytes `p` of a record whose shape is not kNotSimple.
[[gnu::always_inline]] inline void run_simple_assignment(Engine& e, const std::uint8_t* p, SimpleShape shape) {
  std::int16_t* const v = e.vars.v.data();
  const unsigned target = (p[0] << 8) | p[1];
  switch (shape) {
    case kSimpleLiteral:
      v[target] = p[4];
      return;
    case kSimpleAddLiteral:
      v[target] = static_cast<std::int16_t>(v[(p[3] << 8) | p[4]] + p[7]);
      return;
    case kSimpleSubtractLiteral:
      v[target] = static_cast<std::int16_t>(v[(p[3] << 8) | p[4]] - p[7]);
      return;
    default:
      break;
  }
  std::uint32_t right = 0;
  std::uint32_t negate = 0;  // all ones while the pending operator is -
  for (p += 3;;) {
    const std::uint8_t token = *p;
    std::uint32_t value;
    if (token < expr::byte_literal) {
      value = static_cast<std::uint32_t>(static_cast<std::int32_t>(v[(token << 8) | p[1]]));
    } else if (token == expr::byte_literal) {
      value = p[1];
    } else if (token == expr::end) {
      break;
    } else {
      negate = token == expr::subtract ? ~0u : 0u;
      ++p;
      continue;
    }
    right += (value ^ negate) - negate;
    p += 2;
  }
  v[target] = static_cast<std::int16_t>(right);
}

}  // namespace quor
