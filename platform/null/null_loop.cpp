/*
 * Runs the fly on a fake clock, taking in turn whichever is due first: the front of a queue sorted
 * by time, or the timer's next tick. Run is the outermost loop and Nested that of an open box or
 * menu; both go through Pump and share clock, queue and timer. Closes and stored settings wait as
 * flags until no box is open.
 */
#include "platform/null/null_loop.h"

#include <algorithm>
#include <memory>

namespace wingabout {

NullEvent NullEvent::Enter(int x, int y) { return {.What = Kind::Enter, .X = x, .Y = y}; }
NullEvent NullEvent::Move(int x, int y) { return {.What = Kind::Move, .X = x, .Y = y}; }

NullEvent NullEvent::Press(TMouseButton button, int x, int y) {
  return {.What = Kind::Press, .X = x, .Y = y, .Button = button};
}

NullEvent NullEvent::Release(TMouseButton button, int x, int y) {
  return {.What = Kind::Release, .X = x, .Y = y, .Button = button};
}

NullEvent NullEvent::DoubleClick(int x, int y) { return {.What = Kind::DoubleClick, .X = x, .Y = y}; }
NullEvent NullEvent::CloseRequest(TCloseReason reason) { return {.What = Kind::CloseRequest, .Reason = reason}; }
NullEvent NullEvent::QueryEndSession() { return {.What = Kind::QueryEndSession}; }

NullEvent NullEvent::Screens(std::optional<std::vector<Monitor>> monitors) {
  return {.What = Kind::Screens, .Monitors = std::move(monitors)};
}

NullEvent NullEvent::Scale(double scale) { return {.What = Kind::Scale, .NewScale = scale}; }

NullEvent NullEvent::FullScreen(bool inFront, std::optional<Rect> area) {
  return {.What = Kind::FullScreen, .InFront = inFront, .Area = area};
}

NullEvent NullEvent::SettingsStored(std::string name, bool value) {
  return {.What = Kind::SettingsStored, .Name = std::move(name), .Value = value};
}

// ---------------------------------------------------------------------------
// NullLoop

namespace {

// Counts a loop as running for as long as it does, however it ends.
auto Inside(int& depth) {
  ++depth;
  constexpr auto leave = [](int* d) { --*d; };
  return std::unique_ptr<int, decltype(leave)>(&depth, leave);
}

}  // namespace

void NullLoop::Run(FlyEvents& fly, bool show, std::optional<std::int64_t> until) {
  fly_ = &fly;
  // Counted before Show, so a box the fly opens there gets its own loop; with looping_ at 0,
  // Nested would return at once.
  const auto running = Inside(looping_);
  if (show) fly.Show();
  Pump(until, nullptr);
}

void NullLoop::QueueAt(std::int64_t atMs, NullEvent event) {
  // Finds the first event later than atMs: a new 20 put into 10, 20, 30 lands behind the 20 queued
  // earlier.
  const auto after = std::upper_bound(queue_.begin(), queue_.end(), atMs,
                                      [](std::int64_t at, const Queued& q) { return at < q.At; });
  queue_.insert(after, Queued{atMs, std::move(event)});
}

void NullLoop::StartTimer(int intervalMs) {
  interval_ = intervalMs;
  // A period below a millisecond would stop the fake clock.
  TickDue = Now + std::max(intervalMs, 1);
}

void NullLoop::StopTimer() { TickDue.reset(); }

void NullLoop::Pump(std::optional<std::int64_t> until, const bool* dismissed) {
  while (!shell_.Ended()) {
    if (nested_ > 0) {
      if (closeRequest_ || (dismissed && *dismissed)) return;
    } else if (closeRequest_) {
      const TCloseReason reason = *closeRequest_;
      // Cleared first, or a box that Close opens would end at once on the same request.
      closeRequest_.reset();
      fly_->Close(reason);
      continue;
    } else if (settingsPending_) {
      settingsPending_ = false;
      fly_->SettingsChanged();
      continue;
    }
    std::optional<std::int64_t> limit = until;
    // Worked out anew each turn, so an event a handler queues prolongs the run. With a 40 ms timer
    // started at 0 and one event at 100, ticks come at 40 and 80, then the event.
    if (!limit && !queue_.empty()) limit = queue_.back().At;
    if (!limit) return;
    const std::optional<std::int64_t> eventAt =
        queue_.empty() ? std::nullopt : std::optional<std::int64_t>(std::max(queue_.front().At, Now));
    const bool event = eventAt && (!TickDue || *eventAt <= *TickDue);
    const std::optional<std::int64_t> next = event ? eventAt : TickDue;
    if (!next || *next > *limit) {
      // A box may have run the clock past this limit: opened at 40 for 30 ms under a limit of 50,
      // it leaves 70, which must stand.
      Now = std::max(Now, *limit);
      return;
    }
    Now = *next;
    if (event) {
      // Taken off the queue before delivery: the handler may open a box, whose own Pump would
      // otherwise deliver this event again.
      const NullEvent e = std::move(queue_.front().Event);
      queue_.pop_front();
      shell_.Deliver(*fly_, e);
    } else {
      // The next is due before the fly hears of this one, so a handler that
      // restarts or stops the timer has the last word.
      TickDue = Now + interval_;
      ++Ticks;
      fly_->TimerFired();
    }
  }
}

void NullLoop::Nested(int ms, const bool* dismissed) {
  if (looping_ == 0 || ms <= 0) return;
  const auto open = Inside(nested_);
  Pump(Now + ms, dismissed);
}

}  // namespace wingabout
