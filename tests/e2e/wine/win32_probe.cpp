// Looks at the fly's windows from another process, for the Wine suite:
//   wingabout_probe text <title>   prints the message of the box with that title
//   wingabout_probe topmost        prints 1 if the fly's window is topmost, else 0
//   wingabout_probe monitors       prints each monitor the system reports:
//                                  "left top right bottom" of its bounds, then
//                                  of its work area, then 1 for the primary
// Exits 1 when the window is not there.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// Writes UTF-16 text to stdout as UTF-8.
void PrintUtf8(const std::wstring& text) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                        nullptr);
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), bytes, nullptr, nullptr);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fputc('\n', stdout);
}

// Collects the text of the box's static controls that carry text.
BOOL CALLBACK CollectStatic(HWND child, LPARAM param) {
  wchar_t className[32] = {};
  GetClassNameW(child, className, 32);
  if (lstrcmpiW(className, L"Static") != 0) return TRUE;
  wchar_t text[512] = {};
  if (GetWindowTextW(child, text, 512) > 0) *reinterpret_cast<std::wstring*>(param) += text;
  return TRUE;
}

// Prints one monitor's line.
BOOL CALLBACK PrintMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  const RECT& b = info.rcMonitor;
  const RECT& w = info.rcWork;
  std::printf("%ld %ld %ld %ld %ld %ld %ld %ld %d\n", b.left, b.top, b.right, b.bottom, w.left, w.top, w.right,
              w.bottom, (info.dwFlags & MONITORINFOF_PRIMARY) ? 1 : 0);
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 3 && lstrcmpW(argv[1], L"text") == 0) {
    const HWND box = FindWindowW(L"#32770", argv[2]);
    if (!box) return 1;
    std::wstring text;
    EnumChildWindows(box, CollectStatic, reinterpret_cast<LPARAM>(&text));
    PrintUtf8(text);
    return 0;
  }
  if (argc >= 2 && lstrcmpW(argv[1], L"topmost") == 0) {
    const HWND fly = FindWindowW(L"TfrmMain", nullptr);
    if (!fly) return 1;
    std::printf("%d\n", (GetWindowLongPtrW(fly, GWL_EXSTYLE) & WS_EX_TOPMOST) ? 1 : 0);
    return 0;
  }
  if (argc >= 2 && lstrcmpW(argv[1], L"monitors") == 0) {
    SetProcessDPIAware();  // the same pixels the fly sees
    EnumDisplayMonitors(nullptr, nullptr, PrintMonitor, 0);
    return 0;
  }
  std::fputs("usage: wingabout_probe text <title> | topmost | monitors\n", stderr);
  return 2;
}
