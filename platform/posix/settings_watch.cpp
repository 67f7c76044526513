#include "platform/posix/settings_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace wingabout::posix {
namespace {

// What changes a name in a folder, and what ends the watch on the folder.
constexpr std::uint32_t kMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                IN_DELETE_SELF | IN_MOVE_SELF;

std::string DirOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsDir(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

SettingsWatch::~SettingsWatch() {
  if (fd_ >= 0) close(fd_);
}

bool SettingsWatch::Start(const std::string& path) {
  if (path.empty() || path.find('/') == std::string::npos) return false;
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return false;
  path_ = path;
  Arm();
  if (watched_.empty()) {
    close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

// The file's folder, and each link's on the way to the target: a link
// re-pointed or a target replaced is a change of the file.
void SettingsWatch::Arm() {
  const std::vector<Watched> old = std::move(watched_);
  watched_.clear();
  std::string path = path_;
  for (int hops = 0; hops < 8; ++hops) {
    WatchFor(path);
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char target[4096];
    const ssize_t n = readlink(path.c_str(), target, sizeof target);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) break;
    const std::string t(target, static_cast<std::size_t>(n));
    path = t.front() == '/' ? t : DirOf(path) + "/" + t;
  }
  // Adding a folder again gives its old descriptor: only the others go.
  for (const Watched& w : old) {
    const bool kept = std::any_of(watched_.begin(), watched_.end(), [&](const Watched& n) { return n.Wd == w.Wd; });
    if (!kept) inotify_rm_watch(fd_, w.Wd);
  }
}

// Watches the folder of `path`, or the nearest one above it that is there,
// for the name that leads to the file. A folder made after the nearest one
// was found but before its watch came is caught by looking again.
void SettingsWatch::WatchFor(const std::string& path) {
  for (int tries = 0; tries < 64; ++tries) {
    std::string name = NameOf(path);
    std::string dir = DirOf(path);
    while (dir != "/" && dir != "." && !IsDir(dir)) {
      name = NameOf(dir);
      dir = DirOf(dir);
    }
    const int wd = inotify_add_watch(fd_, dir.c_str(), kMask);
    if (wd < 0) return;
    watched_.push_back({wd, name});
    if (dir == DirOf(path) || !IsDir(dir + "/" + name)) return;
  }
}

// Temporary files of a save come and go beside the settings file; only
// events that name the file itself, or a folder on the way to it, count.
bool SettingsWatch::Drain() {
  if (fd_ < 0) return false;
  bool changed = false, rearm = false;
  alignas(inotify_event) char buf[4096];
  for (;;) {
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      inotify_event event;
      std::memcpy(&event, buf + at, sizeof event);
      const char* name = buf + at + sizeof(inotify_event);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
      // NOTE: an overflow of the queue comes with no name and means
      // "anything may have changed", our folders' coming and going included.
      if (event.mask & IN_Q_OVERFLOW) rearm = true;
      // (The descriptor is copied: clang captures no object with a flexible
      // array member, as inotify_event's name is.)
      const int wd = event.wd;
      const bool ours =
          std::any_of(watched_.begin(), watched_.end(), [wd](const Watched& w) { return w.Wd == wd; });
      if (!ours) continue;  // a watch let go of at the last arming
      // The folder itself went (IN_IGNORED follows when the kernel drops the watch).
      if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) rearm = true;
      if (event.len > 0) {
        // Linux pads the name with NULs up to `len`.
        const std::string_view named(name, strnlen(name, event.len));
        for (const Watched& w : watched_)
          if (w.Wd == event.wd && w.Name == named) rearm = true;
      }
    }
  }
  // Every named event re-arms: a link may now point elsewhere, a missing
  // folder may be back. Whatever came between the event and the new watch
  // is covered by reporting a change.
  if (rearm) {
    Arm();
    changed = true;
  }
  return changed;
}

}  // namespace wingabout::posix
