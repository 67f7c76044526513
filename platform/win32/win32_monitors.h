// The monitors and the display's scale as Windows reports them: the list
// with each work area, read once per change and looked at again between
// changes, and the DPI of the monitor a window is on.
#pragma once

#include "platform/win32/win32_windows.h"

#include <optional>
#include <utility>
#include <vector>

#include "base/geometry.h"

namespace wingabout {

class Win32Monitors {
 public:
  // How often the monitors are looked at without a message saying they changed.
  static constexpr DWORD kCheckMs = 250;

  // Every monitor with its work area; the primary screen alone if the system
  // lists none. Read when first asked after a change.
  const std::vector<Monitor>& List();
  // Takes up a new list (empty: read it again when next asked).
  void Take(std::vector<Monitor> now) { monitors_ = std::move(now); }
  // Whether kCheckMs have passed since the last look; if so, this is one.
  bool CheckDue();
  // The list as the system reports it now, where it differs from the one
  // taken up; nothing when none has been read yet.
  std::optional<std::vector<Monitor>> Changed() const;
  // The DPI of the monitor the window is on, over 96: per monitor with the
  // manifest's per-monitor-v2 awareness, else the system's DPI.
  double Scale(HWND window);
  // The primary monitor's work area; the whole screen if the system will not say.
  static Rect PrimaryWorkArea();

 private:
  // The monitors as the system reports them now.
  static std::vector<Monitor> Read();

  std::vector<Monitor> monitors_;
  DWORD checkedAt_ = 0;
  UINT systemDpi_ = 0;  // the fallback where the window's own DPI is unknown
};

}  // namespace wingabout
