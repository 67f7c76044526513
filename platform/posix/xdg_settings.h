// The settings store of the Linux program: a small "name=value" file under
// the XDG config directory, and the autostart entry beside it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace wingabout::posix {

// $XDG_CONFIG_HOME when set to an absolute path, else ~/.config of an
// absolute $HOME or else of the password database's home; empty when none is
// absolute, and a store on an empty folder reads nothing and writes nothing.
std::string ConfigHome();

// The double-click time the desktop sets for every program, in
// milliseconds: KDE Plasma's kdeglobals, the user's under `configHome` or
// else the system's under $XDG_CONFIG_DIRS; 400 where none sets one.
int DesktopDoubleClickMs(const std::string& configHome = ConfigHome());

// The file in the settings folder whose flock keeps the flies in turn. Not
// named like a save's temporaries (".wingabout.conf.*"), which a save tidies.
inline constexpr std::string_view kLockFileName = ".lock";

// Replaces the file at `path` with `text` so that readers (and a crash) see
// either the old file or the new one, never a torn one: a unique temporary in
// the same directory, fsync, rename. False on any failure.
bool WriteFileAtomically(const std::string& path, std::string_view text);

class FileSettings final : public SettingsStore {
 public:
  // Reads the environment now; a test can point it anywhere by `configHome`.
  // Lock waits up to `lockWaitMs` for another fly to finish its save.
  explicit FileSettings(std::string configHome = ConfigHome(), int lockWaitMs = 1000);
  ~FileSettings() override;
  FileSettings(const FileSettings&) = delete;
  FileSettings& operator=(const FileSettings&) = delete;

  bool OpenKey() override;
  bool ValueExists(std::string_view name) override;
  ReadResult ReadBool(std::string_view name) override;
  bool WriteBool(std::string_view name, bool value) override;
  void CloseKey() override;
  bool WriteLogonEntry(std::string_view programPath) override;
  void DeleteLogonEntry() override;
  LogonSwitch ReadLogonSwitch() override;
  // An exclusive flock on a lock file in the settings folder, which every fly
  // of the user shares; the kernel lets go of it when a holder dies.
  bool Lock() override;
  void Unlock() override;

  std::string SettingsPath() const;
  std::string LogonEntryPath() const;

 private:
  std::string home_;
  int lockWaitMs_;
  int lockFd_ = -1;  // the lock file, open while locked
  bool open_ = false;
  bool readable_ = true;            // false when the file exists but cannot be read
  std::vector<std::string> lines_;  // the file as last read or written
  std::string text_;                // the same, as its bytes
};

}  // namespace wingabout::posix
