#include "platform/posix/fly_registry.h"
#include "platform/posix/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The same file at `name` in the folder as the one open on fd: a file
// unlinked by whoever removed it as stale while we waited for its lock is no
// entry any more.
bool StillLinked(int dirFd, const char* name, int fd) {
  struct stat open {}, named {};
  return fstat(fd, &open) == 0 && fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// A folder of ours that nobody else may enter or write.
bool OwnPrivate(int fd, bool directory) {
  struct stat st {};
  return fstat(fd, &st) == 0 && (directory ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) &&
         st.st_uid == geteuid() && (!directory || (st.st_mode & 0077) == 0);
}

// The registry's folder itself, opened once: whatever is done next is done in
// this folder, even if its path is made to name another meanwhile.
int OpenFolder(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0 && !OwnPrivate(fd, true)) {
    close(fd);
    return -1;
  }
  return fd;
}

// The PID namespace and the start time of the process /proc shows at
// `procDir`: "<dev>:<inode> <ticks>"; empty when /proc does not say.
std::string IdentityAt(const std::string& procDir) {
  struct stat ns {};
  if (stat((procDir + "/ns/pid").c_str(), &ns) != 0) return {};
  // The start time is field 22: the state (3) and 18 more before it.
  unsigned long long start = 0;
  if (std::sscanf(ProcStatFields(procDir + "/stat").c_str(),
                  "%*c %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu", &start) != 1)
    return {};
  return std::to_string(static_cast<unsigned long long>(ns.st_dev)) + ":" +
         std::to_string(static_cast<unsigned long long>(ns.st_ino)) + " " + std::to_string(start);
}

// The namespace part of an identity.
std::string_view NamespaceOf(std::string_view identity) { return identity.substr(0, identity.find(' ')); }

// One entry whose lock is held and whose text names the pid it is named for.
struct Entry {
  pid_t Pid = 0;
  std::string Identity;  // what the fly wrote after its pid
};

// The text of a held entry, when its first word is `pid`.
std::optional<std::string> IdentityIn(int fd, pid_t pid) {
  char buf[128];
  const ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
  if (n <= 0) return std::nullopt;
  buf[n] = '\0';
  char* end = nullptr;
  const long value = std::strtol(buf, &end, 10);
  if (end == buf || value != pid) return std::nullopt;
  if (*end == '\n' || *end == '\0') return std::string();
  if (*end != ' ') return std::nullopt;
  const char* nl = std::strchr(end + 1, '\n');
  if (!nl) return std::nullopt;
  return std::string(static_cast<const char*>(end + 1), nl);
}

// The held entries of the folder open on dirFd; entries nobody holds go.
// Only regular files of ours named for a pid above 1 (0 and -1 would name a
// process group to kill(2), 1 is every namespace's init), opened without
// following links: whatever else someone put there is not looked at.
std::optional<std::vector<Entry>> Scan(int dirFd) {
  const int listFd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return std::nullopt;
  DIR* dir = fdopendir(listFd);
  if (!dir) {
    close(listFd);
    return std::nullopt;
  }
  std::vector<Entry> live;
  while (const dirent* e = readdir(dir)) {
    const std::string_view name = e->d_name;
    if (!AllDigits(name) || name.size() > 9) continue;
    const pid_t pid = static_cast<pid_t>(std::atol(e->d_name));
    if (pid <= 1) continue;
    const int fd = openat(dirFd, e->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    if (!OwnPrivate(fd, false)) {
      close(fd);
      continue;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // Held: a fly, unless the file does not say the pid it is named for.
      if (errno == EWOULDBLOCK)
        if (std::optional<std::string> identity = IdentityIn(fd, pid)) live.push_back({pid, std::move(*identity)});
    } else if (StillLinked(dirFd, e->d_name, fd)) {
      // Nobody holds it: its fly is gone. Removed while we hold the lock,
      // so a fly that opens it meanwhile sees it unlinked and makes anew.
      unlinkat(dirFd, e->d_name, 0);
    }
    close(fd);
  }
  closedir(dir);
  std::sort(live.begin(), live.end(), [](const Entry& a, const Entry& b) { return a.Pid < b.Pid; });
  return live;
}

// Sends SIGTERM to the fly of an entry, when the process of that pid is
// still the one that wrote it: ours, in the namespace and with the start time
// it recorded. The process is pinned by a pidfd before it is checked, so a
// pid that is recycled after the check is never hit. False when not sent.
bool SignalFly(const Entry& entry) {
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, entry.Pid, 0));
  if (pidfd < 0 && errno != ENOSYS) return false;
  const std::string proc = "/proc/" + std::to_string(entry.Pid);
  struct stat st {};
  bool ours = stat(proc.c_str(), &st) == 0 && st.st_uid == geteuid() && IdentityAt(proc) == entry.Identity;
  if (ours)
    ours = pidfd >= 0 ? syscall(SYS_pidfd_send_signal, pidfd, SIGTERM, nullptr, 0) == 0 : kill(entry.Pid, SIGTERM) == 0;
  if (pidfd >= 0) close(pidfd);
  return ours;
}

// The entry this process registered, for the ways out that skip destructors
// (a signal handler among them: a plain buffer, unlinked as it is).
FlyEntry* ownEntry = nullptr;
char ownPath[4096];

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
  // A runtime folder that another user may write could have its contents
  // swapped under us: then the one under /tmp, made and checked as ours.
  std::string base = "/tmp/wingabout-" + std::to_string(geteuid());
  struct stat st {};
  if (runtimeDir && runtimeDir[0] == '/' && lstat(runtimeDir, &st) == 0 && S_ISDIR(st.st_mode) &&
      st.st_uid == geteuid() && (st.st_mode & 0022) == 0)
    base = std::string(runtimeDir) + "/wingabout";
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
  const int dirFd = OpenFolder(folder);
  if (dirFd < 0) return std::nullopt;
  const std::optional<std::vector<Entry>> entries = Scan(dirFd);
  close(dirFd);
  if (!entries) return std::nullopt;
  std::vector<pid_t> live;
  for (const Entry& e : *entries) live.push_back(e.Pid);
  return live;
}

std::string ProcessIdentity(pid_t pid) { return IdentityAt("/proc/" + std::to_string(pid)); }

FlyEntry::~FlyEntry() { Release(); }

// Unlinked while still held, so no counter ever takes it for a stale one.
void FlyEntry::Release() {
  if (ownEntry == this) {
    ownEntry = nullptr;
    ownPath[0] = '\0';
  }
  if (fd_ < 0) return;
  const int dirFd = OpenFolder(folder_);
  const std::string name = path_.substr(folder_.size() + 1);
  if (dirFd >= 0 && StillLinked(dirFd, name.c_str(), fd_)) unlinkat(dirFd, name.c_str(), 0);
  if (dirFd >= 0) close(dirFd);
  close(fd_);
  fd_ = -1;
}

// Async-signal-safe. The file is ours while we hold it (a counter removes
// only files it can lock), so the path alone is enough.
void FlyEntry::RemoveOwn() {
  if (ownPath[0]) unlink(ownPath);
  ownPath[0] = '\0';
}

bool FlyEntry::Register(const std::string& folder, pid_t pid) {
  return RegisterWithin(folder, pid, 0) == Outcome::Registered;
}

FlyEntry::Outcome FlyEntry::RegisterWithin(const std::string& folder, pid_t pid, int limit) {
  if (fd_ >= 0) return Outcome::Registered;
  if (pid <= 1) return Outcome::Failed;
  const int dirFd = OpenFolder(folder);
  if (dirFd < 0) return Outcome::Failed;
  // The folder's own lock keeps counting and registering one step for every
  // fly starting at once. A fly stopped while it holds it must not keep the
  // others from starting for ever: after a while they go on without it.
  bool locked = false;
  for (int waited = 0; limit > 0 && !locked && waited < 2000; waited += 5) {
    locked = flock(dirFd, LOCK_EX | LOCK_NB) == 0;
    if (!locked) usleep(5 * 1000);
  }
  const auto finish = [&](Outcome outcome) {
    if (locked) flock(dirFd, LOCK_UN);
    close(dirFd);
    return outcome;
  };
  if (limit > 0) {
    const std::optional<std::vector<Entry>> live = Scan(dirFd);
    if (live && static_cast<int>(live->size()) >= limit) return finish(Outcome::Full);
  }
  const std::string name = std::to_string(pid);
  const std::string identity = IdentityAt("/proc/self");
  // A few tries: a file of a dead fly with our pid may be removed under us
  // by a counter between our open and our lock.
  for (int tries = 0; tries < 5; ++tries) {
    const int fd = openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return finish(Outcome::Failed);
    if (!OwnPrivate(fd, false) || flock(fd, LOCK_EX) != 0) {
      close(fd);
      return finish(Outcome::Failed);
    }
    if (!StillLinked(dirFd, name.c_str(), fd)) {
      close(fd);
      continue;
    }
    const std::string text = name + (identity.empty() ? "" : " " + identity) + "\n";
    if (ftruncate(fd, 0) != 0 || pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
      unlinkat(dirFd, name.c_str(), 0);
      close(fd);
      return finish(Outcome::Failed);
    }
    folder_ = folder;
    path_ = folder + "/" + name;
    fd_ = fd;
    ownEntry = this;
    if (path_.size() < sizeof ownPath) std::memcpy(ownPath, path_.c_str(), path_.size() + 1);
    return finish(Outcome::Registered);
  }
  return finish(Outcome::Failed);
}

int FlyEntry::Count() const {
  if (fd_ < 0) return -1;
  const std::optional<std::vector<pid_t>> live = LiveFlies(folder_);
  return live ? static_cast<int>(live->size()) : -1;
}

int CloseAll(const std::string& folder, std::chrono::milliseconds wait, std::FILE* out, std::FILE* err) {
  const int dirFd = OpenFolder(folder);
  std::optional<std::vector<Entry>> live;
  if (dirFd >= 0) live = Scan(dirFd);
  if (!live) {
    std::fprintf(err, "wingabout: cannot read %s\n", folder.c_str());
    if (dirFd >= 0) close(dirFd);
    return 1;
  }
  // A pid names a process only in its own PID namespace: a fly in another
  // one (a container sharing the display) is neither signalled nor awaited.
  const std::string ownNamespace(NamespaceOf(IdentityAt("/proc/self")));
  std::vector<pid_t> foreign;
  const auto ours = [&](std::vector<Entry>& entries) {
    std::erase_if(entries, [&](const Entry& e) {
      const bool here = !ownNamespace.empty() && NamespaceOf(e.Identity) == ownNamespace;
      if (!here && std::find(foreign.begin(), foreign.end(), e.Pid) == foreign.end()) foreign.push_back(e.Pid);
      return !here;
    });
  };
  ours(*live);
  // Only a pid whose lock is held right now, by the process that wrote it: a
  // stranger who got the pid of a fly that died is never signalled. A fly
  // that registers meanwhile (one an "Add" was starting) is asked too.
  std::vector<pid_t> asked;
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (live)
      for (const Entry& e : *live)
        if (e.Pid != getpid() && std::find(asked.begin(), asked.end(), e.Pid) == asked.end()) {
          SignalFly(e);
          asked.push_back(e.Pid);
        }
    if ((live && live->empty()) || std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    live = Scan(dirFd);
    if (live) ours(*live);
  }
  close(dirFd);
  if (!foreign.empty())
    std::fprintf(err, "wingabout: %zu %s in another PID namespace left alone\n", foreign.size(),
                 foreign.size() == 1 ? "fly" : "flies");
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
