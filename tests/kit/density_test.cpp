// The display's density factor from its dpi and the environment.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kit/density.h"
#include "kit/headless/headless.h"
#include "kit/kit.h"

namespace quor::kit {
namespace {

TEST(Density, FactorFromTheDpiAndTheEnvironment) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    double dpi;
    const char* quor_scale;
    const char* gdk_scale;
    double factor;
  } cases[] = {
      // The dpi alone, against 96, in quarters rounded down unless close.
      {0, "", "", 1.0},
      {-96, "", "", 1.0},
      {nan, "", "", 1.0},
      {infinity, "", "", 1.0},
      {72, "", "", 1.0},        // a low-density display is not shrunk
      {96, "", "", 1.0},
      {101, "", "", 1.0},       // a measured size a little off
      {109, "", "", 1.0},       // 1.135: not yet 1.25
      {118, "", "", 1.25},      // 1.229: within 1/16 of 1.25
      {120, "", "", 1.25},      // "125 %"
      {144, "", "", 1.5},
      {163, "", "", 1.75},      // a 27-inch 4K monitor, 1.698
      {168, "", "", 1.75},
      {192, "", "", 2.0},
      {191.9, "", "", 2.0},
      {288, "", "", 3.0},
      {384, "", "", 4.0},
      {500, "", "", 4.0},       // clamped
      {960, "", "", 4.0},
      {961, "", "", 1.0},       // a monitor that reports an absurd size
      // QUOR_SCALE wins over everything, in quarters, within 1 .. 4.
      {192, "1", "", 1.0},
      {96, "2", "", 2.0},
      {96, "1.5", "3", 1.5},
      {96, "1.3", "", 1.25},
      {96, "1.4", "", 1.5},
      {96, "0.5", "", 1.0},
      {96, "9", "", 4.0},
      {96, "99999999999999999999999", "", 4.0},
      {96, "2.", "", 1.0},      // not a plain decimal: ignored
      // Nonsense is ignored and the next source decides.
      {192, "0", "", 2.0},
      {192, "0.0", "", 2.0},
      {192, "-2", "", 2.0},
      {192, "+2", "", 2.0},
      {192, " 2", "", 2.0},
      {192, "2x", "", 2.0},
      {192, ".5", "", 2.0},
      {192, "1e2", "", 2.0},
      {192, "nan", "", 2.0},
      {192, "inf", "", 2.0},
      {192, "1,5", "", 2.0},
      // GDK_SCALE, a whole number, before the dpi.
      {96, "", "2", 2.0},
      {192, "", "1", 1.0},
      {96, "", "3", 3.0},
      {96, "", "7", 4.0},
      {96, "", "0", 1.0},
      {192, "", "1.5", 2.0},    // GTK reads whole numbers only
      {192, "", "abc", 2.0},
      {96, "junk", "2", 2.0},
  };
  for (const Case& c : cases) {
    DensityReading reading{c.dpi, c.quor_scale, c.gdk_scale};
    EXPECT_DOUBLE_EQ(density_factor(reading), c.factor)
        << "dpi " << c.dpi << ", QUOR_SCALE '" << c.quor_scale << "', GDK_SCALE '" << c.gdk_scale << "'";
  }
}

TEST(Density, DesktopDpiFromTheXResources) {
  struct Case {
    const char* resources;
    double dpi;
  } cases[] = {
      {"", 0},
      {"Xft.dpi:\t192\n", 192},
      {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
      {"Xft.dpi: 120", 120},          // no newline at the end
      {"Xft.dpi:\t96 \r\n", 96},
      {"Xft.dpi:\t120.5\n", 120.5},
      {"Xft.dpiX:\t192\n", 0},       // another name
      {"xterm*Xft.dpi:\t192\n", 0},  // another program's
      {"Xft.dpi:\n", 0},
      {"Xft.dpi:\tlarge\n", 0},
      {"Xft.dpi:\t-192\n", 0},
      {"Xft.dpi:\t0\n", 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(xft_dpi(c.resources), c.dpi) << "'" << c.resources << "'";
}

// The headless display turns its dpi into the factor by the same rule and
// reads no environment, so that a developer's GDK_SCALE changes no run.
TEST(Density, HeadlessDisplayTakesItsDpiAndNotTheEnvironment) {
  const char* saved = std::getenv("GDK_SCALE");
  std::string kept = saved != nullptr ? saved : "";
  setenv("GDK_SCALE", "3", 1);
  for (double dpi : {0.0, 144.0, 192.0}) {
    Kit kit;
    HeadlessOptions options;
    options.dpi = dpi;
    kit.platform = make_headless_platform(options);
    EXPECT_DOUBLE_EQ(density_scale(kit), density_factor({dpi, {}, {}})) << dpi;
  }
  if (saved != nullptr) setenv("GDK_SCALE", kept.c_str(), 1);
  else unsetenv("GDK_SCALE");
  Kit bare;
  EXPECT_DOUBLE_EQ(density_scale(bare), 1.0);
}

}  // namespace
}  // namespace quor::kit
