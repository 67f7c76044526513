// Watches the settings file for writes by other flies, through inotify on its
// folder: a save replaces the file by a rename, which a watch on the file
// itself would not follow.
#pragma once

#include <string>

namespace wingabout::x11 {

class SettingsWatch {
 public:
  SettingsWatch() = default;
  SettingsWatch(const SettingsWatch&) = delete;
  SettingsWatch& operator=(const SettingsWatch&) = delete;
  ~SettingsWatch();

  // Starts watching the file at `path`; its folder must exist. False (and no
  // descriptor) when inotify cannot watch it: the fly then only loses the
  // following of other flies.
  bool Start(const std::string& path);
  // The descriptor to poll for reading; -1 when not watching.
  int fd() const { return fd_; }
  // Reads every pending event without blocking. True when one of them says
  // the file was written, replaced, created or removed.
  bool Drain();

 private:
  int fd_ = -1;
  std::string name_;  // the file's name inside the watched folder
};

}  // namespace wingabout::x11
