// Each monitor's refresh rate from its RandR mode, and the rate where the
// fly stands.
#include <gtest/gtest.h>

#include <vector>

#include "platform/x11/x11_refresh.h"

namespace wingabout::x11 {
namespace {

// The rate is the dot clock over hTotal times vTotal: 148,500,000 / (2200 * 1125) = 60. Interlace
// doubles the result (30 becomes 60), double scan halves it (59.94 becomes 29.97), and zero totals
// must give 0 rather than divide.
TEST(X11Refresh, AModesRateComesFromItsTimings) {
  struct Case {
    const char* what;
    unsigned long dotClock;
    unsigned hTotal, vTotal;
    bool interlace, doubleScan;
    double hz;
  };
  const Case cases[] = {
      {"1920x1080 at 60 (CEA)", 148'500'000, 2200, 1125, false, false, 60.0},
      {"1920x1080 at 144", 325'080'000, 2000, 1128, false, false, 144.1},
      {"1920x1080i: two fields a frame", 74'250'000, 2200, 1125, true, false, 60.0},
      {"320x200 doubled lines", 25'175'000, 800, 525, false, true, 29.97},
      {"no timings (a server that gives none)", 0, 0, 0, false, false, 0.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(RateOfMode(c.dotClock, c.hTotal, c.vTotal, c.interlace, c.doubleScan), c.hz, 0.05) << c.what;
}

TEST(X11Refresh, TheRateIsTheMonitorsAtThePoint) {
  // Each rectangle is left, top, right, bottom, with right and bottom exclusive: x = 1919 is the
  // first monitor's last column, and 1920 already belongs to the second.
  const std::vector<MonitorRate> rates{{{0, 0, 1920, 1080}, 60.0}, {{1920, 0, 3200, 1024}, 144.0}};
  EXPECT_EQ(RateAt(rates, 100, 100), 60.0);
  EXPECT_EQ(RateAt(rates, 1920, 0), 144.0) << "the left edge is the right monitor's";
  EXPECT_EQ(RateAt(rates, 1919, 1079), 60.0);
  EXPECT_EQ(RateAt(rates, 2000, 1050), 0.0) << "below the shorter monitor: none known";
  EXPECT_EQ(RateAt({}, 0, 0), 0.0);
}

}  // namespace
}  // namespace wingabout::x11
