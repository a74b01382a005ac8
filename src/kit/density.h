#pragma once
// The display's density: how many window-system pixels stand for one pixel
// of an ordinary (96 dpi) desktop. The standard window shows each game pixel
// at that many window pixels, so that on a high-density display the game
// keeps the size it has on an ordinary one and its text stays sharp instead
// of being enlarged by the desktop afterwards.
//
// Where the factor comes from, first match wins:
//   QUOR_SCALE  a decimal number (digits, optionally '.' and digits), for
//               this engine alone; rounded to the nearest quarter;
//   GDK_SCALE   a whole number, as desktop users already set it for their
//               other programs;
//   the dpi     the display's dots per inch against 96, rounded down to a
//               quarter unless within 1/16 of the next (a 120 dpi desktop,
//               "125 %", gives 1.25; a monitor that reports 101 dpi from its
//               measured size stays at 1).
// Every result lies in 1 .. 4 (a value outside is clamped). A setting that is
// not such a number, or is 0, is ignored and the next source decides; a dpi
// that is unknown, not finite or above kMaxTrustedDpi (a broken monitor
// size) counts for nothing, giving 1.
#include <optional>
#include <string_view>

namespace quor::kit {

struct Kit;

constexpr double kMinDensity = 1.0, kMaxDensity = 4.0;
constexpr double kOrdinaryDpi = 96.0;
constexpr double kMaxTrustedDpi = 960.0;

struct DensityReading {
  double dpi = 0;               // the display's horizontal dpi; 0 or less: unknown
  std::string_view quor_scale;  // the environment's QUOR_SCALE; empty: unset
  std::string_view gdk_scale;   // the environment's GDK_SCALE; empty: unset
};

double density_factor(const DensityReading&);

// "D+" or "D+.D+" read as a number above 0; anything else (a sign, blank,
// exponent, trailing text, 0) is none.
std::optional<double> plain_positive_decimal(std::string_view text);

// The dpi the X desktop chose: the "Xft.dpi" line of the server's resource
// text (desktops set it when the player picks a scale); 0 when there is no
// such line or its value is not a plain positive number.
double xft_dpi(std::string_view resources);

// The density of the display the window is on (or opens on): the SDL
// backend reads the display and the environment once; the headless one
// takes its options' dpi and no environment, so that runs repeat anywhere.
double density_scale(Kit&);

}  // namespace quor::kit
