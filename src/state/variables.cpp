/*
 * Maps operand codes to bank entries for reads and writes, and handles single bits of packed byte
 * arrays. Reading and writing walk the same ascending chain of bank limits, so the first limit
 * above the code picks the bank, and subtracting that bank's base gives the entry. The F and E
 * branches go through the bit functions. Clearing fills the vectors in place, so their sizes and
 * the valid indexes do not change.
 */
#include "state/variables.h"

#include <algorithm>

namespace quor {

// Bits run from the lowest of each byte: index 13 is bit 5 of byte 1. The negative test is needed
// because -1 / 8 rounds to 0 and would pass the size test.
bool test_bit(const std::vector<std::uint8_t>& bits, int index) {
  if (index < 0 || static_cast<std::size_t>(index / 8) >= bits.size()) return false;
  return (bits[index / 8] >> (index % 8)) & 1;
}

void set_bit(std::vector<std::uint8_t>& bits, int index, bool on) {
  if (index < 0 || static_cast<std::size_t>(index / 8) >= bits.size()) return;
  auto mask = static_cast<std::uint8_t>(1u << (index % 8));
  if (on)
    bits[index / 8] |= mask;
  else
    bits[index / 8] &= static_cast<std::uint8_t>(~mask);
}

int read_variable(const VariableBanks& banks, int code) {
  if (code < 0) return 0;
  if (code < kCodeB) return banks.v[code];
  if (code < kCodeF) return banks.b[code - kCodeB];
  if (code < kCodeE) return test_bit(banks.f, code - kCodeF);
  if (code < kCodeD) return test_bit(banks.e, code - kCodeE);
  if (code < kCodeR) return banks.d[code - kCodeD];
  if (code < kCodeS) return banks.r[code - kCodeR];
  if (code < kCodeL) return banks.s[code - kCodeS];
  if (code < kCodeG) return banks.l[code - kCodeL];
  if (code < kCodeConstant) return banks.g[code - kCodeG];
  return 0;
}

bool write_variable(VariableBanks& banks, int code, int value) {
  if (code < 0 || code >= kCodeConstant) return false;
  if (code < kCodeB) {
    // The cast keeps the low 16 bits: 40000 is stored as -25536.
    banks.v[code] = static_cast<std::int16_t>(value);
  } else if (code < kCodeF) {
    // B is read-only to scripts.
  } else if (code < kCodeE) {
    set_bit(banks.f, code - kCodeF, value != 0);
  } else if (code < kCodeD) {
    if (value != 0) set_bit(banks.e, code - kCodeE, true);
  } else if (code < kCodeR) {
    banks.d[code - kCodeD] = value;
  } else if (code < kCodeS) {
    banks.r[code - kCodeR] = value;
  } else if (code < kCodeL) {
    banks.s[code - kCodeS] = value;
  } else if (code < kCodeG) {
    banks.l[code - kCodeL] = static_cast<std::int16_t>(value);
  } else {
    banks.g[code - kCodeG] = value;
  }
  return true;
}

// random_state and both mark arrays also keep their contents.
void clear_game_banks(VariableBanks& banks) {
  std::fill(banks.v.begin(), banks.v.end(), 0);
  std::fill(banks.b.begin(), banks.b.end(), 0);
  std::fill(banks.f.begin(), banks.f.end(), 0);
  std::fill(banks.d.begin(), banks.d.end(), 0);
  std::fill(banks.r.begin(), banks.r.end(), 0);
  std::fill(banks.s.begin(), banks.s.end(), 0);
  std::fill(banks.l.begin(), banks.l.end(), 0);
}

}  // namespace quor
