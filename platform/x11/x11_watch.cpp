#include "platform/x11/x11_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace wingabout::x11 {

SettingsWatch::~SettingsWatch() {
  if (fd_ >= 0) close(fd_);
}

// One watch on the file's folder, and one on its target's when it is a link.
bool SettingsWatch::Start(const std::string& path) {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return false;
  if (!Add(path)) {
    close(fd_);
    fd_ = -1;
    return false;
  }
  char target[PATH_MAX];
  if (realpath(path.c_str(), target) && path != target) Add(target);
  return true;
}

// Watches the folder of `path` for the events that change what the file holds.
bool SettingsWatch::Add(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash + 1 >= path.size()) return false;
  const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  const int wd =
      inotify_add_watch(fd_, dir.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM);
  if (wd < 0) return false;
  watched_.push_back({wd, path.substr(slash + 1)});
  return true;
}

// Temporary files of a save come and go beside the settings file; only
// events that name the file itself count.
bool SettingsWatch::Drain() {
  if (fd_ < 0) return false;
  bool changed = false;
  alignas(inotify_event) char buf[4096];
  for (;;) {
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      inotify_event event;
      std::memcpy(&event, buf + at, sizeof event);
      const char* name = buf + at + sizeof(inotify_event);
      // NOTE: Linux pads the name with NULs up to `len`; an overflow of the
      // queue comes with no name and means "anything may have changed".
      if (event.mask & IN_Q_OVERFLOW) changed = true;
      if (event.len > 0) {
        const std::string_view named(name, strnlen(name, event.len));
        for (const Watched& w : watched_)
          if (w.Wd == event.wd && w.Name == named) changed = true;
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
    }
  }
  return changed;
}

}  // namespace wingabout::x11
