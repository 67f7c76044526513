#include "platform/null/null_platform.h"

#include <algorithm>
#include <cctype>

#include "platform/events.h"
#include "platform/png_decode.h"
#include "resources/embedded_frames.h"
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

void NullPlatform::SetFullScreen(FlyEvents& form, bool inFront) {
  if (FullScreen == inFront) return;
  FullScreen = inFront;
  if (WatchingFullScreen) form.FullScreenWindow(FullScreenRect());
}

std::optional<Rect> NullPlatform::FullScreenRect() {
  if (!FullScreen) return std::nullopt;
  if (FullScreenArea) return FullScreenArea;
  // Asked as a shell knows it, not through Monitors(): nothing is recorded.
  return MonitorList ? MonitorList->front().Bounds : Rect{0, 0, ScreenW, ScreenH};
}

int NullPlatform::Run(FlyEvents& form) {
  Record("Run");
  form.Show();
  return 0;
}

int NullPlatform::WindowLeft() { return Left; }
int NullPlatform::WindowTop() { return Top; }

void NullPlatform::SetWindowLeft(int left) {
  Record("SetWindowLeft", left);
  Left = left;
}

void NullPlatform::SetWindowTop(int top) {
  Record("SetWindowTop", top);
  Top = top;
}

void NullPlatform::SetWindowWidth(int width) {
  Record("SetWindowWidth", width);
  Width = width;
}

void NullPlatform::SetWindowHeight(int height) {
  Record("SetWindowHeight", height);
  Height = height;
}

bool NullPlatform::MakeLayered(std::uint32_t& errorCode) {
  Record("MakeLayered");
  if (FailMakeLayered) {
    errorCode = LayeredErrorCode;
    return false;
  }
  Layered = true;
  return true;
}

std::string NullPlatform::SystemErrorText(std::uint32_t errorCode) {
  Record("SystemErrorText", static_cast<int>(errorCode));
  return ErrorText;
}

bool NullPlatform::UpdateLayered(const LayeredUpdate& update) {
  if (Recording) {
    Record("UpdateLayered(" + std::to_string(update.X) + "," + std::to_string(update.Y) + ")");
    // Keep the pixels as they were at this update.
    Updates.push_back({update, std::vector<std::uint8_t>(update.Pixels.begin(), update.Pixels.end())});
    Updates.back().Args.Pixels = Updates.back().PixelsCopy;
  }
  if (FailUpdate) return false;
  Left = update.X;
  Top = update.Y;
  Width = update.Width;
  Height = update.Height;
  return true;
}

void NullPlatform::SetTopmost(bool topmost) {
  Record("SetTopmost", topmost ? 1 : 0);
  Topmost = topmost;
}

void NullPlatform::HideApplicationWindow() { Record("HideApplicationWindow"); }
void NullPlatform::SetOwnerToDesktop() { Record("SetOwnerToDesktop"); }

void NullPlatform::AnimateShow(int milliseconds) {
  Record("AnimateShow", milliseconds);
  Visible = true;
}

void NullPlatform::ShowPlain() {
  Record("ShowPlain");
  Visible = true;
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
}

void NullPlatform::StopTimer() {
  Record("StopTimer");
  TimerRunning = false;
}

void NullPlatform::ShowMessage(std::string_view title, std::string_view text) {
  Record("ShowMessage(" + std::string(text) + ")");
  Messages.push_back({std::string(title), std::string(text)});
  if (WhileModal) WhileModal();
}

void NullPlatform::ShowErrorReport(std::string_view title, std::string_view text) {
  Record("ShowErrorReport(" + std::string(text) + ")");
  ErrorReports.push_back({std::string(title), std::string(text)});
  if (WhileModal) WhileModal();
}

void NullPlatform::LogError(std::string_view title, std::string_view text) {
  Record("LogError(" + std::string(text) + ")");
  Logged.push_back({std::string(title), std::string(text)});
}

const TMenuItem* NullPlatform::TrackPopupMenu(const TPopupMenu& menu, int x, int y) {
  Record("TrackPopupMenu(" + std::to_string(x) + "," + std::to_string(y) + ")");
  MenuOpen = true;
  MenuDismissed = false;
  // The menu's own loop: what happens while the user looks at it.
  if (WhileMenuOpen) WhileMenuOpen();
  MenuOpen = false;
  if (MenuDismissed) return nullptr;
  return MenuChoice.empty() ? nullptr : menu.Find(MenuChoice);
}

void NullPlatform::DismissMenu() {
  if (!MenuOpen) return;
  Record("DismissMenu");
  MenuDismissed = true;
}

std::span<const std::uint8_t> NullPlatform::FindFrame(std::string_view name) {
  auto it = FrameOverrides.find(std::string(name));
  if (it != FrameOverrides.end()) return it->second;
  return EmbeddedFrame(name);
}

DecodedPng NullPlatform::DecodePng(std::span<const std::uint8_t> png) {
  ++DecodeCount;
  return DecodePngBytes(png);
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
SettingsStore& NullPlatform::Settings() { return SharedStore ? *SharedStore : Store; }

std::optional<Rect> NullPlatform::WatchFullScreen() {
  WatchingFullScreen = true;
  return FullScreenRect();
}

void NullPlatform::HideWindow() {
  Record("HideWindow");
  Visible = false;
}

}  // namespace wingabout
