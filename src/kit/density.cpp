// The density factor from the display's dpi and the environment
// (density.h has the rules). Only plain decimal text is read: a sign, blank,
// exponent or trailing text makes a setting count as unset, so that a typo
// never becomes a huge or tiny window.
#include "kit/density.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "kit/kit.h"
#include "kit/platform.h"

namespace quor::kit {

namespace {

constexpr double kSteps = 4;           // quarters
constexpr double kDpiTolerance = 1.0 / 16;  // of a factor, toward the next quarter

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

double clamped(double factor) { return std::clamp(factor, kMinDensity, kMaxDensity); }

}  // namespace

std::optional<double> plain_positive_decimal(std::string_view text) {
  std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  if (!all_digits(whole)) return std::nullopt;
  if (point != std::string_view::npos && !all_digits(text.substr(point + 1))) return std::nullopt;
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0)
    return std::nullopt;
  return value;
}

double density_factor(const DensityReading& reading) {
  if (auto value = plain_positive_decimal(reading.quor_scale))
    return clamped(std::round(*value * kSteps) / kSteps);
  if (all_digits(reading.gdk_scale)) {
    if (auto value = plain_positive_decimal(reading.gdk_scale)) return clamped(*value);
  }
  if (!std::isfinite(reading.dpi) || reading.dpi <= 0 || reading.dpi > kMaxTrustedDpi) return kMinDensity;
  double ratio = reading.dpi / kOrdinaryDpi;
  return clamped(std::floor((ratio + kDpiTolerance) * kSteps) / kSteps);
}

double xft_dpi(std::string_view resources) {
  constexpr std::string_view kName = "Xft.dpi:";
  std::size_t start = 0;
  while (start < resources.size()) {
    std::size_t end = std::min(resources.find('\n', start), resources.size());
    std::string_view line = resources.substr(start, end - start);
    start = end + 1;
    if (line.substr(0, kName.size()) != kName) continue;
    line.remove_prefix(kName.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    return plain_positive_decimal(line).value_or(0.0);
  }
  return 0;
}

double density_scale(Kit& kit) { return kit.platform ? kit.platform->density_scale() : kMinDensity; }

}  // namespace quor::kit
