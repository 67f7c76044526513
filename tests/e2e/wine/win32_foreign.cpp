// Another program's window of the fly's class "TfrmMain", for the Wine
// suites: what the installer and --close-all must leave alone. It also
// stands in for a fly of an older build (no mark on its window) when run
// from the installed program's path.
//   wingabout_foreign [title]   shows a window of that title ("Foreign")
//   wingabout_foreign marked N  makes N hidden windows that carry the fly's
//                               mark as well: N flies, as a fly counts them
// Exits 0 at WM_ENDSESSION(TRUE), as a program does at a log-off (after
// answering yes to WM_QUERYENDSESSION), and 3 at WM_CLOSE: a foreign window
// that survives got neither; an older fly that ends with 0 was closed the
// log-off's way.
#include <windows.h>

#include <cwchar>

#include "platform/win32/win32_identity.h"

namespace {

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      ExitProcess(3);
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (wParam) ExitProcess(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.lpszClassName = L"TfrmMain";
  if (!RegisterClassW(&wc)) return 1;
  if (argc >= 3 && lstrcmpW(argv[1], L"marked") == 0) {
    const long count = std::wcstol(argv[2], nullptr, 10);
    for (long i = 0; i < count; ++i) {
      const HWND marked = CreateWindowExW(0, wingabout::kFlyClass, L"Marked", WS_POPUP, 0, 0, 10, 10, nullptr,
                                          nullptr, instance, nullptr);
      if (!marked || !SetPropW(marked, wingabout::kFlyProperty, reinterpret_cast<HANDLE>(INT_PTR{1}))) return 1;
    }
  } else {
    const HWND window = CreateWindowExW(0, L"TfrmMain", argc >= 2 ? argv[1] : L"Foreign", WS_OVERLAPPEDWINDOW, 40,
                                        40, 200, 120, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOWNOACTIVATE);
  }
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
