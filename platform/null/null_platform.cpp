#include "platform/null/null_platform.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/events.h"
#include "toolkit/menu.h"

namespace wingabout {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

// ---------------------------------------------------------------------------
// NullSettings

std::map<std::string, NullSettings::Value>::iterator NullSettings::Lookup(std::string_view name) {
  return std::find_if(Values.begin(), Values.end(), [&](const auto& kv) { return SameName(kv.first, name); });
}

const NullSettings::Value* NullSettings::Find(std::string_view name) const {
  for (const auto& [key, value] : Values)
    if (SameName(key, name)) return &value;
  return nullptr;
}

void NullSettings::SetNumber(const std::string& name, std::uint32_t number) {
  auto it = Lookup(name);
  if (it != Values.end()) Values.erase(it);
  Values[name] = Value{true, number, {}};
}

void NullSettings::SetText(const std::string& name, const std::string& text) {
  auto it = Lookup(name);
  if (it != Values.end()) Values.erase(it);
  Values[name] = Value{false, 0, text};
}

bool NullSettings::OpenKey() {
  ++OpenCount;
  KeyOpen = !FailOpen;
  return KeyOpen;
}

bool NullSettings::ValueExists(std::string_view name) { return KeyOpen && Lookup(name) != Values.end(); }

ReadResult NullSettings::ReadBool(std::string_view name) {
  Log.push_back("read " + std::string(name));
  auto it = Lookup(name);
  if (!KeyOpen || it == Values.end()) return {ReadStatus::GetFailed, false};
  const Value& v = it->second;
  if (v.IsNumber) return {ReadStatus::Ok, v.Number != 0};
  // Like a 4-byte read of the registry: data longer than the buffer cannot
  // be fetched at all, shorter data of another type is the wrong type.
  // Text is stored with its terminating zero.
  return {v.Text.size() + 1 > 4 ? ReadStatus::GetFailed : ReadStatus::InvalidType, false};
}

bool NullSettings::WriteBool(std::string_view name, bool value) {
  ++WriteCount;
  Log.push_back("write " + std::string(name));
  if (!KeyOpen) return false;
  // Already stored exactly so (the same name, a number, 1 or 0): nothing to write.
  const auto same = Values.find(std::string(name));
  if (same != Values.end() && same->second.IsNumber && same->second.Number == (value ? 1u : 0u)) return true;
  if (std::find(FailWrites.begin(), FailWrites.end(), name) != FailWrites.end()) return false;
  ++StoredCount;
  SetNumber(std::string(name), value ? 1u : 0u);
  return true;
}

void NullSettings::CloseKey() {
  ++CloseCount;
  KeyOpen = false;
}

bool NullSettings::WriteLogonEntry(std::string_view programPath) {
  Log.push_back("logon entry");
  if (FailLogonWrite) return false;
  LogonEntry = "\"" + std::string(programPath) + "\"";
  LogonSwitchedOff = false;
  return true;
}

void NullSettings::DeleteLogonEntry() {
  Log.push_back("no logon entry");
  LogonEntry.reset();
  LogonSwitchedOff = false;
}

LogonSwitch NullSettings::ReadLogonSwitch() {
  if (!LogonEntry) return LogonSwitch::Absent;
  return LogonSwitchedOff ? LogonSwitch::Off : LogonSwitch::On;
}

bool NullSettings::Lock() {
  if (Locked || LockedElsewhere) return false;
  Log.push_back("lock");
  Locked = true;
  return true;
}

void NullSettings::Unlock() {
  Log.push_back("unlock");
  Locked = false;
}

// ---------------------------------------------------------------------------
// NullEvent

NullEvent NullEvent::Enter(int x, int y) { return {.What = Kind::Enter, .X = x, .Y = y}; }
NullEvent NullEvent::Move(int x, int y) { return {.What = Kind::Move, .X = x, .Y = y}; }

NullEvent NullEvent::Press(TMouseButton button, int x, int y) {
  return {.What = Kind::Press, .X = x, .Y = y, .Button = button};
}

NullEvent NullEvent::Release(TMouseButton button, int x, int y) {
  return {.What = Kind::Release, .X = x, .Y = y, .Button = button};
}

NullEvent NullEvent::DoubleClick(int x, int y) { return {.What = Kind::DoubleClick, .X = x, .Y = y}; }
NullEvent NullEvent::CloseRequest(TCloseReason reason) { return {.What = Kind::CloseRequest, .Reason = reason}; }
NullEvent NullEvent::QueryEndSession() { return {.What = Kind::QueryEndSession}; }

NullEvent NullEvent::Screens(std::optional<std::vector<Monitor>> monitors) {
  return {.What = Kind::Screens, .Monitors = std::move(monitors)};
}

NullEvent NullEvent::Scale(double scale) { return {.What = Kind::Scale, .NewScale = scale}; }

NullEvent NullEvent::FullScreen(bool inFront, std::optional<Rect> area) {
  return {.What = Kind::FullScreen, .InFront = inFront, .Area = area};
}

NullEvent NullEvent::SettingsStored(std::string name, bool value) {
  return {.What = Kind::SettingsStored, .Name = std::move(name), .Value = value};
}

// ---------------------------------------------------------------------------
// NullPlatform

NullPlatform::NullPlatform() = default;

void NullPlatform::Record(std::string call) {
  if (Recording) Calls.push_back(std::move(call));
}

// "Name(a)", built only when recording: a benchmark's tick pays nothing for it.
void NullPlatform::Record(std::string_view name, int a) {
  if (Recording) Calls.push_back(std::string(name) + "(" + std::to_string(a) + ")");
}

void NullPlatform::FireTimer(FlyEvents& form) {
  if (TimerRunning) form.TimerFired();
}

void NullPlatform::SetFullScreen(FlyEvents& form, bool inFront) { ReportFullScreen(form, inFront, FullScreenArea); }

// A watching fly hears of each change, as from a real shell, and of nothing else.
void NullPlatform::ReportFullScreen(FlyEvents& fly, bool inFront, std::optional<Rect> area) {
  if (FullScreen == inFront && FullScreenArea == area) return;
  FullScreen = inFront;
  FullScreenArea = area;
  if (WatchingFullScreen) fly.FullScreenWindow(FullScreenRect());
}

std::optional<Rect> NullPlatform::FullScreenRect() {
  if (!FullScreen) return std::nullopt;
  if (FullScreenArea) return FullScreenArea;
  // Asked as a shell knows it, not through Monitors(): nothing is recorded.
  return MonitorList ? MonitorList->front().Bounds : Rect{0, 0, ScreenW, ScreenH};
}

// ---------------------------------------------------------------------------
// The loop

namespace {

// Counts a loop as running for as long as it does, however it ends.
auto Inside(int& depth) {
  ++depth;
  constexpr auto leave = [](int* d) { --*d; };
  return std::unique_ptr<int, decltype(leave)>(&depth, leave);
}

}  // namespace

int NullPlatform::Run(FlyEvents& fly) {
  Record("Run");
  fly_ = &fly;
  const auto running = Inside(looping_);
  fly.Show();
  Loop(std::nullopt, nullptr);
  return Outcome();
}

int NullPlatform::RunFor(FlyEvents& fly, std::int64_t ms) {
  fly_ = &fly;
  const auto running = Inside(looping_);
  Loop(Now + ms, nullptr);
  return Outcome();
}

int NullPlatform::Outcome() {
  if (!Terminated) return NotEnded;
  // The program ends, and its window with it.
  Visible = false;
  return 0;
}

void NullPlatform::QueueAt(std::int64_t atMs, NullEvent event) {
  const auto after = std::upper_bound(queue_.begin(), queue_.end(), atMs,
                                      [](std::int64_t at, const Queued& q) { return at < q.At; });
  queue_.insert(after, Queued{atMs, std::move(event)});
}

void NullPlatform::Loop(std::optional<std::int64_t> until, const bool* dismissed) {
  while (!Terminated) {
    if (nested_ > 0) {
      if (closeRequest_ || (dismissed && *dismissed)) return;
    } else if (closeRequest_) {
      const TCloseReason reason = *closeRequest_;
      closeRequest_.reset();
      fly_->Close(reason);
      continue;
    } else if (settingsPending_) {
      settingsPending_ = false;
      fly_->SettingsChanged();
      continue;
    }
    std::optional<std::int64_t> limit = until;
    if (!limit && !queue_.empty()) limit = queue_.back().At;
    if (!limit) return;
    const std::optional<std::int64_t> eventAt =
        queue_.empty() ? std::nullopt : std::optional<std::int64_t>(std::max(queue_.front().At, Now));
    const bool event = eventAt && (!TickDue || *eventAt <= *TickDue);
    const std::optional<std::int64_t> next = event ? eventAt : TickDue;
    if (!next || *next > *limit) {
      Now = std::max(Now, *limit);
      return;
    }
    Now = *next;
    if (event) {
      const NullEvent e = std::move(queue_.front().Event);
      queue_.pop_front();
      Deliver(e);
    } else {
      // The next is due before the fly hears of this one, so a handler that
      // restarts or stops the timer has the last word.
      TickDue = Now + TimerInterval;
      ++Ticks;
      fly_->TimerFired();
    }
  }
}

void NullPlatform::Nested(int ms, const bool* dismissed) {
  if (looping_ == 0 || ms <= 0) return;
  const auto open = Inside(nested_);
  Loop(Now + ms, dismissed);
}

void NullPlatform::Deliver(const NullEvent& e) {
  FlyEvents& fly = *fly_;
  // The pointer reaches only a window on the screen, and its clicks go to an
  // open box or menu, not to the fly.
  const bool pointer = Visible;
  const bool clicks = Visible && nested_ == 0;
  switch (e.What) {
    case NullEvent::Kind::Enter:
    case NullEvent::Kind::Move:
      if (pointer) fly.MouseMoved(e.Shift, e.X, e.Y);
      break;
    case NullEvent::Kind::Press:
      if (!clicks) break;
      fly.MousePressed(e.Button, e.Shift, e.X, e.Y);
      if (e.Button == TMouseButton::mbRight) fly.ContextMenu(Left + e.X, Top + e.Y);
      break;
    case NullEvent::Kind::Release:
      if (clicks) fly.MouseReleased(e.Button, e.Shift, e.X, e.Y);
      break;
    case NullEvent::Kind::DoubleClick:
      // As both systems tell it: the second press is the double-click. A fly
      // that ends there hears nothing more.
      if (!clicks) break;
      fly.MousePressed(TMouseButton::mbLeft, e.Shift, e.X, e.Y);
      fly.MouseReleased(TMouseButton::mbLeft, e.Shift, e.X, e.Y);
      fly.DoubleClicked();
      if (!Terminated) fly.MouseReleased(TMouseButton::mbLeft, e.Shift, e.X, e.Y);
      break;
    case NullEvent::Kind::CloseRequest:
      // Taken up by the outermost loop, once any box or menu has gone.
      closeRequest_ = e.Reason;
      break;
    case NullEvent::Kind::QueryEndSession:
      SessionAnswers.push_back(fly.QueryEndSession());
      break;
    case NullEvent::Kind::Screens:
      if (e.Monitors) MonitorList = e.Monitors;
      fly.ScreensChanged();
      break;
    case NullEvent::Kind::Scale:
      Scale = e.NewScale;
      fly.DisplayScaleChanged();
      break;
    case NullEvent::Kind::FullScreen:
      ReportFullScreen(fly, e.InFront, e.Area);
      break;
    case NullEvent::Kind::SettingsStored:
      // Another fly's write: none of this fly's writes, counted or logged.
      StoreInUse().SetNumber(e.Name, e.Value ? 1u : 0u);
      settingsPending_ = true;  // taken up by the outermost loop
      break;
  }
}

NullWindow NullPlatform::Window() const {
  return {Left, Top, Width, Height, Visible, Topmost.value_or(false), ShownFrame};
}

// ---------------------------------------------------------------------------
// Platform

namespace {

// "1_1" for the first frame of the 60-pixel set, "4_2@200" for one of a
// larger set, as FrameIdOf made the id; "pixels" for a picture of no frame.
std::string FrameLabel(std::uint32_t id) {
  if (id == 0) return "pixels";
  const std::uint32_t set = id / 100, slot = id % 100 - 1;
  std::string label = std::to_string(slot / 6 + 1) + "_" + std::to_string(slot % 6 + 1);
  if (set != 100) label += "@" + std::to_string(set);
  return label;
}

}  // namespace

// Where the style is a step of its own (Windows) FailLayered refuses it
// here; elsewhere ShowFrame reports the window's refusal.
std::string NullPlatform::MakeLayered() {
  if (!Has.LayeredStyle) Platform::MakeLayered();
  if (Recording) Record("MakeLayered");
  return FailLayered ? ErrorText : std::string();
}

ShowOutcome NullPlatform::ShowFrame(int left, int top, const FramePicture& frame) {
  if (Recording) {
    Record("ShowFrame(" + FrameLabel(frame.Id) + "," + std::to_string(left) + "," + std::to_string(top) + ")");
    // Keep the pixels as they were at this show.
    Updates.push_back({left, top, frame.Width, frame.Height, frame.Id, frame.Opacity,
                       std::vector<std::uint8_t>(frame.Pixels.begin(), frame.Pixels.end())});
  }
  ShowOutcome outcome;
  if (FailLayered && !Has.LayeredStyle) outcome.WindowRefused = ErrorText;
  if (Has.KeepsFrames && frame.Pixels.empty() && !Held.contains(frame.Id)) {
    outcome.NeedsPixels = true;
    outcome.Shown = false;
    return outcome;
  }
  // As a layered update does: the window takes its place and size even when
  // the picture is refused.
  Left = left;
  Top = top;
  Width = frame.Width;
  Height = frame.Height;
  if (FailUpdate) {
    outcome.Shown = false;
    return outcome;
  }
  ShownFrame = frame.Id;
  if (Has.KeepsFrames && !frame.Pixels.empty()) Held.insert(frame.Id);
  return outcome;
}

void NullPlatform::MoveWindow(int left, int top) {
  if (Recording) Record("MoveWindow(" + std::to_string(left) + "," + std::to_string(top) + ")");
  Left = left;
  Top = top;
}

void NullPlatform::SetTopmost(bool topmost) {
  Record("SetTopmost", topmost ? 1 : 0);
  Topmost = topmost;
}

void NullPlatform::LeaveTaskbar() {
  if (!Has.HasTaskbarWindow) Platform::LeaveTaskbar();
  Record("LeaveTaskbar");
}

void NullPlatform::AnimateShow(int milliseconds) {
  if (!Has.AnimatedShow) Platform::AnimateShow(milliseconds);
  Record("AnimateShow", milliseconds);
  Visible = true;
}

void NullPlatform::ShowWindow() {
  Record("ShowWindow");
  Visible = true;
}

void NullPlatform::HideWindow() {
  Record("HideWindow");
  Visible = false;
}

void NullPlatform::Terminate() {
  Record("Terminate");
  Terminated = true;
}

Rect NullPlatform::WorkArea() {
  Record("WorkArea");
  return Area;
}

const std::vector<Monitor>& NullPlatform::Monitors() {
  Record("Monitors");
  if (MonitorList) return *MonitorList;
  monitors_.assign(1, Monitor{{0, 0, ScreenW, ScreenH}, Area, true});
  return monitors_;
}

void NullPlatform::StartTimer(int intervalMs) {
  Record("StartTimer", intervalMs);
  TimerRunning = true;
  TimerInterval = intervalMs;
  // A period below a millisecond would stop the fake clock.
  TickDue = Now + std::max(intervalMs, 1);
}

void NullPlatform::StopTimer() {
  Record("StopTimer");
  TimerRunning = false;
  TickDue.reset();
}

void NullPlatform::OpenBox(std::vector<Box>& boxes, std::string_view kind, std::string_view title,
                           std::string_view text) {
  Record(std::string(kind) + "(" + std::string(text) + ")");
  boxes.push_back({std::string(title), std::string(text)});
  if (WhileModal) WhileModal();
  int openFor = 0;
  if (!BoxAnswers.empty()) {
    openFor = BoxAnswers.front();
    BoxAnswers.pop_front();
  }
  Nested(openFor, nullptr);
}

void NullPlatform::Tell(MessageKind kind, std::string_view title, std::string_view text) {
  switch (kind) {
    case MessageKind::Plain:
      OpenBox(Messages, "ShowMessage", title, text);
      break;
    case MessageKind::ErrorReport:
      OpenBox(ErrorReports, "ShowErrorReport", title, text);
      break;
    case MessageKind::Log:
      Record("LogError(" + std::string(text) + ")");
      Logged.push_back({std::string(title), std::string(text)});
      break;
  }
}

const TMenuItem* NullPlatform::TrackPopupMenu(const TPopupMenu& menu, int x, int y) {
  Record("TrackPopupMenu(" + std::to_string(x) + "," + std::to_string(y) + ")");
  MenuOpen = true;
  MenuDismissed = false;
  // The menu's own loop: what happens while the user looks at it.
  if (WhileMenuOpen) WhileMenuOpen();
  MenuAnswer answer{0, MenuChoice};
  if (!MenuAnswers.empty()) {
    answer = MenuAnswers.front();
    MenuAnswers.pop_front();
  }
  Nested(answer.AfterMs, &MenuDismissed);
  MenuOpen = false;
  // Dismissed by the fly, or left for a close: nothing is picked.
  if (MenuDismissed || closeRequest_ || Terminated) return nullptr;
  return answer.Item.empty() ? nullptr : menu.Find(answer.Item);
}

void NullPlatform::DismissMenu() {
  if (!MenuOpen) return;
  Record("DismissMenu");
  MenuDismissed = true;
}

std::span<const std::uint8_t> NullPlatform::FindFrame(std::string_view name) {
  auto it = FrameOverrides.find(std::string(name));
  if (it != FrameOverrides.end()) return it->second;
  return embedded_.FindFrame(name);
}

DecodedPng NullPlatform::DecodePng(std::span<const std::uint8_t> png) {
  ++DecodeCount;
  return embedded_.DecodePng(png);
}

std::string NullPlatform::ProgramPath() { return Program; }
std::string NullPlatform::FirstArgument() { return Argument; }

bool NullPlatform::LaunchCopy(std::string_view argument) {
  Record("LaunchCopy(" + std::string(argument) + ")");
  if (FailLaunch) return false;
  Launches.emplace_back(argument);
  return true;
}

bool NullPlatform::OpenAddress(std::string_view address) {
  Record("OpenAddress(" + std::string(address) + ")");
  Addresses.emplace_back(address);
  return true;
}

std::uint64_t NullPlatform::ClockTicks() { return Clock; }
std::uint32_t NullPlatform::ProcessId() { return Pid; }
int NullPlatform::FliesRunning() { return Flies; }
SettingsStore& NullPlatform::Settings() { return StoreInUse(); }

std::optional<Rect> NullPlatform::WatchFullScreen() {
  WatchingFullScreen = true;
  return FullScreenRect();
}

}  // namespace wingabout
