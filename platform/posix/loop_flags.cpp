#include "platform/posix/loop_flags.h"

#include <unistd.h>

#include "platform/posix/close_watchdog.h"
#include "platform/posix/deadline.h"
#include "platform/posix/process.h"

namespace wingabout::posix {

void LoopFlags::Heard(const pollfd& signal, const pollfd& watch) {
  if ((signal.revents & POLLIN) && signals_.Drain()) RequestClose(true);
  if ((watch.revents & POLLIN) && watch_.Drain()) settingsChanged_ = true;
}

void LoopFlags::CatchSignals(std::function<void()> markLost) {
  signals_.Catch();
  StartCloseWatchdog([this, markLost = std::move(markLost)] {
    if (!running_) return;
    markLost();
    running_->Close(TCloseReason::crSession);
  });
}

bool LoopFlags::TellMainLoop(FlyEvents& fly) {
  if (closeRequested_) {
    closeRequested_ = false;
    // At the session's end the close is the loop's or the watchdog's, never
    // both: where the watchdog has it, this thread waits for the exit.
    if (sessionEnding_ && !ClaimSessionClose())
      for (;;) pause();
    fly.Close(sessionEnding_ ? TCloseReason::crSession : TCloseReason::crUser);
    return true;
  }
  if (settingsChanged_) {
    settingsChanged_ = false;
    fly.SettingsChanged();
  }
  return false;
}

// A session's end outweighs a user's close still waiting beside it.
void LoopFlags::RequestClose(bool sessionEnding) {
  closeRequested_ = true;
  sessionEnding_ = sessionEnding_ || sessionEnding;
}

void LoopFlags::StartTimer(int intervalMs) {
  interval_ = static_cast<std::int64_t>(intervalMs > 0 ? intervalMs : 1) * 1'000'000;
  deadline_ = MonotonicNs() + interval_;
}

void LoopFlags::FireTimerIfDue(FlyEvents* fly, std::int64_t now) {
  if (!deadline_ || !fly || now < *deadline_) return;
  deadline_ = NextDeadline(*deadline_, interval_, now);
  fly->TimerFired();
}

}  // namespace wingabout::posix
