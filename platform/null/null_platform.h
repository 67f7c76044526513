// A shell without a display: it records every call that would reach the OS,
// keeps the settings in memory, and keeps the state a person would see of
// the window. Its loop runs on a fake clock and hands the fly what a real
// shell would (the timer's ticks, the pointer, closes, the desktop's
// changes) from a queue the test fills; a test may also fire them by hand.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/embedded_frames.h"
#include "platform/events.h"
#include "platform/platform.h"

namespace wingabout {

// One thing that happens to the fly's window or its desktop, as a shell hears
// of it. Made by the functions below, queued with NullPlatform::QueueAt.
struct NullEvent {
  enum class Kind {
    Enter,            // the pointer comes onto the window
    Move,             // the pointer moves over it
    Press,            // a button goes down over it; the right one opens the menu
    Release,
    DoubleClick,      // two clicks of the left button
    CloseRequest,     // the window's close button, a signal, the session's end
    QueryEndSession,  // the session asks whether it may end
    Screens,          // monitors or work areas changed
    Scale,            // the display's scale changed
    FullScreen,       // a full-screen window came to the front, or went
    SettingsStored,   // another fly stored a setting
  };
  Kind What = Kind::Move;
  int X = 0, Y = 0;  // the pointer, in the window's own coordinates
  TShiftState Shift = 0;
  TMouseButton Button = TMouseButton::mbLeft;
  TCloseReason Reason = TCloseReason::crUser;
  std::optional<std::vector<Monitor>> Monitors{};  // Screens: the new ones; unset keeps them
  double NewScale = 1.0;
  bool InFront = false;                            // FullScreen
  std::optional<Rect> Area{};                      // FullScreen: where; unset: the first monitor
  std::string Name{};                              // SettingsStored: the name and the value now
  bool Value = false;

  static NullEvent Enter(int x, int y);
  static NullEvent Move(int x, int y);
  static NullEvent Press(TMouseButton button, int x, int y);
  static NullEvent Release(TMouseButton button, int x, int y);
  static NullEvent DoubleClick(int x, int y);
  static NullEvent CloseRequest(TCloseReason reason = TCloseReason::crUser);
  static NullEvent QueryEndSession();
  static NullEvent Screens(std::optional<std::vector<Monitor>> monitors);
  static NullEvent Scale(double scale);
  static NullEvent FullScreen(bool inFront, std::optional<Rect> area = std::nullopt);
  static NullEvent SettingsStored(std::string name, bool value);
};

// What a person sees of the fly's window.
struct NullWindow {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Shown = false;
  bool Above = false;       // kept above ordinary windows
  std::uint32_t Frame = 0;  // the FrameId of the picture it shows; 0 before the first
  friend bool operator==(const NullWindow&, const NullWindow&) = default;
};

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

class NullPlatform final : public Platform, public FrameSource {
 public:
  NullPlatform();
  NullPlatform(const NullPlatform&) = delete;
  NullPlatform& operator=(const NullPlatform&) = delete;
  ~NullPlatform() override = default;

  // --- the recorded world ----------------------------------------------------
  // One ShowFrame as the shell was asked it.
  struct Update {
    int X = 0, Y = 0;  // where the window's top-left corner was to go
    int Width = 0, Height = 0;
    std::uint32_t Frame = 0;  // the picture's FrameId
    std::uint8_t Opacity = 0;
    std::vector<std::uint8_t> PixelsCopy;  // the pixels as they were at the show
  };
  struct Box {
    std::string Title;
    std::string Text;
  };

  // Every call in order, e.g. "ShowFrame(1_1,960,540)", "MoveWindow(958,537)",
  // "StartTimer(412)".
  std::vector<std::string> Calls;
  // Off for a benchmark: no call or update is kept, so what a tick costs
  // (and allocates) is the core's alone.
  bool Recording = true;
  // What the shell has: Windows' steps unless a test says otherwise.
  ShellTraits Has{.HasTaskbarWindow = true, .AnimatedShow = true, .LayeredStyle = true};
  // The window as the shell was last told of it.
  int Left = 532, Top = 318, Width = 117, Height = 96;
  bool Visible = false;
  std::optional<bool> Topmost;
  bool TimerRunning = false;
  int TimerInterval = 0;
  bool Terminated = false;
  std::uint32_t ShownFrame = 0;  // the FrameId of the last show that went through
  std::vector<Update> Updates;
  // With Has.KeepsFrames: the frames shown with their pixels, which a show
  // by Id alone finds. Clearing it stands for a shell that let them go.
  std::set<std::uint32_t> Held;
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
  // A window that refuses per-pixel alpha, and the system's words for it.
  bool FailLayered = false;
  std::string ErrorText = "Access is denied.\r\n";
  bool FailUpdate = false;  // the picture does not reach the screen
  bool FailLaunch = false;
  // Called inside a message box or error report, as its nested message loop
  // would run; a test can fire ticks from here.
  std::function<void()> WhileModal;
  // How long each box stays open before the user presses OK, in the order
  // the boxes open; when none is left a box is closed at once.
  std::deque<int> BoxAnswers;
  // The item the user picks when the menu opens (by name); empty dismisses.
  std::string MenuChoice;
  // How the user answers each menu, in the order they open: after looking at
  // it AfterMs, picks Item (by name), or dismisses it when Item is empty.
  // When none is left a menu is answered at once with MenuChoice.
  struct MenuAnswer {
    int AfterMs = 0;
    std::string Item;
  };
  std::deque<MenuAnswer> MenuAnswers;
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

  // --- the loop ------------------------------------------------------------------
  // The fake clock, in milliseconds. It moves only while the loop runs (Run,
  // RunFor), from one event or tick to the next; no time passes inside a
  // handler. A box or menu answered after some time runs the loop meanwhile,
  // as a real one's nested loop does: ticks go on, the pointer's motion
  // reaches the fly, its clicks go to the box or menu. A close asked for
  // meanwhile ends the box or menu first; another fly's stored setting is
  // taken up once they are gone. Outside the loop every answer comes at once.
  std::int64_t Now = 0;
  // When the next tick falls due, while the timer runs. Ticks keep their
  // rhythm: the next is due an interval after the last was.
  std::optional<std::int64_t> TickDue;
  int Ticks = 0;                     // ticks the loop has delivered
  std::vector<bool> SessionAnswers;  // the fly's answer to each QueryEndSession
  // Queues an event for the loop to deliver at that time of the fake clock
  // (at once if it has passed). Events of one time come in the order queued,
  // and before a tick due then.
  void QueueAt(std::int64_t atMs, NullEvent event);
  void Queue(NullEvent event) { QueueAt(Now, std::move(event)); }
  // What Run and RunFor return when the fly has not ended.
  static constexpr int NotEnded = -1;
  // Runs the loop on for ms of fake time, as Run's loop would after the
  // fly's show: what falls due until then (that moment included) is
  // delivered, unless the fly ends first. Returns as Run does.
  int RunFor(FlyEvents& fly, std::int64_t ms);
  // What a person sees of the window now.
  NullWindow Window() const;

  void ClearCalls() { Calls.clear(); }
  // Puts a full-screen window in front or takes it away; a form that
  // watches hears of it, as from a real shell.
  void SetFullScreen(FlyEvents& form, bool inFront);
  // Where the full-screen window stands now, if there is one.
  std::optional<Rect> FullScreenRect();
  // Fires one timer tick by hand, if the timer is running, through the form;
  // the fake clock stays where it is.
  void FireTimer(FlyEvents& form);

  // --- Platform ------------------------------------------------------------
  // Shows the fly, then delivers what is queued, ticks in between, until the
  // fly ends (0: the window goes with it) or the queue is empty (NotEnded).
  ShellTraits Traits() const override { return Has; }
  int Run(FlyEvents& fly) override;
  void Terminate() override;
  std::string MakeLayered() override;
  ShowOutcome ShowFrame(int left, int top, const FramePicture& frame) override;
  void MoveWindow(int left, int top) override;
  void HideWindow() override;
  void ShowWindow() override;
  // Refused, as the base class does, where Has says the shell has no such step.
  void AnimateShow(int milliseconds) override;
  void SetTopmost(bool topmost) override;
  void LeaveTaskbar() override;
  // The primary monitor's work area when no MonitorList is set.
  Rect WorkArea();
  double DisplayScale() override { return Scale; }
  const std::vector<Monitor>& Monitors() override;
  void StartTimer(int intervalMs) override;
  void StopTimer() override;
  // Recorded as "ShowMessage(text)", "ShowErrorReport(text)", "LogError(text)".
  void Tell(MessageKind kind, std::string_view title, std::string_view text) override;
  const TMenuItem* TrackPopupMenu(const TPopupMenu& menu, int x, int y) override;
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

  int DecodeCount = 0;

 private:
  struct Queued {
    std::int64_t At;
    NullEvent Event;
  };

  void Record(std::string call);
  void Record(std::string_view name, int a);
  NullSettings& StoreInUse() { return SharedStore ? *SharedStore : Store; }
  void ReportFullScreen(FlyEvents& fly, bool inFront, std::optional<Rect> area);
  void OpenBox(std::vector<Box>& boxes, std::string_view kind, std::string_view title, std::string_view text);
  // Delivers what falls due until `until` (unset: until the queue is empty),
  // or less: until the fly ends, or inside a box or menu until a close is
  // asked for or `dismissed` is set.
  void Loop(std::optional<std::int64_t> until, const bool* dismissed);
  // A box's or menu's own loop, for as long as the user takes to answer.
  void Nested(int ms, const bool* dismissed);
  void Deliver(const NullEvent& event);
  int Outcome();

  EmbeddedFrames embedded_;
  std::vector<Monitor> monitors_;  // what Monitors last answered
  std::deque<Queued> queue_;       // in the order of their time
  FlyEvents* fly_ = nullptr;       // the fly the loop last ran
  int looping_ = 0;                // inside Run or RunFor
  int nested_ = 0;                 // boxes and menus open inside the loop
  std::optional<TCloseReason> closeRequest_;  // waits for the boxes and menus to go
  bool settingsPending_ = false;              // the same
};

}  // namespace wingabout
