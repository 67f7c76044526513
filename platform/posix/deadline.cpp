#include "platform/posix/deadline.h"

namespace wingabout::posix {

// Keeps the rhythm unless it can no longer be kept.
std::int64_t NextDeadline(std::int64_t previous, std::int64_t interval, std::int64_t now) {
  const std::int64_t next = previous + interval;
  return next > now ? next : now + interval;
}

// Rounds up: waking a fraction of a millisecond early would mean a second,
// empty wake-up right after.
int PollTimeoutMs(std::optional<std::int64_t> deadline, std::int64_t now) {
  if (!deadline) return -1;
  if (*deadline <= now) return 0;
  const std::int64_t ms = (*deadline - now + 999'999) / 1'000'000;
  return ms > 86'400'000 ? 86'400'000 : static_cast<int>(ms);
}

}  // namespace wingabout::posix
