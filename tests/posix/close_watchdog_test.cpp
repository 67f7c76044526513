// The close watchdog, in child processes that stand for a fly whose loop is
// stuck inside the display library, slow, or well.
#include "platform/posix/close_watchdog.h"
#include "platform/posix/signal_pipe.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace wingabout::posix {
namespace {

namespace fs = std::filesystem;

enum class Loop { Stuck, Busy, Well };

// Starts a "fly" whose loop behaves so, sends it SIGTERM once it runs, and
// returns its exit status and how long it took to end.
struct Ended {
  int Status;
  std::chrono::milliseconds Took;
};

Ended RunFly(Loop loop, const std::string& saved) {
  int ready[2];
  if (pipe(ready) != 0) return {-1, {}};
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    static SignalPipe signals;
    signals.Catch();
    StartCloseWatchdog([saved] { std::ofstream(saved) << "saved by the watchdog\n"; });
    (void)!write(ready[1], "1", 1);
    if (loop == Loop::Stuck) {
      int never[2];
      if (pipe(never) == 0) (void)!read(never[0], ready, 1);  // a reply that never comes
      _exit(9);
    }
    if (loop == Loop::Busy) {
      // Working (a long draw on a loaded machine) for a second, then the loop
      // reaches the signal.
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
      while (std::chrono::steady_clock::now() < until) {
      }
    }
    pollfd fd{signals.fd(), POLLIN, 0};
    while (poll(&fd, 1, -1) <= 0 || !signals.Drain()) {
    }
    if (!ClaimSessionClose()) for (;;) pause();
    std::ofstream(saved) << "saved by the loop\n";
    _exit(3);
  }
  close(ready[1]);
  char c;
  (void)!read(ready[0], &c, 1);
  close(ready[0]);
  const auto start = std::chrono::steady_clock::now();
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  return {status, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)};
}

TEST(CloseWatchdog, SavesForALoopThatIsStuckAndLeavesTheOthersTheirClose) {
  char tmpl[] = "/tmp/wingabout-watchdog-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string saved = std::string(tmpl) + "/saved";
  const struct {
    const char* what;
    Loop loop;
    int code;
    const char* by;
  } cases[] = {
      {"stuck in the display library", Loop::Stuck, 0, "saved by the watchdog\n"},
      {"busy for a second", Loop::Busy, 3, "saved by the loop\n"},
      {"well", Loop::Well, 3, "saved by the loop\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(saved);
    const Ended ended = RunFly(c.loop, saved);
    ASSERT_TRUE(WIFEXITED(ended.Status)) << "killed by signal " << WTERMSIG(ended.Status);
    EXPECT_EQ(WEXITSTATUS(ended.Status), c.code);
    EXPECT_LT(ended.Took.count(), 1800);
    std::ifstream in(saved);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, c.by);
  }
  fs::remove_all(tmpl);
}

// A start that waits on a server that never answers ends with the reason.
TEST(CloseWatchdog, AServerDeadlineEndsAStartThatWaitsForEver) {
  const pid_t pid = fork();
  if (pid == 0) {
    ServerDeadline deadline(1, "", 7);
    pause();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  // Disarmed once the step is over: nothing ends the process later.
  const pid_t calm = fork();
  if (calm == 0) {
    { ServerDeadline deadline(1, "", 7); }
    sleep(2);
    _exit(0);
  }
  waitpid(calm, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace wingabout::posix
