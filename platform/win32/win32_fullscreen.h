// Whether the foreground window is full screen, and over which monitor:
// followed through WinEvent hooks as the foreground changes, moves or goes,
// through the end of the full-screen window's process, and, where the system
// reports none of that to other processes, by looking four times a second.
#pragma once

#include "platform/win32/win32_windows.h"

#include <optional>

namespace wingabout {

class FullScreenWatch {
 public:
  // Posted to the watch's window when the full-screen window's process ends.
  static constexpr UINT kProcessEnded = WM_APP + 0x46;

  // `changed` runs on the GUI thread, from the message loop, whenever the
  // answer of FullScreenArea may have changed.
  using Changed = void (*)(void* context);
  FullScreenWatch(Changed changed, void* context, HWND window)
      : changed_(changed), context_(context), window_(window) {}
  ~FullScreenWatch();
  FullScreenWatch(const FullScreenWatch&) = delete;
  FullScreenWatch& operator=(const FullScreenWatch&) = delete;

  // Hooks the foreground changes and reads the foreground window now.
  void Start();
  // Reads the foreground window again (the screen's layout changed).
  void Refresh();
  // Follows the foreground again if it changed or moved since the last look.
  void Check();
  // Answers kProcessEnded: the full-screen window went with its process.
  void ProcessEnded();
  // The monitor a full-screen foreground window covers, if there is one.
  std::optional<RECT> FullScreenArea() const { return area_; }

 private:
  static void CALLBACK OnEvent(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object, LONG child, DWORD thread,
                               DWORD time);
  void FollowForeground();
  void FindArea();
  void WatchProcess();
  void StopWaiting();
  static void CALLBACK OnProcessEnded(void* window, BOOLEAN timedOut);

  Changed changed_;
  void* context_;
  HWND window_;  // receives kProcessEnded
  HWINEVENTHOOK foregroundHook_ = nullptr;
  HWINEVENTHOOK windowHook_ = nullptr;  // the foreground window's own thread
  HWND foreground_ = nullptr;
  RECT foregroundRect_{};  // where the foreground window was at the last look
  std::optional<RECT> area_;
  HANDLE process_ = nullptr;  // the full-screen window's process, waited on
  HANDLE wait_ = nullptr;
  DWORD processId_ = 0;
};

}  // namespace wingabout
