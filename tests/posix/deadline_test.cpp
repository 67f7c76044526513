// The timer's deadlines a poll() loop keeps.
#include "platform/posix/deadline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace wingabout::posix {
namespace {

TEST(TimerDeadlines, KeepsRhythmAndResyncsWhenAWholeIntervalLate) {
  constexpr std::int64_t ms = 1'000'000;
  struct Case {
    std::int64_t previous, now, next;
  };
  const Case cases[] = {
      {100 * ms, 100 * ms, 110 * ms},            // on time
      {100 * ms, 103 * ms, 110 * ms},            // handled late: the rhythm holds
      {100 * ms, 109 * ms + 999'999, 110 * ms},  // just inside the interval
      {100 * ms, 110 * ms, 120 * ms},            // a whole interval late: resync
      {100 * ms, 500 * ms, 510 * ms},            // long stall: no burst of catch-up ticks
  };
  for (const Case& c : cases) EXPECT_EQ(NextDeadline(c.previous, 10 * ms, c.now), c.next) << c.now;
}

TEST(TimerDeadlines, PollTimeoutRoundsUp) {
  constexpr std::int64_t ms = 1'000'000;
  EXPECT_EQ(PollTimeoutMs(std::nullopt, 5), -1);
  EXPECT_EQ(PollTimeoutMs(10 * ms, 10 * ms), 0);
  EXPECT_EQ(PollTimeoutMs(10 * ms, 11 * ms), 0);
  EXPECT_EQ(PollTimeoutMs(10 * ms, 0), 10);
  EXPECT_EQ(PollTimeoutMs(10 * ms + 1, 0), 11);
  EXPECT_EQ(PollTimeoutMs(10 * ms, 9 * ms + 1), 1);
}

}  // namespace
}  // namespace wingabout::posix
