// When the input shape is renewed after the fly's window last changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/x11/x11_renewal.h"

namespace wingabout::x11 {
namespace {

constexpr std::int64_t kMs = 1'000'000;

// The renewals a loop that looks at `times` makes, after a change at 0.
std::vector<std::int64_t> RenewalsAt(ShapeRenewal& renewal, const std::vector<std::int64_t>& times) {
  std::vector<std::int64_t> made;
  for (const std::int64_t t : times)
    if (renewal.Take(t)) made.push_back(t);
  return made;
}

TEST(ShapeRenewal, FourRenewalsFollowTheLastChangeThenNone) {
  // Four: each takes the pixel out or puts it back, so it is back after them.
  static_assert(ShapeRenewal::kRenewals % 2 == 0);
  ShapeRenewal renewal;
  EXPECT_FALSE(renewal.Due());
  renewal.Changed(0);
  ASSERT_TRUE(renewal.Due());
  EXPECT_EQ(*renewal.Due(), 50 * kMs);
  std::vector<std::int64_t> looks;
  for (std::int64_t t = 0; t <= 5000 * kMs; t += kMs) looks.push_back(t);
  EXPECT_EQ(RenewalsAt(renewal, looks), (std::vector<std::int64_t>{50 * kMs, 150 * kMs, 400 * kMs, 1000 * kMs}));
  EXPECT_FALSE(renewal.Due());
}

TEST(ShapeRenewal, AWalkPushesThemBackSoAWalkingFlySendsNone) {
  ShapeRenewal renewal;
  for (std::int64_t t = 0; t < 2000 * kMs; t += 10 * kMs) {
    renewal.Changed(t);
    EXPECT_FALSE(renewal.Take(t + 5 * kMs)) << "at " << t / kMs << " ms";
  }
  // The walk's last step at 1990 ms: the renewals follow it.
  EXPECT_EQ(*renewal.Due(), 1990 * kMs + ShapeRenewal::kGapsNs[0]);
}

TEST(ShapeRenewal, ALateLoopStillSpacesTheNextFromIt) {
  // Two shapes that reach the compositor together count as one: a loop that
  // wakes after several were due makes one now and the next a gap later.
  ShapeRenewal renewal;
  renewal.Changed(0);
  EXPECT_TRUE(renewal.Take(800 * kMs));
  EXPECT_FALSE(renewal.Take(801 * kMs));
  EXPECT_EQ(*renewal.Due(), 800 * kMs + ShapeRenewal::kGapsNs[1]);
}

TEST(ShapeRenewal, StopEndsThemAndAChangeStartsThemAgain) {
  ShapeRenewal renewal;
  renewal.Changed(0);
  EXPECT_TRUE(renewal.Take(60 * kMs));
  renewal.Stop();
  EXPECT_FALSE(renewal.Due());
  EXPECT_FALSE(renewal.Take(10'000 * kMs));
  renewal.Changed(20'000 * kMs);
  EXPECT_EQ(*renewal.Due(), 20'050 * kMs);
}

}  // namespace
}  // namespace wingabout::x11
