#pragma once
// An integer from a TOML node, whole floats included (18.0 is 18). The
// library's own conversion casts any float to an integer, which is
// undefined behaviour past the integer's range (40E95), so every integer a
// configuration holds is read through here.
#include <toml++/toml.h>

#include <cmath>
#include <cstdint>
#include <optional>

namespace quor {

inline std::optional<std::int64_t> toml_integer(const toml::node* node) {
  if (node == nullptr) return std::nullopt;
  if (const auto* whole = node->as_integer()) return whole->get();
  const auto* real = node->as_floating_point();
  if (real == nullptr) return std::nullopt;
  const double value = real->get();
  // Beyond 2^53 a double no longer holds every integer; far inside int64's range.
  constexpr double kExactLimit = 9007199254740992.0;
  if (!std::isfinite(value) || std::floor(value) != value || std::fabs(value) > kExactLimit) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

}  // namespace quor
