#include "platform/posix/xdg_settings.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/posix/settings_text.h"

namespace wingabout::posix {
namespace {

// Creates a directory and its parents (mode 0700 as XDG asks); true if it is there.
bool MakeDirs(const std::string& dir) {
  if (dir.empty()) return false;
  struct stat st {};
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const std::size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirs(dir.substr(0, slash))) return false;
  return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// The directory part of a path.
std::string DirOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The most a settings file or an autostart entry is read to: ours hold a
// few short lines, an entry with every translation of its name a few KiB.
// Anything longer is not one of them (a link to /dev/zero, a log file put
// there by mistake) and is not worth the memory of every fly.
constexpr std::size_t kMaxFileBytes = 64 * 1024;

// Reads a whole file. 1 read, 0 absent, -1 present but unreadable. Regular
// files only: O_NONBLOCK keeps a FIFO (or a device) put in the file's place
// from blocking the open, which SA_RESTART would restart after SIGTERM, so
// the fly could neither save nor end; O_NOCTTY keeps a terminal there from
// becoming ours.
int ReadFile(const std::string& path, std::string& out) {
  out.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 0 : -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(kMaxFileBytes)) {
    close(fd);
    return -1;
  }
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || out.size() + static_cast<std::size_t>(n) > kMaxFileBytes) {  // it grew since the fstat
      close(fd);
      out.clear();
      return -1;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return 1;
}

// Follows `path` through symbolic links (relative ones from the link's
// folder) to the file a write has to replace. A dangling link leads to the
// file it names, which the write then creates. Empty on a loop.
std::string ResolveLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return {};
    target.resize(static_cast<std::size_t>(n));
    path = target.front() == '/' ? target : DirOf(path) + "/" + target;
  }
  return {};
}

// The mode a new file gets from open(2): 0666 less the umask. Read by
// setting it back at once; the program is single-threaded.
mode_t NewFileMode() {
  const mode_t mask = umask(022);
  umask(mask);
  return 0666 & ~mask;
}

// This host's name, as it goes into the names of our temporary files.
std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

// Removes the temporary files for `base` in `dir` whose writer no longer runs:
// a save killed between its temporary and its rename leaves one behind. Only
// this host's: a home shared over the network is written by flies of other
// hosts too, whose pids cannot be asked here. Our own process writes one at a
// time, so any of ours found now is stale. The names of earlier versions do
// not say their host: such a file goes only when its pid runs no more here
// and it is a minute old, far longer than any save takes.
void RemoveStaleTemporaries(const std::string& dir, const std::string& base, const std::string& host) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  const long self = static_cast<long>(getpid());
  const std::string ownHost = TempFileHost(host);
  const time_t now = time(nullptr);
  while (const dirent* e = readdir(d)) {
    const std::optional<TempFileWriter> owner = TempFileOwner(e->d_name, base);
    if (!owner) continue;
    const bool dead = owner->Pid == self || (kill(static_cast<pid_t>(owner->Pid), 0) != 0 && errno == ESRCH);
    bool gone = false;
    if (owner->Host == ownHost) {
      gone = dead;
    } else if (owner->Host.empty() && dead) {
      struct stat st {};
      gone = fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && now - st.st_mtime > 60;
    }
    if (gone) unlinkat(dirfd(d), e->d_name, 0);
  }
  closedir(d);
}

// Writes all of `text` to `fd`.
bool WriteAll(int fd, std::string_view text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// Only absolute homes count: the fly is started from anywhere.
std::string ConfigHome() {
  const passwd* pw = getpwuid(getuid());
  return ConfigHomeFrom(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), pw ? pw->pw_dir : nullptr);
}

// The user's file first: KConfig lays it over the system's, key by key.
int DesktopDoubleClickMs(const std::string& configHome) {
  std::vector<std::string> files;
  if (!configHome.empty()) files.push_back(configHome + "/kdeglobals");
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  std::string_view rest = dirs && *dirs ? dirs : "/etc/xdg";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    if (!dir.empty() && dir.front() == '/') files.push_back(std::string(dir) + "/kdeglobals");
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  std::string text;
  for (const std::string& file : files)
    if (ReadFile(file, text) == 1)
      if (const std::optional<int> ms = KdeDoubleClickMs(text)) return *ms;
  return 400;
}

// Through links to the real file; a temporary beside it named for our host
// and pid, with the old file's mode; fsync, rename, fsync of the folder.
bool WriteFileAtomically(const std::string& path, std::string_view text) {
  // What a start would refuse to read is never written: the save fails, and
  // the old file stays as it was.
  if (text.size() > kMaxFileBytes) return false;
  const std::string target = ResolveLinks(path);
  if (target.empty()) return false;
  const std::string dir = DirOf(target);
  if (target == path) {
    if (!MakeDirs(dir)) return false;
  } else {
    // A dangling link: its target's own folder is made where the folder
    // above it is there, never a chain of folders wherever the link points.
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0) {
      if (stat(DirOf(dir).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
      if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    } else if (!S_ISDIR(st.st_mode)) {
      return false;
    }
  }
  const std::string base = target.substr(dir.size() + 1);
  const std::string host = HostName();
  RemoveStaleTemporaries(dir, base, host);

  struct stat old {};
  const mode_t mode = stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
  std::string tmp = dir + "/" + TempFilePrefix(base, host, static_cast<long>(getpid())) + "XXXXXX";
  const int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(tmp.c_str());
    return false;
  }
  // The rename itself survives a crash only once the folder is on disk.
  const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

FileSettings::FileSettings(std::string configHome, int lockWaitMs)
    : home_(std::move(configHome)), lockWaitMs_(lockWaitMs) {}

FileSettings::~FileSettings() { Unlock(); }

// No paths at all without a config folder: nothing is read or written.
std::string FileSettings::SettingsPath() const { return home_.empty() ? "" : home_ + "/wingabout/wingabout.conf"; }
std::string FileSettings::LogonEntryPath() const {
  return home_.empty() ? "" : home_ + "/autostart/wingabout.desktop";
}

// Reads the file afresh: another fly may have written it since.
bool FileSettings::OpenKey() {
  lines_.clear();
  text_.clear();
  readable_ = true;
  open_ = !home_.empty() && MakeDirs(DirOf(SettingsPath()));
  if (!open_) return false;
  const int got = ReadFile(SettingsPath(), text_);
  if (got < 0) readable_ = false;
  if (got > 0) lines_ = SplitLines(text_);
  return true;
}

// A file that is there but cannot be read may hold any value: each counts
// as present, so that its read reports the failure instead of passing the
// defaults off silently.
bool FileSettings::ValueExists(std::string_view name) {
  if (!open_) return false;
  return !readable_ || FindSetting(lines_, name).has_value();
}

ReadResult FileSettings::ReadBool(std::string_view name) {
  if (!open_ || !readable_) return {ReadStatus::GetFailed, false};
  const auto text = FindSetting(lines_, name);
  if (!text) return {ReadStatus::GetFailed, false};
  const auto value = ParseSettingBool(*text);
  if (!value) return {ReadStatus::InvalidType, false};
  return {ReadStatus::Ok, *value};
}

// Writes the whole file at once, so each value lands atomically. A file that
// would come out as it is stays untouched, folder and all: one that is
// read-only on purpose (a link into a managed store, an immutable file, a
// read-only mount) then closes without a failure.
bool FileSettings::WriteBool(std::string_view name, bool value) {
  if (!open_ || !readable_) return false;
  std::vector<std::string> next = lines_;
  SetSetting(next, name, value ? "1" : "0");
  std::string text = JoinLines(next, LayoutOf(text_));
  if (text == text_) return true;
  if (!WriteFileAtomically(SettingsPath(), text)) return false;
  lines_ = std::move(next);
  text_ = std::move(text);
  return true;
}

void FileSettings::CloseKey() {
  open_ = false;
  lines_.clear();
  text_.clear();
}

// An entry that is there is put right in place, keeping what the user or the
// desktop added. One that cannot be read is not replaced blindly, and a path
// a desktop entry cannot hold is not written into one.
bool FileSettings::WriteLogonEntry(std::string_view programPath) {
  if (home_.empty() || !DesktopEntryTakes(programPath)) return false;
  std::string old;
  const int got = ReadFile(LogonEntryPath(), old);
  if (got < 0) return false;
  const std::string text = got > 0 ? DesktopEntryPutRight(old, programPath) : DesktopEntryText(programPath);
  if (got > 0 && text == old) return true;
  return WriteFileAtomically(LogonEntryPath(), text);
}

// An entry that cannot be read is there, and nothing says it is off.
LogonSwitch FileSettings::ReadLogonSwitch() {
  std::string text;
  const int got = ReadFile(LogonEntryPath(), text);
  if (got == 0) return LogonSwitch::Absent;
  return got > 0 && DesktopEntrySwitchedOff(text) ? LogonSwitch::Off : LogonSwitch::On;
}

void FileSettings::DeleteLogonEntry() {
  if (!home_.empty()) unlink(LogonEntryPath().c_str());
}

// A lock file rather than the folder itself: on NFS a folder cannot be
// locked, while Linux's NFS client carries a flock on a file to the server as
// a byte-range lock, so flies of several hosts sharing the home still take
// turns. Tries without blocking, every 10 ms: a fly stopped while it held the
// lock must not keep another from closing at the session's end.
bool FileSettings::Lock() {
  if (lockFd_ >= 0 || home_.empty()) return false;
  const std::string dir = DirOf(SettingsPath());
  if (!MakeDirs(dir)) return false;
  const std::string path = dir + "/" + std::string(kLockFileName);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  // A folder that is read-only on purpose may still hold the lock file.
  if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  for (int waited = 0;; waited += 10) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      lockFd_ = fd;
      return true;
    }
    if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= lockWaitMs_) break;
    usleep(10 * 1000);
  }
  close(fd);
  return false;
}

void FileSettings::Unlock() {
  if (lockFd_ < 0) return;
  close(lockFd_);  // closing the last descriptor lets go of the flock
  lockFd_ = -1;
}

}  // namespace wingabout::posix
