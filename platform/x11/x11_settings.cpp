#include "platform/x11/x11_settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

// Temporary, fsync, rename, fsync of the directory.
bool WriteFileAtomically(const std::string& path, std::string_view text) {
  const std::string dir = DirOf(path);
  if (!MakeDirs(dir)) return false;
  std::string tmp = path + ".XXXXXX";
  const int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fchmod(fd, 0644) == 0;
  const char* p = text.data();
  std::size_t left = text.size();
  while (ok && left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(tmp.c_str());
    return false;
  }
  // The rename itself survives a crash only once the directory is on disk.
  const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

FileSettings::FileSettings(std::string configHome) : home_(std::move(configHome)) {}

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

bool FileSettings::ValueExists(std::string_view name) {
  return open_ && FindSetting(lines_, name).has_value();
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

}  // namespace wingabout::x11
