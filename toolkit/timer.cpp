/*
 * Passes changes of period and state on to the platform's timer; a period set while disabled is
 * kept until the timer is enabled.
 */
#include "toolkit/timer.h"

#include "platform/platform.h"

namespace wingabout {

void TTimer::SetInterval(int interval) {
  if (interval == interval_) return;
  interval_ = interval;
  if (enabled_) {
    platform_.StopTimer();
    platform_.StartTimer(interval_);
  }
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled_)
    platform_.StartTimer(interval_);
  else
    platform_.StopTimer();
}

}  // namespace wingabout
