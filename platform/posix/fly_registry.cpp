#include "platform/posix/fly_registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

namespace wingabout::posix {
namespace {

bool SafeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The same file at the path as the one open on fd: a file unlinked by whoever
// removed it as stale while we waited for its lock is no entry any more.
bool StillLinked(int fd, const std::string& path) {
  struct stat open {}, named {};
  return fstat(fd, &open) == 0 && lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

// The pid a file holds, when it holds the one it is named for.
bool HoldsPid(int fd, pid_t pid) {
  char buf[32];
  const ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
  if (n <= 0) return false;
  buf[n] = '\0';
  char* end = nullptr;
  const long value = std::strtol(buf, &end, 10);
  return end != buf && (*end == '\n' || *end == '\0') && value == pid;
}

}  // namespace

std::string DisplayKey(std::string_view display) {
  // "unix/:0" and "tcp/host:0" name the transport before the host.
  bool local = false;
  if (const std::size_t slash = display.find('/'); slash != std::string_view::npos && display.starts_with("unix/")) {
    display.remove_prefix(slash + 1);
    local = true;
  } else if (display.starts_with("tcp/")) {
    display.remove_prefix(4);
  }
  const std::size_t colon = display.rfind(':');
  if (colon == std::string_view::npos) return {};
  std::string_view host = display.substr(0, colon);
  std::string_view number = display.substr(colon + 1);
  if (host.ends_with(':')) host.remove_suffix(1);  // DECnet's "host::0"
  number = number.substr(0, number.find('.'));           // the screen goes
  if (!AllDigits(number)) return {};
  if (host == "unix") host = {};
  if (local) host = {};
  std::string key;
  for (char c : host) key += SafeChar(c) ? c : '_';
  if (!key.empty()) key += '_';
  key += number;
  return key;
}

bool PrivateFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  if ((st.st_mode & 0077) != 0 && chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

std::string WaylandDisplayKey(std::string_view name) {
  if (name.empty()) name = "wayland-0";
  // A path names the socket itself; its last part is what tells it apart.
  if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  std::string key = "wl-";
  for (char c : name) key += SafeChar(c) ? c : '_';
  return key;
}

namespace {

std::optional<std::string> FolderOfKey(const std::string& key, const char* runtimeDir) {
  if (key.empty()) return std::nullopt;
  std::string base;
  if (runtimeDir && runtimeDir[0] == '/')
    base = std::string(runtimeDir) + "/wingabout";
  else
    base = "/tmp/wingabout-" + std::to_string(geteuid());
  if (!PrivateFolder(base)) return std::nullopt;
  std::string folder = base + "/" + key;
  if (!PrivateFolder(folder)) return std::nullopt;
  return folder;
}

}  // namespace

std::optional<std::string> RegistryFolder(std::string_view display, const char* runtimeDir) {
  return FolderOfKey(DisplayKey(display), runtimeDir);
}

std::optional<std::string> WaylandRegistryFolder(std::string_view name, const char* runtimeDir) {
  return FolderOfKey(WaylandDisplayKey(name), runtimeDir);
}

std::optional<std::vector<pid_t>> LiveFlies(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::vector<pid_t> live;
  while (const dirent* e = readdir(dir)) {
    const std::string_view name = e->d_name;
    if (!AllDigits(name) || name.size() > 9) continue;
    const std::string path = folder + "/" + std::string(name);
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    const pid_t pid = static_cast<pid_t>(std::atol(std::string(name).c_str()));
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // Held: a fly, unless the file does not say the pid it is named for.
      if (errno == EWOULDBLOCK && HoldsPid(fd, pid)) live.push_back(pid);
    } else if (StillLinked(fd, path)) {
      // Nobody holds it: its fly is gone. Removed while we hold the lock,
      // so a fly that opens it meanwhile sees it unlinked and makes anew.
      unlink(path.c_str());
    }
    close(fd);
  }
  closedir(dir);
  std::sort(live.begin(), live.end());
  return live;
}

FlyEntry::~FlyEntry() {
  if (fd_ < 0) return;
  // Unlinked while still held, so no counter ever takes it for a stale one.
  if (StillLinked(fd_, path_)) unlink(path_.c_str());
  close(fd_);
}

bool FlyEntry::Register(const std::string& folder, pid_t pid) {
  if (fd_ >= 0) return true;
  const std::string path = folder + "/" + std::to_string(pid);
  // A few tries: a file of a dead fly with our pid may be removed under us
  // by a counter between our open and our lock.
  for (int tries = 0; tries < 5; ++tries) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX) != 0) {
      close(fd);
      return false;
    }
    if (!StillLinked(fd, path)) {
      close(fd);
      continue;
    }
    const std::string text = std::to_string(pid) + "\n";
    if (ftruncate(fd, 0) != 0 || pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
      unlink(path.c_str());
      close(fd);
      return false;
    }
    folder_ = folder;
    path_ = path;
    fd_ = fd;
    return true;
  }
  return false;
}

int FlyEntry::Count() const {
  if (fd_ < 0) return -1;
  const std::optional<std::vector<pid_t>> live = LiveFlies(folder_);
  return live ? static_cast<int>(live->size()) : -1;
}

int CloseAll(const std::string& folder, std::chrono::milliseconds wait, std::FILE* out, std::FILE* err) {
  std::optional<std::vector<pid_t>> live = LiveFlies(folder);
  if (!live) {
    std::fprintf(err, "wingabout: cannot read %s\n", folder.c_str());
    return 1;
  }
  // Only a pid whose lock is held right now: a stranger who got the pid of
  // a fly that died is never signalled. A fly that registers meanwhile (one
  // an "Add" was starting) is asked too.
  std::vector<pid_t> asked;
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (live)
      for (pid_t pid : *live)
        if (pid != getpid() && std::find(asked.begin(), asked.end(), pid) == asked.end()) {
          kill(pid, SIGTERM);
          asked.push_back(pid);
        }
    if ((live && live->empty()) || std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    live = LiveFlies(folder);
  }
  if (live && live->empty()) {
    std::fprintf(out, "wingabout: closed %zu %s\n", asked.size(), asked.size() == 1 ? "fly" : "flies");
    return 0;
  }
  const std::size_t left = live ? live->size() : asked.size();
  std::fprintf(err, "wingabout: %zu of %zu %s still running after %.1f s\n", left, asked.size(),
               asked.size() == 1 ? "fly" : "flies", static_cast<double>(wait.count()) / 1000.0);
  return 1;
}

}  // namespace wingabout::posix
