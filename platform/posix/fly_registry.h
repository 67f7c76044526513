// The flies of one user on one display, as files in a private folder: each
// fly holds an flock on its own file for its whole life, so the kernel lets
// go of it when the fly ends, killed or not, and a fly that died never
// counts. Plain POSIX: no display connection, no round trips.
//
//   $XDG_RUNTIME_DIR/wingabout/<display>/<pid>      (or /tmp/wingabout-<uid>/...)
//
// An entry's text is "<pid> <pid namespace> <start time>\n": a pid means a
// process only inside its namespace, and only until that process ends.
// Nothing in the folder is believed unless it is a regular file of ours.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wingabout::posix {

// One name for every spelling of a display: ":0", ":0.0", "unix:0" and
// "unix/:0" are all "0" (the screen number does not matter: one server);
// a display on another host keeps its host ("localhost:10.0" is
// "localhost_10"). Only [A-Za-z0-9._-] remain, so it is a safe file name.
// Empty for an empty or unreadable name.
std::string DisplayKey(std::string_view display);
// The same for a Wayland display ($WAYLAND_DISPLAY, a socket's name or path;
// empty for the default): "wl-" and the socket's name, so it never meets an
// X display's key.
std::string WaylandDisplayKey(std::string_view name);

// Makes (when missing) and checks a folder only we may use: a real folder,
// not a link, owned by this user, reachable by nobody else (a folder of ours
// with looser rights is tightened). False when it is not so.
bool PrivateFolder(const std::string& path);

// The registry's folder for a display: under $XDG_RUNTIME_DIR when that is
// an absolute path to a folder of ours that neither group nor others may
// write, under /tmp otherwise. Made private (see PrivateFolder);
// nothing when that could not be done or the display has no key.
std::optional<std::string> RegistryFolder(std::string_view display, const char* runtimeDir);
std::optional<std::string> WaylandRegistryFolder(std::string_view name, const char* runtimeDir);

// The most flies one user runs on one display (the program's MaxFlies).
inline constexpr int kMaxFliesPerDisplay = 64;

// The flies whose lock is held, by the pid each file is named for and holds,
// in whatever PID namespace each runs. Files nobody holds are left by flies
// that ended: removed on the way. Nothing when the folder cannot be read.
std::optional<std::vector<pid_t>> LiveFlies(const std::string& folder);

// What this process writes into its entry after the pid: its PID namespace
// and its start time, as "<dev>:<inode> <ticks>"; empty when /proc does not say.
std::string ProcessIdentity(pid_t pid);

// This process's entry, held until it is destroyed (or the process ends).
class FlyEntry {
 public:
  FlyEntry() = default;
  ~FlyEntry();
  FlyEntry(const FlyEntry&) = delete;
  FlyEntry& operator=(const FlyEntry&) = delete;

  enum class Outcome { Registered, Full, Failed };
  // Registers pid in folder. False (and nothing registered) on failure.
  bool Register(const std::string& folder, pid_t pid);
  // The same, unless `limit` flies are registered already (Full): counting
  // and registering are one step under the folder's lock, so a burst of
  // starts cannot pass the limit.
  Outcome RegisterWithin(const std::string& folder, pid_t pid, int limit);
  // How many flies the folder holds, this one included; -1 unregistered.
  int Count() const;

  // Removes the entry of this process, if any, on a way out that runs no
  // destructor (an _exit after the display went away).
  static void RemoveOwn();

 private:
  void Release();

  std::string folder_;
  std::string path_;
  int fd_ = -1;
};

// Asks every fly in folder to close as the session's end does (SIGTERM: each
// saves, no box) and waits up to `wait` for all of them to be gone. Writes
// one line to `out` on success and to `err` otherwise. Returns the exit code:
// 0 when none is left, 1 otherwise.
int CloseAll(const std::string& folder, std::chrono::milliseconds wait, std::FILE* out, std::FILE* err);

}  // namespace wingabout::posix
