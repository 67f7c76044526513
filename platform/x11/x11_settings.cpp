#include "platform/x11/x11_settings.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/x11/x11_pure.h"

namespace wingabout::x11 {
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

// Reads a whole file. 1 read, 0 absent, -1 present but unreadable.
int ReadFile(const std::string& path, std::string& out) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 0 : -1;
  out.clear();
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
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

// Removes the temporary files for `base` in `dir` whose writer no longer runs:
// a save killed between its temporary and its rename leaves one behind.
// Our own process writes one at a time, so any of ours found now is stale.
void RemoveStaleTemporaries(const std::string& dir, const std::string& base) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  const long self = static_cast<long>(getpid());
  while (const dirent* e = readdir(d)) {
    const std::optional<long> owner = TempFileOwner(e->d_name, base);
    if (!owner) continue;
    const bool gone = *owner == self || (kill(static_cast<pid_t>(*owner), 0) != 0 && errno == ESRCH);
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

// Falls back to the password database when HOME is unset.
std::string ConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  return std::string(home ? home : "") + "/.config";
}

// Through links to the real file; a temporary beside it named for our pid,
// with the old file's mode; fsync, rename, fsync of the folder.
bool WriteFileAtomically(const std::string& path, std::string_view text) {
  const std::string target = ResolveLinks(path);
  if (target.empty()) return false;
  const std::string dir = DirOf(target);
  if (!MakeDirs(dir)) return false;
  const std::string base = target.substr(dir.size() + 1);
  RemoveStaleTemporaries(dir, base);

  struct stat old {};
  const mode_t mode = stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
  std::string tmp = dir + "/" + TempFilePrefix(base, static_cast<long>(getpid())) + "XXXXXX";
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

std::string FileSettings::SettingsPath() const { return home_ + "/wingabout/wingabout.conf"; }
std::string FileSettings::LogonEntryPath() const { return home_ + "/autostart/wingabout.desktop"; }

// Reads the file afresh: another fly may have written it since.
bool FileSettings::OpenKey() {
  lines_.clear();
  readable_ = true;
  open_ = MakeDirs(DirOf(SettingsPath()));
  if (!open_) return false;
  std::string text;
  const int got = ReadFile(SettingsPath(), text);
  if (got < 0) readable_ = false;
  if (got > 0) lines_ = SplitLines(text);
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

// Writes the whole file at once, so each value lands atomically.
bool FileSettings::WriteBool(std::string_view name, bool value) {
  if (!open_ || !readable_) return false;
  std::vector<std::string> next = lines_;
  SetSetting(next, name, value ? "1" : "0");
  if (!WriteFileAtomically(SettingsPath(), JoinLines(next))) return false;
  lines_ = std::move(next);
  return true;
}

void FileSettings::CloseKey() {
  open_ = false;
  lines_.clear();
}

bool FileSettings::WriteLogonEntry(std::string_view programPath) {
  return WriteFileAtomically(LogonEntryPath(), DesktopEntryText(programPath));
}

void FileSettings::DeleteLogonEntry() { unlink(LogonEntryPath().c_str()); }

// Tries without blocking, every 10 ms: a fly stopped while it held the lock
// must not keep another from closing at the session's end.
bool FileSettings::Lock() {
  if (lockFd_ >= 0) return false;
  const std::string dir = DirOf(SettingsPath());
  if (!MakeDirs(dir)) return false;
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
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

}  // namespace wingabout::x11
