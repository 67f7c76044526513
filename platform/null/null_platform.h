// A shell without a display: it records every call that would reach the OS,
// keeps the settings in memory, and keeps the state a person would see of
// the window. Its loop runs on a fake clock and hands the fly what a real
// shell would from a queue the test fills; a test may also fire them by hand.
//
// Its parts, each with its own state:
//   World  what a test sets: the desktop, the program, failures, the user's
//          answers (null_world.h)
//   Seen   what a test observes: the calls, the window, the boxes (null_record.h)
//   Store  the settings store in memory (null_settings.h)
//   Loop   the loop on the fake clock with its queue of events (null_loop.h)
// The shell plays no system of its own: a test says which, Windows' steps
// or the Linux shells'.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/embedded_frames.h"
#include "platform/events.h"
#include "platform/null/null_loop.h"
#include "platform/null/null_record.h"
#include "platform/null/null_settings.h"
#include "platform/null/null_world.h"
#include "platform/platform.h"

namespace wingabout {

class NullPlatform final : public Platform, public FrameSource, private NullLoop::Shell {
 public:
  // What Windows' shell has: a taskbar window of its own, an animated first
  // show, the layered style as a step that can fail.
  static constexpr ShellTraits WindowsLike{.HasTaskbarWindow = true, .AnimatedShow = true, .LayeredStyle = true};
  // What the X11 and Wayland shells have: frames kept by the shell.
  static constexpr ShellTraits LinuxLike{.KeepsFrames = true};

  explicit NullPlatform(ShellTraits has);
  NullPlatform(const NullPlatform&) = delete;
  NullPlatform& operator=(const NullPlatform&) = delete;
  ~NullPlatform() override = default;

  using Update = NullRecord::Update;
  using Box = NullRecord::Box;
  using MenuAnswer = NullWorld::MenuAnswer;

  NullWorld World;
  NullRecord Seen;
  NullSettings Store;
  NullLoop Loop{*this};

  // What Run and RunFor return when the fly has not ended.
  static constexpr int NotEnded = -1;
  // Runs the loop on for ms of fake time, as Run's loop would after the
  // fly's show: what falls due until then (that moment included) is
  // delivered, unless the fly ends first. Returns as Run does.
  int RunFor(FlyEvents& fly, std::int64_t ms);
  // Puts a full-screen window in front or takes it away; a form that
  // watches hears of it, as from a real shell.
  void SetFullScreen(FlyEvents& form, bool inFront);
  // Where the full-screen window stands now, if there is one.
  std::optional<Rect> FullScreenRect();
  // Fires one timer tick by hand, if the timer is running, through the form;
  // the fake clock stays where it is.
  void FireTimer(FlyEvents& form);
  // The primary monitor's work area when no MonitorList is set.
  Rect WorkArea();

  // --- Platform ------------------------------------------------------------
  ShellTraits Traits() const override { return World.Has; }
  // Shows the fly, then delivers what is queued, ticks in between, until the
  // fly ends (0: the window goes with it) or the queue is empty (NotEnded).
  int Run(FlyEvents& fly) override;
  void Terminate() override;
  std::string MakeLayered() override;
  ShowOutcome ShowFrame(int left, int top, const FramePicture& frame) override;
  void MoveWindow(int left, int top) override;
  void HideWindow() override;
  void ShowWindow() override;
  // Refused, as the base class does, where World.Has says the shell has no such step.
  void AnimateShow(int milliseconds) override;
  void SetTopmost(bool topmost) override;
  void LeaveTaskbar() override;
  double DisplayScale() override { return World.Scale; }
  const std::vector<Monitor>& Monitors() override;
  void StartTimer(int intervalMs) override;
  void StopTimer() override;
  // Recorded as "ShowMessage(text)", "ShowErrorReport(text)", "LogError(text)".
  void Tell(MessageKind kind, std::string_view title, std::string_view text) override;
  const MenuEntry* TrackPopupMenu(std::span<const MenuEntry> menu, int x, int y) override;
  void DismissMenu() override;
  FrameSource& Frames() override { return *this; }
  // The program's frames, or a test's bytes in their place; decodes counted.
  std::span<const std::uint8_t> FindFrame(std::string_view name) override;
  DecodedPng DecodePng(std::span<const std::uint8_t> png) override;
  std::string ProgramPath() override;
  std::string FirstArgument() override;
  bool LaunchCopy(std::string_view argument) override;
  bool OpenAddress(std::string_view address) override;
  std::uint64_t ClockTicks() override;
  std::uint32_t ProcessId() override;
  int FliesRunning() override;
  SettingsStore& Settings() override;
  std::optional<Rect> WatchFullScreen() override;

 private:
  // NullLoop::Shell
  void Deliver(FlyEvents& fly, const NullEvent& event) override;
  bool Ended() const override { return Seen.Terminated; }

  void Record(std::string call);
  void Record(std::string_view name, int a);
  NullSettings& StoreInUse() { return World.SharedStore ? *World.SharedStore : Store; }
  void ReportFullScreen(FlyEvents& fly, bool inFront, std::optional<Rect> area);
  void OpenBox(std::vector<Box>& boxes, std::string_view kind, std::string_view title, std::string_view text);
  int Outcome();

  EmbeddedFrames embedded_;
  std::vector<Monitor> monitors_;  // what Monitors last answered
};

}  // namespace wingabout
