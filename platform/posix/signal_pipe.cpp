#include "platform/posix/signal_pipe.h"
#include "platform/posix/close_watchdog.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace wingabout::posix {
namespace {

int pipeFds[2] = {-1, -1};

// A byte into the pipe; the loop closes the form.
void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  if (pipeFds[1] >= 0) (void)!write(pipeFds[1], &byte, 1);
  PokeCloseWatchdog();  // saves in the loop's place if the loop does not wake
  errno = saved;
}

}  // namespace

void SignalPipe::Catch() {
  // NOTE: with no descriptor left for the pipe (a tight RLIMIT_NOFILE) the
  // handlers go in all the same: the close watchdog then saves and ends the
  // fly, where the default action would kill it unsaved.
  if (pipeFds[0] < 0 && pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) pipeFds[0] = pipeFds[1] = -1;
  {
    struct sigaction sa {};
    sa.sa_handler = &OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &sa, nullptr);
  }
  // Added flies are never waited for: let the kernel reap them.
  struct sigaction child {};
  child.sa_handler = SIG_IGN;
  sigemptyset(&child.sa_mask);
  child.sa_flags = SA_NOCLDWAIT;
  sigaction(SIGCHLD, &child, nullptr);
  // NOTE: libxcb and libwayland write to their sockets without MSG_NOSIGNAL;
  // a server that went away would kill us by SIGPIPE before we could save.
  signal(SIGPIPE, SIG_IGN);
}

int SignalPipe::fd() const { return pipeFds[0]; }

bool SignalPipe::Drain() {
  bool any = false;
  char buf[16];
  while (pipeFds[0] >= 0 && read(pipeFds[0], buf, sizeof buf) > 0) any = true;
  return any;
}

}  // namespace wingabout::posix
