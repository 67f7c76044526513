/*
 * Answers the fly's calls from memory instead of a desktop: World holds the answers and the
 * failures to act out, and Seen keeps what the calls did, with a log of them while World.Recording
 * is set. Run and RunFor let Loop drive the fly on the fake clock, while FireTimer and
 * SetFullScreen call it directly, outside that clock.
 */
#include "platform/null/null_platform.h"

#include <utility>

#include "platform/events.h"

namespace wingabout {

NullPlatform::NullPlatform(ShellTraits has) { World.Has = has; }

// The caller has already built the string, so ShowFrame and MoveWindow test World.Recording before
// they build theirs.
void NullPlatform::Record(std::string call) {
  if (World.Recording) Seen.Calls.push_back(std::move(call));
}

// "Name(a)", built only when recording: a benchmark's tick pays nothing for it.
void NullPlatform::Record(std::string_view name, int a) {
  if (World.Recording) Seen.Calls.push_back(std::string(name) + "(" + std::to_string(a) + ")");
}

// A tick by hand: the fake clock, TickDue and the loop's count of ticks stay as they are.
void NullPlatform::FireTimer(FlyEvents& form) {
  if (Seen.TimerRunning) form.TimerFired();
}

void NullPlatform::SetFullScreen(FlyEvents& form, bool inFront) { ReportFullScreen(form, inFront, World.FullScreenArea); }

// A watching fly hears of each change, as from a real shell, and of nothing else.
void NullPlatform::ReportFullScreen(FlyEvents& fly, bool inFront, std::optional<Rect> area) {
  if (World.FullScreen == inFront && World.FullScreenArea == area) return;
  World.FullScreen = inFront;
  World.FullScreenArea = area;
  // World is changed before this, since FullScreenRect reads it, and changed even for a fly that
  // is not watching, so that WatchFullScreen later answers with the present state.
  if (Seen.WatchingFullScreen) fly.FullScreenWindow(FullScreenRect());
}

// The area set by hand wins, then the first monitor's bounds, then the whole screen. A MonitorList
// that is set must hold at least one monitor.
std::optional<Rect> NullPlatform::FullScreenRect() {
  if (!World.FullScreen) return std::nullopt;
  if (World.FullScreenArea) return World.FullScreenArea;
  // Asked as a shell knows it, not through Monitors(): nothing is recorded.
  return World.MonitorList ? World.MonitorList->front().Bounds : Rect{0, 0, World.ScreenW, World.ScreenH};
}

// ---------------------------------------------------------------------------
// The loop

int NullPlatform::Run(FlyEvents& fly) {
  Record("Run");
  Loop.Run(fly, true, std::nullopt);
  return Outcome();
}

int NullPlatform::RunFor(FlyEvents& fly, std::int64_t ms) {
  // The end counts from the present clock and is included: from 100, 50 ms deliver what falls due
  // up to and at 150.
  Loop.Run(fly, false, Loop.Now + ms);
  return Outcome();
}

int NullPlatform::Outcome() {
  if (!Seen.Terminated) return NotEnded;
  // The program ends, and its window with it.
  Seen.Visible = false;
  return 0;
}

// ---------------------------------------------------------------------------
// Platform

// Where the style is a step of its own (Windows) FailLayered refuses it
// here; elsewhere ShowFrame reports the window's refusal.
std::string NullPlatform::MakeLayered() {
  // Without the trait the base class's version runs first, and the lines below follow if it
  // returns. LeaveTaskbar and AnimateShow work the same way.
  if (!World.Has.LayeredStyle) Platform::MakeLayered();
  if (World.Recording) Record("MakeLayered");
  return World.FailLayered ? World.ErrorText : std::string();
}

ShowOutcome NullPlatform::ShowFrame(int left, int top, const FramePicture& frame) {
  if (World.Recording) {
    Record(ShowFrameCall(left, top, frame.Id));
    // Keep the pixels as they were at this show.
    Seen.Updates.push_back({left, top, frame.Width, frame.Height, frame.Id, frame.Opacity,
                            std::vector<std::uint8_t>(frame.Pixels.begin(), frame.Pixels.end())});
  }
  ShowOutcome outcome;
  if (World.FailLayered && !World.Has.LayeredStyle) outcome.WindowRefused = World.ErrorText;
  // Empty pixels ask for a frame the window already holds. If it holds none of that Id, the caller
  // is told to send the pixels, and the window keeps its old place and size.
  if (World.Has.KeepsFrames && frame.Pixels.empty() && !Seen.Held.contains(frame.Id)) {
    outcome.NeedsPixels = true;
    outcome.Shown = false;
    return outcome;
  }
  // As a layered update does: the window takes its place and size even when
  // the picture is refused.
  Seen.Left = left;
  Seen.Top = top;
  Seen.Width = frame.Width;
  Seen.Height = frame.Height;
  if (World.FailUpdate) {
    outcome.Shown = false;
    return outcome;
  }
  Seen.ShownFrame = frame.Id;
  // Reached only when the update was not refused, so a frame refused above is not held and needs
  // its pixels again.
  if (World.Has.KeepsFrames && !frame.Pixels.empty()) Seen.Held.insert(frame.Id);
  return outcome;
}

// Deliver adds this place to the pointer's to find the menu's point on the screen: with Left at
// 100, a right press at X 5 opens it at 105.
void NullPlatform::MoveWindow(int left, int top) {
  if (World.Recording) Record("MoveWindow(" + std::to_string(left) + "," + std::to_string(top) + ")");
  Seen.Left = left;
  Seen.Top = top;
}

void NullPlatform::SetTopmost(bool topmost) {
  Record("SetTopmost", topmost ? 1 : 0);
  Seen.Topmost = topmost;
}

void NullPlatform::LeaveTaskbar() {
  if (!World.Has.HasTaskbarWindow) Platform::LeaveTaskbar();
  Record("LeaveTaskbar");
}

void NullPlatform::AnimateShow(int milliseconds) {
  if (!World.Has.AnimatedShow) Platform::AnimateShow(milliseconds);
  Record("AnimateShow", milliseconds);
  Seen.Visible = true;
}

void NullPlatform::ShowWindow() {
  Record("ShowWindow");
  Seen.Visible = true;
}

void NullPlatform::HideWindow() {
  Record("HideWindow");
  Seen.Visible = false;
}

// Only raises a flag, so the handler that called it still runs to its end; Outcome then hides the
// window and returns 0.
void NullPlatform::Terminate() {
  Record("Terminate");
  Seen.Terminated = true;
}

Rect NullPlatform::WorkArea() {
  Record("WorkArea");
  return World.Area;
}

const std::vector<Monitor>& NullPlatform::Monitors() {
  Record("Monitors");
  if (World.MonitorList) return *World.MonitorList;
  // Rebuilt at each call, so a changed screen size or work area shows at the next one; a reference
  // kept from an earlier call sees the change too.
  monitors_.assign(1, Monitor{{0, 0, World.ScreenW, World.ScreenH}, World.Area, true});
  return monitors_;
}

void NullPlatform::StartTimer(int intervalMs) {
  Record("StartTimer", intervalMs);
  Seen.TimerRunning = true;
  Seen.TimerInterval = intervalMs;
  Loop.StartTimer(intervalMs);
}

void NullPlatform::StopTimer() {
  Record("StopTimer");
  Seen.TimerRunning = false;
  Loop.StopTimer();
}

std::span<const std::uint8_t> NullPlatform::FindFrame(std::string_view name) {
  auto it = World.FrameOverrides.find(std::string(name));
  // An override counts even when its bytes are empty; only a name without an entry goes on to the
  // embedded frames.
  if (it != World.FrameOverrides.end()) return it->second;
  return embedded_.FindFrame(name);
}

DecodedPng NullPlatform::DecodePng(std::span<const std::uint8_t> png) {
  ++Seen.DecodeCount;
  return embedded_.DecodePng(png);
}

std::string NullPlatform::ProgramPath() { return World.Program; }
std::string NullPlatform::FirstArgument() { return World.Argument; }

bool NullPlatform::LaunchCopy(std::string_view argument) {
  Record("LaunchCopy(" + std::string(argument) + ")");
  // A failed launch is in the log of calls but not in Seen.Launches.
  if (World.FailLaunch) return false;
  Seen.Launches.emplace_back(argument);
  return true;
}

bool NullPlatform::OpenAddress(std::string_view address) {
  Record("OpenAddress(" + std::string(address) + ")");
  Seen.Addresses.emplace_back(address);
  return true;
}

// A value apart from Loop.Now: running the loop moves only the latter.
std::uint64_t NullPlatform::ClockTicks() { return World.Clock; }
std::uint32_t NullPlatform::ProcessId() { return World.Pid; }
int NullPlatform::FliesRunning() { return World.Flies; }
SettingsStore& NullPlatform::Settings() { return StoreInUse(); }

std::optional<Rect> NullPlatform::WatchFullScreen() {
  // From here on ReportFullScreen tells the fly of changes; the state that already holds is
  // returned, since no event will announce it.
  Seen.WatchingFullScreen = true;
  return FullScreenRect();
}

}  // namespace wingabout
