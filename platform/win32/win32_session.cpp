#include "platform/win32/win32_session.h"

#include <wtsapi32.h>

#include <algorithm>
#include <cstring>

namespace wingabout {
namespace {

// The two display settings (winnt.h's GUID_CONSOLE_DISPLAY_STATE and
// GUID_SESSION_DISPLAY_STATUS), spelled out so that no INITGUID is needed.
constexpr GUID kConsoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
constexpr GUID kSessionDisplayStatus = {0x2b84c20e, 0xad23, 0x4ddf, {0x93, 0xdb, 0x05, 0xff, 0xbd, 0x7e, 0xfc, 0xa5}};

bool SameGuid(const GUID& a, const GUID& b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         std::equal(a.Data4, a.Data4 + 8, b.Data4);
}

}  // namespace

std::optional<SessionNews> SessionChangeNews(WPARAM code) {
  switch (code) {
    case WTS_SESSION_LOCK:
      return SessionNews{Unseen::Locked, true};
    case WTS_SESSION_UNLOCK:
      return SessionNews{Unseen::Locked, false};
    case WTS_CONSOLE_DISCONNECT:
    case WTS_REMOTE_DISCONNECT:
      return SessionNews{Unseen::SessionInactive, true};
    case WTS_CONSOLE_CONNECT:
    case WTS_REMOTE_CONNECT:
      return SessionNews{Unseen::SessionInactive, false};
    default:
      return std::nullopt;  // a log-on, a log-off, remote control
  }
}

// Dimmed counts as off: a dimmed display is one that nobody has looked at
// for the idle time, and is the step before off.
SessionNews DisplayStateNews(DWORD state) { return SessionNews{Unseen::DisplayOff, state != 1}; }

SessionWatch::SessionWatch(HWND window) : window_(window) {
  sessionRegistered_ = WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION) != FALSE;
  console_ = RegisterPowerSettingNotification(window, &kConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE);
  session_ = RegisterPowerSettingNotification(window, &kSessionDisplayStatus, DEVICE_NOTIFY_WINDOW_HANDLE);
}

SessionWatch::~SessionWatch() {
  if (sessionRegistered_) WTSUnRegisterSessionNotification(window_);
  if (console_) UnregisterPowerSettingNotification(console_);
  if (session_) UnregisterPowerSettingNotification(session_);
}

bool SessionWatch::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, FlyEvents& fly) {
  if (message == WM_WTSSESSION_CHANGE) {
    if (const std::optional<SessionNews> news = SessionChangeNews(wParam)) fly.ScreenUnseen(news->Cause, news->Holds);
    return true;
  }
  if (message != WM_POWERBROADCAST || wParam != PBT_POWERSETTINGCHANGE || !lParam) return false;
  const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
  if (setting->DataLength < sizeof(DWORD)) return true;
  DWORD state = 0;
  std::memcpy(&state, setting->Data, sizeof state);
  const bool off = DisplayStateNews(state).Holds;
  if (SameGuid(setting->PowerSetting, kConsoleDisplayState))
    consoleOff_ = off;
  else if (SameGuid(setting->PowerSetting, kSessionDisplayStatus))
    sessionOff_ = off;
  TellDisplay(fly);
  return true;
}

void SessionWatch::TellDisplay(FlyEvents& fly) {
  const bool off = consoleOff_ || sessionOff_;
  if (off == told_) return;
  told_ = off;
  fly.ScreenUnseen(Unseen::DisplayOff, off);
}

}  // namespace wingabout
