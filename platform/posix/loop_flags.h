// What both Linux shells' loops keep beside their display's socket: the
// pipe the termination signals write to, the watch on the settings file,
// what ends the loop, and the timer's deadline. The shell polls these with
// its socket and hands back what poll() said.
#pragma once

#include <poll.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/events.h"
#include "platform/posix/settings_watch.h"
#include "platform/posix/signal_pipe.h"

namespace wingabout::posix {

class LoopFlags {
 public:
  LoopFlags() = default;
  LoopFlags(const LoopFlags&) = delete;
  LoopFlags& operator=(const LoopFlags&) = delete;

  // Routes SIGTERM, SIGINT and SIGHUP into the pipe; before the display
  // opens. Should the loop then be stuck inside the display library when a
  // signal comes, the close watchdog closes the fly for the session's end in
  // its place, after `markLost` (which tells the shell to touch the display
  // no more), never waiting on the display.
  void CatchSignals(std::function<void()> markLost);

  // The entries poll() waits on beside the display's (a descriptor of -1,
  // which poll() skips, where there is no pipe or no watch).
  pollfd SignalEntry() const { return {signals_.fd(), POLLIN, 0}; }
  pollfd WatchEntry() const { return {watch_.fd(), POLLIN, 0}; }
  // What poll() said of those two: a signal is a close for the session's
  // end; a save by another fly is news for the main loop.
  void Heard(const pollfd& signal, const pollfd& watch);

  // The main loop: the fly's first show, then from now on every fly's save
  // of `settingsPath` reaches this one too, and `round` runs until
  // Terminate. A close asked for and the settings other flies wrote reach
  // the fly here, between rounds, never under an open menu or box.
  template <typename Round>
  void RunMain(FlyEvents& fly, const std::string& settingsPath, Round&& round) {
    running_ = &fly;
    fly.Show();
    watch_.Start(settingsPath);
    while (!terminated_)
      if (!TellMainLoop(fly)) round();
    running_ = nullptr;
  }
  // The main loop's own news: a close asked for, else the settings another
  // fly wrote. True when it told the fly of a close (the loop then looks
  // again at whether it ends).
  bool TellMainLoop(FlyEvents& fly);

  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  // A close for the user (the window's close button) or for the session's
  // end (a signal, the display gone).
  void RequestClose(bool sessionEnding);
  bool CloseRequested() const { return closeRequested_; }

  // (Re)starts the timer: the first tick `intervalMs` from now, at least a
  // millisecond apart.
  void StartTimer(int intervalMs);
  void StopTimer() { deadline_.reset(); }
  std::optional<std::int64_t> Deadline() const { return deadline_; }
  // Ticks on a fixed rhythm: the next deadline is set before the fly runs,
  // so a handler that restarts or stops the timer has the last word.
  void FireTimerIfDue(FlyEvents* fly, std::int64_t now);

 private:
  SignalPipe signals_;
  FlyEvents* running_ = nullptr;  // inside RunMain, for the watchdog
  SettingsWatch watch_;
  std::optional<std::int64_t> deadline_;  // CLOCK_MONOTONIC, ns
  std::int64_t interval_ = 0;
  bool terminated_ = false;
  bool closeRequested_ = false;
  bool sessionEnding_ = false;    // the close was asked for by a signal or a lost display
  bool settingsChanged_ = false;  // another fly wrote the settings file
};

}  // namespace wingabout::posix
