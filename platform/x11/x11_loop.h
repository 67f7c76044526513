// The event loop: it sleeps in poll() on the X socket, the pipe a
// termination signal writes to, the settings file's watch and the timer's
// deadline, and tells the fly (FlyEvents) what happened. Events go first to
// an open menu or box, then to the part of the shell they concern; what the
// fly is to hear waits in a queue until the round's reading is over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/events.h"
#include "platform/posix/double_click.h"
#include "platform/posix/fly_queue.h"
#include "platform/posix/loop_flags.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_unseen.h"

namespace wingabout::x11 {

class FlyWindow;
class Screens;
class FullScreenWatch;

// A window that runs its own nested loop (the menu, a message box). It sees
// every event first; what it leaves goes on to the fly.
class ModalWindow {
 public:
  virtual ~ModalWindow() = default;
  // True when the event was for this window and has been handled.
  virtual bool HandleEvent(XEvent& event) = 0;
  // Ends the loop as if the user had dismissed the window, letting go at
  // once of what it holds (grabs) and taking it off the screen.
  virtual void Dismiss() {}
};

class EventLoop {
 public:
  EventLoop(X11Connection& connection, FlyWindow& window, Screens& screens, FullScreenWatch& fullScreen);
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // Routes the termination signals into the loop, lets the kernel reap the
  // flies we start, and makes a lost display end the session; before the
  // connection opens.
  void CatchSignals();
  // Creates the fly's window, shows the fly and runs until Terminate;
  // `settingsPath` is the file whose writes by other flies are followed.
  int Run(FlyEvents& fly, const std::string& settingsPath);
  void Terminate() { flags_.Terminate(); }
  // (Re)starts the timer: the first tick `intervalMs` from now.
  void StartTimer(int intervalMs) { flags_.StartTimer(intervalMs); }
  void StopTimer() { flags_.StopTimer(); }

  // Waits for the next event, signal or tick and handles it; `modal` (if
  // any) sees every event first.
  void Pump(ModalWindow* modal);
  // Whether a nested loop should give up: a close was requested or the
  // program is ending.
  bool ShouldLeaveModal() const {
    return flags_.CloseRequested() || flags_.Terminated() || connection_.Lost();
  }

 private:
  void HandleEvent(XEvent& event, bool modal);
  void HandleFlyEvent(XEvent& event, bool modal);
  static int OnIoError(Display* display);

  X11Connection& connection_;
  FlyWindow& window_;
  Screens& screens_;
  FullScreenWatch& fullScreen_;
  FlyEvents* fly_ = nullptr;  // while Run runs
  posix::LoopFlags flags_;     // signals, the settings watch, the timer, what ends the loop
  posix::FlyQueue heard_;      // what the fly hears once the round's reading is over
  posix::DoubleClick doubleClick_;
  UnseenWatch unseen_{connection_, screens_};  // the screen saver, a locker, DPMS, the bus
};

}  // namespace wingabout::x11
