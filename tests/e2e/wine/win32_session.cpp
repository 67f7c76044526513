// Plays the system's part at a log-off to the fly, for the Wine suite:
//   wingabout_session cancel   WM_QUERYENDSESSION, then WM_ENDSESSION(FALSE):
//                              another program cancelled the log-off
//   wingabout_session end      WM_QUERYENDSESSION, then WM_ENDSESSION(TRUE)
// Prints the fly's answer to the query (1 yes, 0 no). Exits 1 when there is
// no fly window, 2 when the fly did not answer within 5 s.
//   wingabout_session topmost  prints how many fly windows there are and how
//                              many of them are topmost: "3 3"
//   wingabout_session lock | unlock | disconnect | connect
//                              WM_WTSSESSION_CHANGE as Windows sends it to a
//                              window registered for its session's changes
#include <windows.h>

#include <cstdio>

namespace {

constexpr UINT kAnswerMs = 5000;

// Sends one message and waits for the answer; false when none came in time.
bool Ask(HWND fly, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR& answer) {
  return SendMessageTimeoutW(fly, message, wParam, lParam, SMTO_ABORTIFHUNG, kAnswerMs, &answer) != 0;
}

// Counts the fly windows (class TfrmMain, title frmMain: another program's
// window of that class is not one), and the topmost ones among them.
BOOL CALLBACK CountFlies(HWND w, LPARAM param) {
  wchar_t className[32] = {};
  GetClassNameW(w, className, 32);
  if (lstrcmpW(className, L"TfrmMain") != 0) return TRUE;
  wchar_t title[32] = {};
  GetWindowTextW(w, title, 32);
  if (lstrcmpW(title, L"frmMain") != 0) return TRUE;
  int* counts = reinterpret_cast<int*>(param);
  ++counts[0];
  if (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOPMOST) ++counts[1];
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // NOTE: Wine leaves a window that was never activated unmanaged, so the X
  // side shows no _NET_WM_STATE for it; the topmost style is asked here.
  if (argc >= 2 && lstrcmpW(argv[1], L"topmost") == 0) {
    int counts[2] = {0, 0};
    EnumWindows(CountFlies, reinterpret_cast<LPARAM>(counts));
    std::printf("%d %d\n", counts[0], counts[1]);
    return 0;
  }
  struct Change {
    const wchar_t* Name;
    WPARAM Code;  // WTS_SESSION_LOCK, WTS_SESSION_UNLOCK, WTS_CONSOLE_DISCONNECT, WTS_CONSOLE_CONNECT
  };
  static constexpr Change kChanges[] = {{L"lock", 7}, {L"unlock", 8}, {L"disconnect", 2}, {L"connect", 1}};
  for (const Change& change : kChanges) {
    if (argc < 2 || lstrcmpW(argv[1], change.Name) != 0) continue;
    const HWND fly = FindWindowW(L"TfrmMain", L"frmMain");
    if (!fly) return 1;
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    DWORD_PTR ignored = 0;
    return Ask(fly, WM_WTSSESSION_CHANGE, change.Code, static_cast<LPARAM>(session), ignored) ? 0 : 2;
  }
  const bool cancel = argc >= 2 && lstrcmpW(argv[1], L"cancel") == 0;
  const bool end = argc >= 2 && lstrcmpW(argv[1], L"end") == 0;
  if (!cancel && !end) {
    std::fputs("usage: wingabout_session cancel | end | topmost | lock | unlock | disconnect | connect\n", stderr);
    return 2;
  }
  const HWND fly = FindWindowW(L"TfrmMain", L"frmMain");
  if (!fly) return 1;
  DWORD_PTR answer = 0;
  if (!Ask(fly, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, answer)) return 2;
  std::printf("%d\n", answer ? 1 : 0);
  std::fflush(stdout);
  DWORD_PTR ignored = 0;
  // NOTE: the fly may end inside WM_ENDSESSION(TRUE) before it answers; on
  // Windows the system does not wait for that answer either.
  Ask(fly, WM_ENDSESSION, end ? TRUE : FALSE, ENDSESSION_LOGOFF, ignored);
  return 0;
}
