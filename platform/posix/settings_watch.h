// Watches the settings file for writes by other flies, through inotify on its
// folder: a save replaces the file by a rename, which a watch on the file
// itself would not follow.
#pragma once

#include <string>
#include <vector>

namespace wingabout::posix {

class SettingsWatch {
 public:
  SettingsWatch() = default;
  SettingsWatch(const SettingsWatch&) = delete;
  SettingsWatch& operator=(const SettingsWatch&) = delete;
  ~SettingsWatch();

  // Starts watching the file at `path`. A symlinked file (as dotfile
  // managers make them) is watched at each link's folder and at its target's,
  // where a save lands. A folder that is not there (removed, or named by a
  // dangling link) is waited for at the nearest folder above it that is.
  // False (and no descriptor) when inotify cannot watch anything: the fly
  // then only loses the following of other flies.
  bool Start(const std::string& path);
  // The descriptor to poll for reading; -1 when not watching.
  int fd() const { return fd_; }
  // Reads every pending event without blocking. True when one of them says
  // the file was written, replaced, created or removed, or that a folder on
  // its way came or went (the watches then follow: the file may be back,
  // with other values).
  bool Drain();

 private:
  // One watched folder and the name in it that matters: the file's, or the
  // next folder on the way to it when that is missing.
  struct Watched {
    int Wd;
    std::string Name;
  };
  // Sets the watches up for the file as things are now.
  void Arm();
  void WatchFor(const std::string& path);
  std::string path_;
  int fd_ = -1;
  std::vector<Watched> watched_;
};

}  // namespace wingabout::posix
