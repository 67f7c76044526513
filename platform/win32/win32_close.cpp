#include "platform/win32/win32_close.h"

#include "platform/win32/win32_windows.h"

#include <string>
#include <vector>

#include "platform/win32/win32_identity.h"

namespace wingabout {
namespace {

// ENDSESSION_CLOSEAPP: the system's word for "an installer or the restart
// manager needs this program closed", which a fly treats as a log-off.
constexpr LPARAM kCloseApp = 0x00000001;
// How long one fly may take to answer one message. A fly answers in
// milliseconds; a hung one is not waited for beyond this.
constexpr UINT kAnswerMs = 5000;
// How long, in all, the processes that were asked may take to end.
constexpr DWORD kEndMs = 10000;

// A handle closed once.
class Handle {
 public:
  explicit Handle(HANDLE h = nullptr) : h_(h) {}
  Handle(Handle&& other) noexcept : h_(other.h_) { other.h_ = nullptr; }
  Handle& operator=(Handle&&) = delete;
  Handle(const Handle&) = delete;
  ~Handle() {
    if (h_) CloseHandle(h_);
  }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

// A path as the system compares it: the full, long form.
std::wstring Canonical(const std::wstring& path) {
  if (path.empty()) return path;
  std::wstring full(MAX_PATH, L'\0');
  DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (n >= full.size()) {
    full.resize(n + 1);
    n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (n == 0 || n >= full.size()) return path;
  full.resize(n);
  std::wstring longer(full.size() + MAX_PATH, L'\0');
  const DWORD m = GetLongPathNameW(full.c_str(), longer.data(), static_cast<DWORD>(longer.size()));
  if (m == 0 || m >= longer.size()) return full;  // gone already, or longer than we asked for
  longer.resize(m);
  return longer;
}

// The program file the process runs; empty when it cannot be told.
std::wstring ImagePath(HANDLE process) {
  std::wstring path(1024, L'\0');
  DWORD size = static_cast<DWORD>(path.size());
  if (!QueryFullProcessImageNameW(process, 0, path.data(), &size)) return {};
  path.resize(size);
  return path;
}

// A file as the system knows it, whatever path reaches it (another drive
// letter, `subst`, a junction, a short name): its volume and its index there.
struct FileIdentity {
  bool Known = false;
  DWORD Volume = 0, IndexHigh = 0, IndexLow = 0;
  bool operator==(const FileIdentity& o) const {
    return Known && o.Known && Volume == o.Volume && IndexHigh == o.IndexHigh && IndexLow == o.IndexLow;
  }
};

FileIdentity IdentityOf(const std::wstring& path) {
  FileIdentity id;
  if (path.empty()) return id;
  const HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return id;
  Handle file(h);
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(file.get(), &info)) {
    id.Known = true;
    id.Volume = info.dwVolumeSerialNumber;
    id.IndexHigh = info.nFileIndexHigh;
    id.IndexLow = info.nFileIndexLow;
  }
  return id;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// The file name part of a path.
std::wstring FileName(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

struct Fly {
  HWND Window;
  Handle Process;
};

struct Search {
  std::wstring Program;  // canonical; empty: any fly
  FileIdentity Identity;  // the program's file, where it can be opened
  DWORD Session = 0;
  std::vector<Fly> Found;
};

// Whether the window is one of the flies asked for; if so, keeps it with a
// handle on its process (to wait for its end).
BOOL CALLBACK Collect(HWND window, LPARAM param) {
  Search& search = *reinterpret_cast<Search*>(param);
  if (!HasFlyClass(window)) return TRUE;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  DWORD session = 0;
  if (pid == 0 || pid == GetCurrentProcessId() || !ProcessIdToSessionId(pid, &session) || session != search.Session)
    return TRUE;
  Handle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process.get()) return TRUE;
  const std::wstring image = ImagePath(process.get());
  bool ours = false;
  if (!search.Program.empty()) {
    // The copy an installer manages, by its file: a fly of an older build,
    // which has no mark, is found so as well. By the path's text only where
    // either file cannot be opened.
    if (!image.empty()) {
      const FileIdentity running = IdentityOf(image);
      ours = search.Identity.Known && running.Known ? running == search.Identity
                                                    : SamePath(Canonical(image), search.Program);
    }
  } else {
    // Any fly: marked, or (an older build) a wingabout.exe.
    ours = IsMarkedFly(window) || (!image.empty() && SamePath(FileName(image), L"wingabout.exe"));
  }
  if (ours) search.Found.push_back({window, std::move(process)});
  return TRUE;
}

}  // namespace

int CloseFlies(const std::wstring& programPath) {
  Search search;
  search.Program = Canonical(programPath);
  search.Identity = IdentityOf(search.Program);
  if (!ProcessIdToSessionId(GetCurrentProcessId(), &search.Session)) return 1;
  EnumWindows(&Collect, reinterpret_cast<LPARAM>(&search));

  // The log-off's two messages: the fly saves at the first, without a box,
  // and closes at the second. A fly that does not answer in time is passed
  // over; the wait below then tells.
  for (const Fly& fly : search.Found) {
    DWORD_PTR answer = 0;
    const bool answered = SendMessageTimeoutW(fly.Window, WM_QUERYENDSESSION, 0, kCloseApp,
                                              SMTO_ABORTIFHUNG | SMTO_NORMAL, kAnswerMs, &answer) != 0;
    if (!answered) continue;
    DWORD_PTR ignored = 0;
    // NOTE: the fly may end inside WM_ENDSESSION(TRUE) before it answers.
    SendMessageTimeoutW(fly.Window, WM_ENDSESSION, answer ? TRUE : FALSE, kCloseApp, SMTO_ABORTIFHUNG | SMTO_NORMAL,
                        kAnswerMs, &ignored);
  }

  const DWORD start = GetTickCount();
  bool allGone = true;
  for (const Fly& fly : search.Found) {
    const DWORD spent = GetTickCount() - start;
    const DWORD left = spent < kEndMs ? kEndMs - spent : 0;
    if (WaitForSingleObject(fly.Process.get(), left) != WAIT_OBJECT_0) allGone = false;
  }
  return allGone ? 0 : 1;
}

int RunCloseOption(int argc, wchar_t** argv) {
  if (argc < 2) return -1;
  if (lstrcmpW(argv[1], kCloseAllOption) == 0) return CloseFlies({});
  if (lstrcmpW(argv[1], kCloseCopyOption) == 0) {
    if (argc < 3 || argv[2][0] == L'\0') return 2;
    return CloseFlies(argv[2]);
  }
  return -1;
}

}  // namespace wingabout
