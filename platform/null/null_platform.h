// A shell without a display: it records every call that would reach the OS,
// keeps the settings in memory, and lets a test fire the timer, the mouse and
// the menu by hand.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace wingabout {

// The settings store, in memory. Names compare without regard to case, as
// in the registry. A value holds a number or, to stand for data of the wrong
// type, text.
class NullSettings final : public SettingsStore {
 public:
  struct Value {
    bool IsNumber = true;
    std::uint32_t Number = 0;
    std::string Text;  // the stored data when it is not a number
  };

  bool OpenKey() override;
  bool ValueExists(std::string_view name) override;
  ReadResult ReadBool(std::string_view name) override;
  bool WriteBool(std::string_view name, bool value) override;
  void CloseKey() override;
  bool WriteLogonEntry(std::string_view programPath) override;
  void DeleteLogonEntry() override;
  LogonSwitch ReadLogonSwitch() override;
  bool Lock() override;
  void Unlock() override;

  // The stored values, by their name as last written.
  std::map<std::string, Value> Values;
  std::optional<std::string> LogonEntry;  // the command that runs at logon
  bool LogonSwitchedOff = false;          // the desktop switched the entry off
  bool KeyOpen = false;
  int OpenCount = 0;
  int CloseCount = 0;
  int WriteCount = 0;  // writes asked for, refused ones included
  int StoredCount = 0;  // writes that changed what was stored
  bool Locked = false;
  // What the store was asked, in order: "lock", "unlock", "read <name>",
  // "write <name>", "logon entry", "no logon entry".
  std::vector<std::string> Log;

  // Failures to play back, as a real store can fail.
  bool FailOpen = false;                 // the key cannot be opened or created
  std::vector<std::string> FailWrites;   // names whose write is refused
  bool FailLogonWrite = false;
  bool LockedElsewhere = false;          // another fly holds the lock for good

  void SetNumber(const std::string& name, std::uint32_t number);
  void SetText(const std::string& name, const std::string& text);
  const Value* Find(std::string_view name) const;

 private:
  std::map<std::string, Value>::iterator Lookup(std::string_view name);
};

class NullPlatform final : public Platform {
 public:
  NullPlatform();

  // --- the recorded world ----------------------------------------------------
  struct Update {
    LayeredUpdate Args;                // Pixels points into PixelsCopy
    std::vector<std::uint8_t> PixelsCopy;
  };
  struct Box {
    std::string Title;
    std::string Text;
  };

  // Every call in order, e.g. "SetWindowLeft(960)", "StartTimer(412)".
  std::vector<std::string> Calls;
  // Off for a benchmark: no call or update is kept, so what a tick costs
  // (and allocates) is the core's alone.
  bool Recording = true;
  int Left = 532, Top = 318, Width = 117, Height = 96;
  bool Layered = false;
  bool Visible = false;
  std::optional<bool> Topmost;
  bool TimerRunning = false;
  int TimerInterval = 0;
  bool Terminated = false;
  std::vector<Update> Updates;
  std::vector<Box> Messages;
  std::vector<Box> ErrorReports;
  std::vector<Box> Logged;             // errors written to the log, not shown
  std::vector<std::string> Launches;   // the argument of each launched copy
  std::vector<std::string> Addresses;  // addresses opened
  NullSettings Store;
  // Several flies, one user: when set, the settings live here instead.
  NullSettings* SharedStore = nullptr;

  // --- the simulated world -----------------------------------------------------
  int ScreenW = 1920, ScreenH = 1080;
  Rect Area{0, 0, 1920, 1040};
  double Scale = 1.0;  // what DisplayScale answers (not recorded: asked every tick)
  // Several monitors; when unset, one primary monitor of ScreenW x ScreenH
  // at the origin whose work area is Area.
  std::optional<std::vector<Monitor>> MonitorList;
  std::string Program = "/opt/wingabout/wingabout";
  std::string Argument;
  std::uint64_t Clock = 12345;
  std::uint32_t Pid = 4242;
  bool FailMakeLayered = false;
  std::uint32_t LayeredErrorCode = 5;
  std::string ErrorText = "Access is denied.\r\n";
  bool FailUpdate = false;
  bool FailLaunch = false;
  // Called inside a message box or error report, as its nested message loop
  // would run; a test can fire ticks from here.
  std::function<void()> WhileModal;
  // The item the user picks when the menu opens (by name); empty dismisses.
  std::string MenuChoice;
  // Called while the menu is open, as its loop would run; a test can fire
  // ticks from here. A DismissMenu meanwhile makes the menu return nothing.
  std::function<void()> WhileMenuOpen;
  bool MenuOpen = false;
  bool MenuDismissed = false;
  // What FliesRunning answers: this fly alone unless a test says more.
  int Flies = 1;
  // Frames: the program's own unless a test swaps in other bytes.
  std::map<std::string, std::vector<std::uint8_t>> FrameOverrides;

  // A full-screen window with the focus, and whether the form watches for
  // one. The watch's start is not among the Calls: it asks, it does not act.
  // The window covers FullScreenArea, the whole first monitor unless a test
  // says otherwise.
  bool FullScreen = false;
  std::optional<Rect> FullScreenArea;
  bool WatchingFullScreen = false;

  void ClearCalls() { Calls.clear(); }
  // Puts a full-screen window in front or takes it away; a form that
  // watches hears of it, as from a real shell.
  void SetFullScreen(FlyEvents& form, bool inFront);
  // Where the full-screen window stands now, if there is one.
  std::optional<Rect> FullScreenRect();
  // Fires one timer tick, if the timer is running, through the form.
  void FireTimer(FlyEvents& form);

  // --- Platform ------------------------------------------------------------
  int Run(FlyEvents& fly) override;
  int WindowLeft() override;
  int WindowTop() override;
  void SetWindowLeft(int left) override;
  void SetWindowTop(int top) override;
  void SetWindowWidth(int width) override;
  void SetWindowHeight(int height) override;
  bool MakeLayered(std::uint32_t& errorCode) override;
  std::string SystemErrorText(std::uint32_t errorCode) override;
  bool UpdateLayered(const LayeredUpdate& update) override;
  void SetTopmost(bool topmost) override;
  void HideApplicationWindow() override;
  void SetOwnerToDesktop() override;
  void AnimateShow(int milliseconds) override;
  void ShowPlain() override;
  void Terminate() override;
  // The primary monitor's work area when no MonitorList is set.
  Rect WorkArea();
  double DisplayScale() override { return Scale; }
  const std::vector<Monitor>& Monitors() override;
  void StartTimer(int intervalMs) override;
  void StopTimer() override;
  void ShowMessage(std::string_view title, std::string_view text) override;
  void ShowErrorReport(std::string_view title, std::string_view text) override;
  void LogError(std::string_view title, std::string_view text) override;
  const TMenuItem* TrackPopupMenu(const TPopupMenu& menu, int x, int y) override;
  void DismissMenu() override;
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
  void HideWindow() override;

  int DecodeCount = 0;

 private:
  void Record(std::string call);
  void Record(std::string_view name, int a);
  std::vector<Monitor> monitors_;  // what Monitors last answered
};

}  // namespace wingabout
