// How a fly's window is told from every other window: its class is
// "TfrmMain", as the program's first Windows builds named it (tools and
// scripts look for it), but other programs' windows may share that class;
// only a fly's window carries the property below.
#pragma once

#include "platform/win32/win32_windows.h"

namespace wingabout {

inline constexpr wchar_t kFlyClass[] = L"TfrmMain";
// Set on the fly's window for its lifetime. The name is ours alone.
inline constexpr wchar_t kFlyProperty[] = L"Wingabout.Fly.{6b1f0c52-3e0a-4d4b-9a57-0f9c2d1e8a33}";

// Whether the window has the fly's class (exactly so).
inline bool HasFlyClass(HWND window) {
  wchar_t name[16] = {};
  return GetClassNameW(window, name, 16) == 8 && lstrcmpW(name, kFlyClass) == 0;
}

// Whether the window is a fly's window of a build that marks its windows.
inline bool IsMarkedFly(HWND window) { return HasFlyClass(window) && GetPropW(window, kFlyProperty) != nullptr; }

}  // namespace wingabout
