// A stand-in for a video or a game, for the Wine suite: a borderless window
// that covers its whole monitor and takes the foreground, for a while.
//   wingabout_fullscreen_app <seconds>
// Exits 0 after that many seconds (default 5), with the window destroyed.
#include <windows.h>

#include <cwchar>

namespace {

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    DestroyWindow(hwnd);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int seconds = argc >= 2 ? static_cast<int>(std::wcstol(argv[1], nullptr, 10)) : 5;
  WNDCLASSW wc{};
  wc.lpfnWndProc = &WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = L"WingaboutFullScreenApp";
  if (!RegisterClassW(&wc)) return 1;
  const POINT origin{0, 0};
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &info);
  const RECT& m = info.rcMonitor;
  const HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"Full screen", WS_POPUP, m.left, m.top, m.right - m.left,
                                    m.bottom - m.top, nullptr, nullptr, wc.hInstance, nullptr);
  if (!hwnd) return 1;
  ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);
  SetTimer(hwnd, 1, static_cast<UINT>(seconds > 0 ? seconds : 1) * 1000u, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
