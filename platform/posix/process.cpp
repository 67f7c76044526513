/*
 * Small wrappers over POSIX calls and /proc that keep no state between calls, so they can be used
 * in any order. OpenAddress goes through the same spawn code as any other child. A failed readlink
 * gives a fixed fallback name, a failed spawn gives false, and an unreadable stat file gives an
 * empty string.
 */
#include "platform/posix/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

namespace wingabout::posix {

std::int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::uint64_t ClockSeed() {
  timespec real{};
  clock_gettime(CLOCK_REALTIME, &real);
  const std::uint64_t realNs =
      static_cast<std::uint64_t>(real.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(real.tv_nsec);
  return static_cast<std::uint64_t>(MonotonicNs()) ^ realNs;
}

std::string OwnProgramPath() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink writes no ending zero, so the string's length comes from n.
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string("wingabout");
}

// NOTE: the fly blocks or catches SIGTERM, SIGINT and SIGHUP for its own
// close; a child must not inherit that, or a log-off could not end it.
bool SpawnWithArgument(const std::string& file, const std::string& argument, bool searchPath) {
  // argv needs writable char pointers, so it points into these copies, which outlive the spawn
  // call.
  std::string path = file, arg = argument;
  char* argv[] = {path.data(), arg.data(), nullptr};
  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0) return false;
  sigset_t defaults, none;
  sigemptyset(&defaults);
  // A signal set to be ignored stays ignored across exec, so each of these is put back explicitly.
  for (int s : {SIGCHLD, SIGPIPE, SIGTERM, SIGINT, SIGHUP}) sigaddset(&defaults, s);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  // Both calls return an error number instead of setting errno.
  const int rc = searchPath ? posix_spawnp(&pid, path.c_str(), nullptr, &attr, argv, environ)
                            : posix_spawn(&pid, path.c_str(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  return rc == 0;
}

bool OpenAddress(std::string_view address) { return SpawnWithArgument("xdg-open", std::string(address), true); }

std::string ProcStatFields(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buf[1024];
  const ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return {};
  const std::string_view text(buf, static_cast<std::size_t>(n));
  // The name may hold ')' itself, so the last one ends it: "42 (a) b) S 1" gives "S 1".
  const std::size_t name = text.rfind(')');
  if (name == std::string_view::npos || name + 2 > text.size()) return {};
  return std::string(text.substr(name + 2));
}

void LogErrorLine(std::string_view title, std::string_view text) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(title.size()), title.data(), static_cast<int>(text.size()),
               text.data());
  std::fflush(stderr);
}

}  // namespace wingabout::posix
