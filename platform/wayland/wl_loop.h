// The event loop: it sleeps in poll() on the compositor's socket, the pipe a
// termination signal writes to, the settings file's watch, the timer's
// deadline and the cover watch's, and tells the fly what happened once each
// round's dispatch is over.
#pragma once

#include <string>

#include "platform/events.h"
#include "platform/posix/fly_queue.h"
#include "platform/posix/loop_flags.h"
#include "platform/posix/session_bus.h"

namespace wingabout::wayland {

class WaylandConnection;
class FlySurfaces;
class Seat;
class ModalSurface;

class EventLoop {
 public:
  EventLoop(WaylandConnection& connection, FlySurfaces& fly, Seat& seat, posix::FlyQueue& heard)
      : connection_(connection), fly_(fly), seat_(seat), heard_(heard) {}
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // Routes the termination signals into the loop; before the connection
  // opens. A close the loop cannot take up, stuck on a silent compositor,
  // the watchdog saves as when the compositor is gone.
  void CatchSignals();
  // Shows the fly and runs until Terminate; `settingsPath` is the file
  // whose writes by other flies are followed.
  int Run(FlyEvents& fly, const std::string& settingsPath);
  void Terminate() { flags_.Terminate(); }
  void StartTimer(int intervalMs) { flags_.StartTimer(intervalMs); }
  void StopTimer() { flags_.StopTimer(); }

  // Waits for the next event, signal or tick and handles it; `modal` (if
  // any) sees the pointer on its surface and every key first.
  void Pump(ModalSurface* modal);
  // Whether a nested loop should give up: a close was requested or the
  // program is ending.
  bool ShouldLeaveModal() const;

 private:
  void Round();

  WaylandConnection& connection_;
  FlySurfaces& fly_;
  Seat& seat_;
  posix::FlyQueue& heard_;
  posix::LoopFlags flags_;  // signals, the settings watch, the timer, what ends the loop
  posix::SessionBus bus_;   // the desktop's lock and screen saver
};

}  // namespace wingabout::wayland
