// Looks at the fly's windows from another process, for the Wine suite:
//   wingabout_probe text <title>   prints the message of the box with that title
//   wingabout_probe topmost        prints 1 if the fly's window is topmost, else 0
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
  std::fputs("usage: wingabout_probe text <title> | topmost\n", stderr);
  return 2;
}
