// Timer1: a periodic timer with the classic component semantics.
#pragma once

namespace wingabout {

class Platform;

class TTimer {
 public:
  explicit TTimer(Platform& platform, int interval = 10) : platform_(platform), interval_(interval) {}

  int Interval() const { return interval_; }
  bool Enabled() const { return enabled_; }

  // Setting the period it already has changes nothing, so a running rhythm
  // goes on undisturbed; a new period while enabled restarts the timer.
  void SetInterval(int interval);
  // Enabling starts the timer (first tick one period from now); disabling
  // stops it. Setting the state it already has changes nothing.
  void SetEnabled(bool enabled);

 private:
  Platform& platform_;
  int interval_;
  bool enabled_ = false;
};

}  // namespace wingabout
