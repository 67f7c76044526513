#include "platform/win32/win32_fullscreen.h"

namespace wingabout {
namespace {

// The one watch of the process: WinEvent callbacks carry no context.
FullScreenWatch* watching = nullptr;

// SHQueryUserNotificationState's answers that mean something is presented
// full screen (shell32, Vista on: looked up at run time).
enum UserNotificationState : int {
  kBusy = 2,                // a full-screen application is running
  kRunningD3dFullScreen = 3,
  kPresentationMode = 4,
};
using QueryUserNotificationState = HRESULT(WINAPI*)(int* state);

// The shell's notification state, or 0 when the system cannot say.
int UserNotificationStateNow() {
  static const QueryUserNotificationState query = [] {
    const HMODULE shell = GetModuleHandleW(L"shell32.dll");
    return shell ? reinterpret_cast<QueryUserNotificationState>(
                       reinterpret_cast<void*>(GetProcAddress(shell, "SHQueryUserNotificationState")))
                 : nullptr;
  }();
  int state = 0;
  if (!query || FAILED(query(&state))) return 0;
  return state;
}

// The desktop and the shell's own windows cover the monitor too, but are
// never something to hide from.
bool IsDesktopOrShell(HWND window) {
  if (window == GetDesktopWindow() || window == GetShellWindow()) return true;
  wchar_t name[32] = {};
  GetClassNameW(window, name, 32);
  for (const wchar_t* shell : {L"Progman", L"WorkerW", L"Shell_TrayWnd"})
    if (lstrcmpiW(name, shell) == 0) return true;
  return false;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool Contains(const RECT& outer, const RECT& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

}  // namespace

FullScreenWatch::~FullScreenWatch() {
  StopWaiting();
  if (windowHook_) UnhookWinEvent(windowHook_);
  if (foregroundHook_) UnhookWinEvent(foregroundHook_);
  if (watching == this) watching = nullptr;
}

void FullScreenWatch::Start() {
  if (foregroundHook_) return;
  watching = this;
  foregroundHook_ = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, &FullScreenWatch::OnEvent,
                                    0, 0, WINEVENT_OUTOFCONTEXT);
  FollowForeground();
}

// Moves the second hook to the new foreground window's thread: its window
// being shown, hidden, destroyed, moved or sized is all that matters then.
void FullScreenWatch::FollowForeground() {
  const HWND now = GetForegroundWindow();
  if (now != foreground_ || (now && !windowHook_)) {
    if (windowHook_) UnhookWinEvent(windowHook_);
    windowHook_ = nullptr;
    foreground_ = now;
    DWORD process = 0;
    const DWORD thread = now ? GetWindowThreadProcessId(now, &process) : 0;
    if (thread)
      windowHook_ = SetWinEventHook(EVENT_OBJECT_DESTROY, EVENT_OBJECT_LOCATIONCHANGE, nullptr,
                                    &FullScreenWatch::OnEvent, process, thread, WINEVENT_OUTOFCONTEXT);
  }
  Refresh();
}

// Reads the foreground window's place, whether it is full screen, and
// waits on its process while it is.
void FullScreenWatch::Refresh() {
  area_.reset();
  foregroundRect_ = RECT{};
  if (foreground_) GetWindowRect(foreground_, &foregroundRect_);
  FindArea();
  WatchProcess();
}

// A full-screen foreground window covers its whole monitor and is not the
// desktop or the shell; a maximised window with a caption reaches past its
// monitor's edges with its borders, but is not full screen. The shell's
// notification state catches the exclusive Direct3D modes as well.
void FullScreenWatch::FindArea() {
  const HWND window = foreground_;
  if (!window || !IsWindow(window) || !IsWindowVisible(window) || IsIconic(window) || IsDesktopOrShell(window))
    return;
  const HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!monitor || !GetMonitorInfoW(monitor, &info)) return;
  RECT rect{};
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  const bool captioned = (style & WS_CAPTION) == WS_CAPTION;
  if (GetWindowRect(window, &rect) && Contains(rect, info.rcMonitor) && !(captioned && IsZoomed(window))) {
    area_ = info.rcMonitor;
    return;
  }
  switch (UserNotificationStateNow()) {
    case kBusy:
    case kRunningD3dFullScreen:
      area_ = info.rcMonitor;  // the foreground window's monitor
      break;
    case kPresentationMode:
      // Presenting: the whole desktop is the audience's.
      area_ = RECT{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                   GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                   GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
      break;
    default:
      break;
  }
}

// NOTE: Wine 8 tells other processes of no foreground change, move or
// destruction (of all the WinEvents only EVENT_OBJECT_CREATE crosses), so
// a shown fly looks for itself, at its quarter-second check of the screens;
// what ends a hidden fly's wait there is the full-screen window's process
// ending.
void FullScreenWatch::Check() {
  const HWND window = GetForegroundWindow();
  RECT rect{};
  if (window) GetWindowRect(window, &rect);
  if (window == foreground_ && SameRect(rect, foregroundRect_)) return;
  FollowForeground();
}

// Waits, on the system's thread pool, for the end of the full-screen
// window's process: no wake-up of ours until it comes.
void FullScreenWatch::WatchProcess() {
  DWORD process = 0;
  if (area_ && foreground_) GetWindowThreadProcessId(foreground_, &process);
  if (process == GetCurrentProcessId()) process = 0;
  if (process == processId_) return;
  StopWaiting();
  if (!process || !window_) return;
  const HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, process);
  if (!handle) return;
  if (WaitForSingleObject(handle, 0) == WAIT_OBJECT_0) {
    // Gone already: what it left on the screen is going too.
    CloseHandle(handle);
    area_.reset();
    return;
  }
  HANDLE wait = nullptr;
  if (!RegisterWaitForSingleObject(&wait, handle, &FullScreenWatch::OnProcessEnded, window_, INFINITE,
                                   WT_EXECUTEONLYONCE)) {
    CloseHandle(handle);
    return;
  }
  process_ = handle;
  wait_ = wait;
  processId_ = process;
}

void FullScreenWatch::StopWaiting() {
  // INVALID_HANDLE_VALUE: a callback running now finishes first.
  if (wait_) UnregisterWaitEx(wait_, INVALID_HANDLE_VALUE);
  if (process_) CloseHandle(process_);
  wait_ = nullptr;
  process_ = nullptr;
  processId_ = 0;
}

// On a thread of the pool: only posts, the GUI thread does the rest.
void CALLBACK FullScreenWatch::OnProcessEnded(void* window, BOOLEAN) {
  PostMessageW(static_cast<HWND>(window), kProcessEnded, 0, 0);
}

void FullScreenWatch::ProcessEnded() {
  StopWaiting();
  FollowForeground();
  changed_(context_);
}

// Out of context: runs on our thread from the message loop, never inside
// another process.
void CALLBACK FullScreenWatch::OnEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG, DWORD, DWORD) {
  FullScreenWatch* self = watching;
  if (!self) return;
  if (event == EVENT_SYSTEM_FOREGROUND) {
    self->FollowForeground();
  } else {
    // The caret, the cursor and the window's children report here too.
    if (hwnd != self->foreground_ || object != OBJID_WINDOW) return;
    if (event == EVENT_OBJECT_DESTROY || event == EVENT_OBJECT_HIDE) {
      // The foreground may pass to nobody, which no foreground event
      // announces; and a window being destroyed still answers as itself.
      const HWND gone = self->foreground_;
      self->FollowForeground();
      if (self->foreground_ == gone) {
        self->area_.reset();
        self->WatchProcess();
      }
    } else if (event == EVENT_OBJECT_SHOW || event == EVENT_OBJECT_LOCATIONCHANGE || event == EVENT_OBJECT_STATECHANGE) {
      self->Refresh();
    } else {
      return;
    }
  }
  self->changed_(self->context_);
}

}  // namespace wingabout
