#include "platform/wayland/wl_loop.h"

#include <errno.h>
#include <poll.h>

#include "platform/posix/deadline.h"
#include "platform/posix/process.h"
#include "platform/wayland/wl_connection.h"
#include "platform/wayland/wl_fly.h"
#include "platform/wayland/wl_seat.h"

#include <wayland-client.h>

namespace wingabout::wayland {

// Shows the fly, then pumps until Terminate; the fly leaves the screen
// after.
int EventLoop::Run(FlyEvents& fly, const std::string& settingsPath) {
  heard_.Attach(&fly);
  // What the desktop's bus says holds at the start is told before the
  // fly's first show, so a fly started on a locked screen first appears at
  // the unlock.
  bus_.Start([this](Unseen cause, bool holds) { heard_.ScreenUnseen(cause, holds); });
  heard_.Deliver();
  flags_.RunMain(fly, settingsPath, [this] { Pump(nullptr); });
  fly_.Leave();
  if (connection_.display() && !connection_.Lost()) wl_display_flush(connection_.display());
  heard_.Attach(nullptr);
  return 0;
}

void EventLoop::CatchSignals() {
  flags_.CatchSignals([this] { connection_.MarkLost(); });
}

bool EventLoop::ShouldLeaveModal() const {
  return flags_.CloseRequested() || flags_.Terminated() || connection_.Lost();
}

void EventLoop::Pump(ModalSurface* modal) {
  ModalSurface* const outer = seat_.SetModal(modal);
  if (!connection_.Lost())
    Round();
  else if (!heard_.Fly())
    flags_.Terminate();
  heard_.Deliver();
  const std::int64_t now = posix::MonotonicNs();
  flags_.FireTimerIfDue(heard_.Fly(), now);
  fly_.WatchCover(now);
  heard_.Deliver();
  seat_.SetModal(outer);
}

// One round: send what is pending, sleep in poll() until the compositor, a
// signal, the settings or the timer wakes us, then dispatch all of it.
void EventLoop::Round() {
  wl_display* display = connection_.display();
  const auto lost = [this] {
    connection_.MarkLost();
    flags_.RequestClose(true);
  };
  fly_.Flush();
  while (wl_display_prepare_read(display) != 0)
    if (wl_display_dispatch_pending(display) < 0) break;
  if (wl_display_flush(display) < 0 && errno != EAGAIN) lost();
  pollfd fds[4] = {{wl_display_get_fd(display), POLLIN, 0}, flags_.SignalEntry(), flags_.WatchEntry(),
                   {bus_.fd(), POLLIN, 0}};
  std::optional<std::int64_t> wake = flags_.Deadline();
  if (const std::optional<std::int64_t> cover = fly_.CoverWake(); cover && (!wake || *cover < *wake)) wake = cover;
  // What the fly is still to hear is told at once, after a look at what has come.
  const int timeout = heard_.Empty() ? posix::PollTimeoutMs(wake, posix::MonotonicNs()) : 0;
  const int ready = poll(fds, 4, timeout);
  if (ready > 0 && fds[0].revents) {
    if (wl_display_read_events(display) < 0) lost();
  } else {
    wl_display_cancel_read(display);
  }
  if (!connection_.Lost() && wl_display_dispatch_pending(display) < 0) lost();
  if (ready > 0) flags_.Heard(fds[1], fds[2]);
  if (ready > 0 && (fds[3].revents & POLLIN)) bus_.Dispatch();
}

}  // namespace wingabout::wayland
