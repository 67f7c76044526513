// A shell that counts every call the fly makes into it and hands each on to
// another shell: what crossing the boundary costs a tick, in calls.
#pragma once

#include "platform/platform.h"

namespace wingabout::bench {

// Stands between the fly and a real shell: each override adds one to a running total and then
// forwards its arguments unchanged to the wrapped shell, whose result goes back as it came. Draws
// are also tallied on their own, so a caller can tell a tick that drew from one that only moved
// the window. Neither total is ever reset, so a measurement reads them before and after a tick and
// takes the difference.
class CountingShell final : public Platform {
 public:
  explicit CountingShell(Platform& inner) : in_(inner) {}

  // Reading a total is not itself counted, so a bench may read between ticks without disturbing
  // the figures.
  long Calls() const { return calls_; }
  long Shows() const { return shows_; }

  // The comma operator counts first, then yields the inner shell's result; the reference-returning
  // overrides below pass on the inner object itself, so calls made on that object are not counted.
  ShellTraits Traits() const override { return ++calls_, in_.Traits(); }
  int Run(FlyEvents& fly) override { return ++calls_, in_.Run(fly); }
  void Terminate() override { ++calls_, in_.Terminate(); }
  ShowOutcome ShowFrame(int left, int top, const FramePicture& frame) override {
    // A draw raises both totals: a tick that makes one ShowFrame and one StartTimer adds 2 to
    // Calls() and 1 to Shows().
    ++shows_;
    return ++calls_, in_.ShowFrame(left, top, frame);
  }
  void MoveWindow(int left, int top) override { ++calls_, in_.MoveWindow(left, top); }
  void HideWindow() override { ++calls_, in_.HideWindow(); }
  void ShowWindow() override { ++calls_, in_.ShowWindow(); }
  void AnimateShow(int ms) override { ++calls_, in_.AnimateShow(ms); }
  std::string MakeLayered() override { return ++calls_, in_.MakeLayered(); }
  void SetTopmost(bool topmost) override { ++calls_, in_.SetTopmost(topmost); }
  void LeaveTaskbar() override { ++calls_, in_.LeaveTaskbar(); }
  double DisplayScale() override { return ++calls_, in_.DisplayScale(); }
  const std::vector<Monitor>& Monitors() override { return ++calls_, in_.Monitors(); }
  void StartTimer(int intervalMs) override { ++calls_, in_.StartTimer(intervalMs); }
  void StopTimer() override { ++calls_, in_.StopTimer(); }
  void Tell(MessageKind kind, std::string_view title, std::string_view text) override {
    ++calls_, in_.Tell(kind, title, text);
  }
  const MenuEntry* TrackPopupMenu(std::span<const MenuEntry> menu, int x, int y) override {
    return ++calls_, in_.TrackPopupMenu(menu, x, y);
  }
  void DismissMenu() override { ++calls_, in_.DismissMenu(); }
  FrameSource& Frames() override { return ++calls_, in_.Frames(); }
  std::string ProgramPath() override { return ++calls_, in_.ProgramPath(); }
  std::string FirstArgument() override { return ++calls_, in_.FirstArgument(); }
  bool LaunchCopy(std::string_view argument) override { return ++calls_, in_.LaunchCopy(argument); }
  bool OpenAddress(std::string_view address) override { return ++calls_, in_.OpenAddress(address); }
  std::uint64_t ClockTicks() override { return ++calls_, in_.ClockTicks(); }
  std::uint32_t ProcessId() override { return ++calls_, in_.ProcessId(); }
  int FliesRunning() override { return ++calls_, in_.FliesRunning(); }
  SettingsStore& Settings() override { return ++calls_, in_.Settings(); }
  std::optional<Rect> WatchFullScreen() override { return ++calls_, in_.WatchFullScreen(); }

 private:
  // Not owned: the wrapped shell must outlive this one.
  Platform& in_;
  // Mutable because Traits() is const and still has to count.
  mutable long calls_ = 0;
  long shows_ = 0;
};

}  // namespace wingabout::bench
