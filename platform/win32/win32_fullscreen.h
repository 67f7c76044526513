// Whether the foreground window is full screen, and over which monitor:
// followed through WinEvent hooks as the foreground changes, moves or goes.
// Nothing is polled.
#pragma once

#include "platform/win32/win32_windows.h"

#include <optional>

namespace wingabout {

class FullScreenWatch {
 public:
  // `changed` runs on the GUI thread, from the message loop, whenever the
  // answer of FullScreenArea may have changed.
  using Changed = void (*)(void* context);
  FullScreenWatch(Changed changed, void* context) : changed_(changed), context_(context) {}
  ~FullScreenWatch();
  FullScreenWatch(const FullScreenWatch&) = delete;
  FullScreenWatch& operator=(const FullScreenWatch&) = delete;

  // Hooks the foreground changes and reads the foreground window now.
  void Start();
  // Reads the foreground window again (the screen's layout changed).
  void Refresh();
  // The monitor a full-screen foreground window covers, if there is one.
  std::optional<RECT> FullScreenArea() const { return area_; }

 private:
  static void CALLBACK OnEvent(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object, LONG child, DWORD thread,
                               DWORD time);
  void FollowForeground();

  Changed changed_;
  void* context_;
  HWINEVENTHOOK foregroundHook_ = nullptr;
  HWINEVENTHOOK windowHook_ = nullptr;  // the foreground window's own thread
  HWND foreground_ = nullptr;
  std::optional<RECT> area_;
};

}  // namespace wingabout
