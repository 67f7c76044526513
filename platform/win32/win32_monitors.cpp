/*
 * Reads the monitors from Windows and keeps a copy, where an empty copy means it must be read
 * again. List fills that copy; Changed reads afresh and only compares, leaving it to the caller to
 * pass a differing list to Take. CheckDue spaces out such looks, and Scale works without the list.
 */
#include "platform/win32/win32_monitors.h"

#include <utility>

namespace wingabout {
namespace {

// Adds one monitor's rectangles to the list EnumDisplayMonitors fills.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) {
    const RECT& b = info.rcMonitor;
    const RECT& w = info.rcWork;
    reinterpret_cast<std::vector<Monitor>*>(list)->push_back(
        {{b.left, b.top, b.right, b.bottom}, {w.left, w.top, w.right, w.bottom}, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  }
  // A monitor whose details can't be read is skipped; FALSE here would end the enumeration and
  // lose the rest.
  return TRUE;
}

}  // namespace

const std::vector<Monitor>& Win32Monitors::List() {
  if (monitors_.empty()) monitors_ = Read();
  return monitors_;
}

bool Win32Monitors::CheckDue() {
  const DWORD now = GetTickCount();
  // Unsigned subtraction stays right when the tick count wraps after about 49.7 days: from
  // 0xFFFFFF9C to 100 is 200 ms, so not yet due.
  if (now - checkedAt_ < kCheckMs) return false;
  checkedAt_ = now;
  return true;
}

std::optional<std::vector<Monitor>> Win32Monitors::Changed() const {
  if (monitors_.empty()) return std::nullopt;
  std::vector<Monitor> now = Read();
  if (now == monitors_) return std::nullopt;
  return now;
}

std::vector<Monitor> Win32Monitors::Read() {
  std::vector<Monitor> monitors;
  EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  // With this fallback the result is never empty, which List would take as unread.
  if (monitors.empty())
    monitors.push_back({{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, PrimaryWorkArea(), true});
  return monitors;
}

Rect Win32Monitors::PrimaryWorkArea() {
  RECT area{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0))
    area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return {area.left, area.top, area.right, area.bottom};
}

double Win32Monitors::Scale(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  // NOTE: GetDpiForWindow came with Windows 10 1607; older Windows and older
  // Wine lack it, so it is looked up rather than linked.
  static const GetDpiForWindowFn getDpiForWindow = [] {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const FARPROC proc = user32 ? GetProcAddress(user32, "GetDpiForWindow") : nullptr;
    return reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void (*)()>(proc));
  }();
  UINT dpi = getDpiForWindow && window ? getDpiForWindow(window) : 0;
  // Zero means no function, no window or a failed call; the system's DPI is then read once and
  // kept.
  if (dpi == 0) {
    if (systemDpi_ == 0) {
      const HDC screen = GetDC(nullptr);
      systemDpi_ = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
      ReleaseDC(nullptr, screen);
      if (systemDpi_ == 0) systemDpi_ = 96;
    }
    dpi = systemDpi_;
  }
  return dpi / 96.0;
}

}  // namespace wingabout
