// Watches the settings file for writes by other flies, through inotify on its
// folder: a save replaces the file by a rename, which a watch on the file
// itself would not follow.
#pragma once

#include <string>
#include <vector>

namespace wingabout::x11 {

class SettingsWatch {
 public:
  SettingsWatch() = default;
  SettingsWatch(const SettingsWatch&) = delete;
  SettingsWatch& operator=(const SettingsWatch&) = delete;
  ~SettingsWatch();

  // Starts watching the file at `path`; its folder must exist. A symlinked
  // file (as dotfile managers make them) is watched at its target too, where
  // a save lands. False (and no descriptor) when inotify cannot watch it: the
  // fly then only loses the following of other flies.
  bool Start(const std::string& path);
  // The descriptor to poll for reading; -1 when not watching.
  int fd() const { return fd_; }
  // Reads every pending event without blocking. True when one of them says
  // the file was written, replaced, created or removed.
  bool Drain();

 private:
  // One watched folder and the name of the file in it.
  struct Watched {
    int Wd;
    std::string Name;
  };
  bool Add(const std::string& path);
  int fd_ = -1;
  std::vector<Watched> watched_;
};

}  // namespace wingabout::x11
