#pragma once
// The script variable banks, addressed by operand code, and the mark bit
// arrays kept in the system save. All banks start at zero.
//
//   bank  entries  width          codes
//   V     10000    signed 16      0-9999
//   B     30000    unsigned 8     10000-39999   (assignments ignored)
//   F     10000    1 bit          40000-49999
//   E     1000     1 bit          50000-50999   (assigning 0 leaves it set)
//   D     1000     signed 32      51000-51999
//   R     1000     signed 32      52000-52999
//   S     1000     signed 32      53000-53999   (system variables)
//   L     1000     signed 16      54000-54999
//   G     100      signed 32      55000-55099   (the settings record)
#include <array>
#include <cstdint>
#include <vector>

namespace quor {

constexpr int kCodeV = 0, kCodeB = 10000, kCodeF = 40000, kCodeE = 50000, kCodeD = 51000,
              kCodeR = 52000, kCodeS = 53000, kCodeL = 54000, kCodeG = 55000,
              kCodeConstant = 55100;  // 55100-65099 are the constants 0-9999 in arguments

constexpr int kReadMarkCount = 524288;
constexpr int kGalleryMarkBytes = 2048;

struct VariableBanks {
  std::vector<std::int16_t> v = std::vector<std::int16_t>(10000);
  std::vector<std::uint8_t> b = std::vector<std::uint8_t>(30000);
  std::vector<std::uint8_t> f = std::vector<std::uint8_t>(10000 / 8);
  std::vector<std::uint8_t> e = std::vector<std::uint8_t>(1000 / 8);
  std::vector<std::int32_t> d = std::vector<std::int32_t>(1000);
  std::vector<std::int32_t> r = std::vector<std::int32_t>(1000);
  std::vector<std::int32_t> s = std::vector<std::int32_t>(1000);
  std::vector<std::int16_t> l = std::vector<std::int16_t>(1000);
  std::vector<std::int32_t> g = std::vector<std::int32_t>(100);
  std::vector<std::uint8_t> read_marks = std::vector<std::uint8_t>(kReadMarkCount / 8);
  std::vector<std::uint8_t> gallery_marks = std::vector<std::uint8_t>(kGalleryMarkBytes);
  std::uint32_t random_state = 0;  // generator of the random operand, seeded at start-up
};

// True for a code that names a variable (0-55099).
constexpr bool is_variable_code(int code) { return code >= 0 && code < kCodeConstant; }

// The value of variable `code`; 0 for a code that names no variable.
int read_variable(const VariableBanks&, int code);
// Stores `value` by the bank's width and rule; false for a code that names no
// variable (nothing is written). Assignments to B are ignored but succeed.
bool write_variable(VariableBanks&, int code, int value);

// System variables S0-S999 by their number 53000-53999.
inline int& system_variable(VariableBanks& banks, int number) { return banks.s[number - kCodeS]; }
inline int system_variable(const VariableBanks& banks, int number) { return banks.s[number - kCodeS]; }
// Settings record G0-G99.
inline int& setting(VariableBanks& banks, int index) { return banks.g[index]; }
inline int setting(const VariableBanks& banks, int index) { return banks.g[index]; }

// Bit arrays: E flags, F flags, read marks, gallery marks. Out-of-range
// indexes read 0 and write nothing.
bool test_bit(const std::vector<std::uint8_t>& bits, int index);
void set_bit(std::vector<std::uint8_t>& bits, int index, bool on);

// Clears the per-game banks V, B, F, D, R, S and L (G and E stay).
void clear_game_banks(VariableBanks&);

}  // namespace quor
