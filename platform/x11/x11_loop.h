// The event loop: it sleeps in poll() on the X socket, the pipe a
// termination signal writes to, the settings file's watch and the timer's
// deadline, and tells the fly (FlyEvents) what happened. Events go first to
// an open menu or box, then to the part of the shell they concern.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/events.h"
#include "platform/posix/settings_watch.h"
#include "platform/posix/signal_pipe.h"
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
  void Terminate() { terminated_ = true; }
  // (Re)starts the timer: the first tick `intervalMs` from now.
  void StartTimer(int intervalMs);
  void StopTimer() { deadline_.reset(); }

  // Waits for the next event, signal or tick and handles it; `modal` (if
  // any) sees every event first.
  void Pump(ModalWindow* modal);
  // Whether a nested loop should give up: a close was requested or the
  // program is ending.
  bool ShouldLeaveModal() const { return closeRequested_ || terminated_ || connection_.Lost(); }

 private:
  void HandleEvent(XEvent& event, bool modal);
  void HandleFlyEvent(XEvent& event, bool modal);
  void FireTimerIfDue();
  static int OnIoError(Display* display);

  X11Connection& connection_;
  FlyWindow& window_;
  Screens& screens_;
  FullScreenWatch& fullScreen_;
  FlyEvents* fly_ = nullptr;  // while Run runs
  posix::SettingsWatch settingsWatch_;
  posix::SignalPipe signals_;  // SIGTERM, SIGINT, SIGHUP: the session ends
  UnseenWatch unseen_{connection_, screens_};  // the screen saver, a locker, DPMS, the bus

  // --- the timer (CLOCK_MONOTONIC, ns) ---
  std::optional<std::int64_t> deadline_;
  std::int64_t interval_ = 0;

  // --- what ends the loop ---
  bool terminated_ = false;
  bool closeRequested_ = false;
  bool sessionEnding_ = false;    // the close was asked for by a signal
  bool settingsChanged_ = false;  // another fly wrote the settings file

  // --- the last left press, for a double-click ---
  Time lastLeftPress_ = 0;
  bool haveLeftPress_ = false;
};

}  // namespace wingabout::x11
