// The pacing of the walk's pictures: which 10-ms steps go on the screen at
// once on monitors of different rates, and when a held one is due.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/draw/pacing.h"

namespace wingabout::draw {
namespace {

constexpr std::int64_t kMs = 1'000'000;

// Steps at 0, 10, 20 ... ms: "x" shown at once, "." held.
std::string Pattern(double hz, int steps, std::int64_t jitterNs = 0) {
  FramePacer pacer;
  pacer.SetRate(hz);
  std::string shown;
  for (int i = 0; i < steps; ++i) shown += pacer.ShowNow(i * 10 * kMs + (i % 2 ? jitterNs : 0)) ? 'x' : '.';
  return shown;
}

TEST(FramePacer, ShowsAtMostOneStepPerRefresh) {
  struct Case {
    const char* what;
    double hz;
    std::int64_t jitterNs;
    const char* shown;
  };
  const Case cases[] = {
      {"60 Hz: every other step (50 a second, never more than 60)", 60, 0, "x.x.x.x.x."},
      {"60 Hz, ticks a millisecond late", 60, 1 * kMs, "x.x.x.x.x."},
      {"100 Hz: every step", 100, 0, "xxxxxxxxxx"},
      {"144 Hz: every step", 144, 0, "xxxxxxxxxx"},
      {"30 Hz: one step in four", 30, 0, "x...x...x."},
      {"no rate known: 60 Hz", 0, 0, "x.x.x.x.x."},
      {"an absurd rate: 60 Hz", 1e9, 0, "x.x.x.x.x."},
  };
  for (const Case& c : cases) EXPECT_EQ(Pattern(c.hz, 10, c.jitterNs), c.shown) << c.what;
}

TEST(FramePacer, AHeldStepIsDueARefreshAfterTheLastShown) {
  FramePacer pacer;
  EXPECT_TRUE(pacer.ShowNow(0)) << "the first picture goes at once";
  EXPECT_FALSE(pacer.ShowNow(10 * kMs));
  EXPECT_EQ(pacer.Due(), FramePacer::kDefaultPeriodNs);
  // The run ended on the held step: the shell shows it when it is due, and
  // the next one waits a refresh from then.
  pacer.Shown(pacer.Due());
  EXPECT_FALSE(pacer.ShowNow(20 * kMs));
  EXPECT_TRUE(pacer.ShowNow(40 * kMs));
}

}  // namespace
}  // namespace wingabout::draw
