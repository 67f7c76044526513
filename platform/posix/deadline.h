// The timer's deadlines as a poll() loop keeps them, for every Linux shell.
// Pure, so the unit tests reach them.
#pragma once

#include <cstdint>
#include <optional>

namespace wingabout::posix {

// The tick after one due at `previous` (all in nanoseconds of CLOCK_MONOTONIC):
// one interval later, so the rhythm does not drift with handling time; but
// when that is already past (we fell a whole interval behind, e.g. after a
// suspend or a long modal) the rhythm restarts from `now`.
std::int64_t NextDeadline(std::int64_t previous, std::int64_t interval, std::int64_t now);

// Milliseconds poll() should wait for a deadline: rounded up so we never wake
// early and spin, 0 when due, -1 when there is no deadline.
int PollTimeoutMs(std::optional<std::int64_t> deadline, std::int64_t now);

}  // namespace wingabout::posix
