// The fly's window and its drawing: a hidden, borderless, never-activated
// layered window, shown, moved and drawn by one UpdateLayeredWindow.
#include "platform/win32/win32_platform.h"

#include <cstring>
#include <string>

#include "platform/win32/win32_identity.h"
#include "platform/win32/win32_text.h"

namespace wingabout {
namespace {

constexpr wchar_t kWindowTitle[] = L"frmMain";

}  // namespace

// Registers the class and creates the hidden, borderless, never-activated window.
bool Win32Platform::CreateMainWindow() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &Win32Platform::WindowProc;
  wc.hInstance = instance_;
  wc.hIcon = LoadIconW(instance_, L"MAINICON");
  wc.hCursor = LoadCursorW(nullptr, ResourceId(32512));  // IDC_ARROW
  wc.lpszClassName = kFlyClass;
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  // WS_EX_TOOLWINDOW keeps it off the taskbar; WS_EX_NOACTIVATE lets it move
  // and be clicked without ever taking the focus from the user's window.
  // Hidden, 117 x 96 at (532, 318), as the form is designed.
  // Counting the flies and marking this one are one step for every fly that
  // starts at once, so a burst of starts cannot pass the limit. A holder that
  // hangs is not waited for beyond a while; an abandoned gate is ours.
  const HANDLE gate = CreateMutexW(nullptr, FALSE, L"Local\\Wingabout.Start");
  if (gate) WaitForSingleObject(gate, 2000);
  crowded_ = FliesRunning() >= maxFlies_;
  const HWND hwnd = crowded_ ? nullptr
                             : CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kFlyClass, kWindowTitle, WS_POPUP,
                                               532, 318, 117, 96, nullptr, nullptr, instance_, this);
  // The mark that tells this window from another program's of the same
  // class: the flies count each other by it, and --close-all finds them.
  if (hwnd) SetPropW(hwnd, kFlyProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(1)));
  if (gate) {
    ReleaseMutex(gate);
    CloseHandle(gate);
  }
  return hwnd != nullptr || crowded_;
}

// Takes the mark off and destroys the window.
void Win32Platform::DestroyMainWindow() {
  if (!hwnd_) return;
  RemovePropW(hwnd_, kFlyProperty);
  DestroyWindow(hwnd_);
  hwnd_ = nullptr;
}

// The layered style, in the system's words when it is refused.
std::string Win32Platform::MakeLayered() {
  if (const DWORD error = AddLayeredStyle()) return SystemMessage(error);
  return {};
}

// Shows the frame with its top-left corner at (left, top): one
// UpdateLayeredWindow moves, sizes and draws it. The form has made the
// window layered just before (MakeLayered).
ShowOutcome Win32Platform::ShowFrame(int left, int top, const FramePicture& frame) {
  ShowOutcome outcome;
  outcome.Shown = UpdateLayered(left, top, frame);
  // A refused update leaves the window where it was: it still takes the
  // place and size the form gave it, as it would without the picture.
  if (!outcome.Shown && hwnd_ && frame.Width > 0 && frame.Height > 0)
    SetWindowPos(hwnd_, nullptr, left, top, frame.Width, frame.Height, SWP_NOZORDER | SWP_NOACTIVATE);
  return outcome;
}

// Moves the window without a new picture.
void Win32Platform::MoveWindow(int left, int top) {
  SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Adds WS_EX_LAYERED to the extended style, keeping every other bit. The
// system's error code when that failed, else 0.
DWORD Win32Platform::AddLayeredStyle() {
  SetLastError(0);
  const LONG_PTR exStyle = GetWindowLongPtrW(hwnd_, GWL_EXSTYLE);
  if (exStyle == 0 && GetLastError() != 0) return GetLastError();
  // Written at every draw, layered or not, so a style someone else cleared
  // comes back with the next frame.
  SetLastError(0);
  if (SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, exStyle | WS_EX_LAYERED) == 0 && GetLastError() != 0)
    return GetLastError();
  return 0;
}

// Hands the premultiplied pixels to UpdateLayeredWindow through a DIB section
// that lives across draws; the device contexts are taken for this draw only.
bool Win32Platform::UpdateLayered(int left, int top, const FramePicture& frame) {
  if (!hwnd_ || frame.Width <= 0 || frame.Height <= 0) return false;
  const std::size_t bytes = std::size_t{4} * static_cast<std::size_t>(frame.Width) * static_cast<std::size_t>(frame.Height);
  if (frame.Pixels.size() < bytes) return false;

  ScreenDc screen;
  if (!screen.get()) return false;
  MemoryDc memory(screen.get());
  if (!memory.get() || !dib_.Ensure(screen.get(), frame.Width, frame.Height)) return false;
  // A 32-bit DIB row is Width * 4 bytes, already DWORD-aligned: one copy.
  std::memcpy(dib_.bits(), frame.Pixels.data(), bytes);
  GdiFlush();
  Selection selected(memory.get(), dib_.get());
  if (!selected.ok()) return false;

  POINT destination{left, top};
  SIZE size{frame.Width, frame.Height};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, frame.Opacity, AC_SRC_ALPHA};
  return UpdateLayeredWindow(hwnd_, screen.get(), &destination, &size, memory.get(), &source, 0, &blend, ULW_ALPHA) !=
         FALSE;
}

// Puts the window into, or out of, the topmost band.
void Win32Platform::SetTopmost(bool topmost) {
  SetWindowPos(hwnd_, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Makes the desktop the window's owner. Our window is the program's only
// top-level window and already has no taskbar button (WS_EX_TOOLWINDOW):
// there is no separate application window to hide first.
void Win32Platform::LeaveTaskbar() {
  SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(GetDesktopWindow()));
}

// Grows the window in from its centre; shows it plainly where that fails.
void Win32Platform::AnimateShow(int milliseconds) {
  hidden_ = false;
  // NOTE: Windows refuses to animate a window drawn with UpdateLayeredWindow,
  // and Wine only shows it; either way it must end up visible.
  if (!AnimateWindow(hwnd_, static_cast<DWORD>(milliseconds), AW_SLIDE | AW_CENTER) || !IsWindowVisible(hwnd_))
    ::ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
}

// Shows the window without animation or activation.
void Win32Platform::ShowWindow() {
  hidden_ = false;
  ::ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
}

// Hides the window; the layered picture stays with it for ShowWindow.
void Win32Platform::HideWindow() {
  hidden_ = true;
  ::ShowWindow(hwnd_, SW_HIDE);
}

}  // namespace wingabout
