#include "platform/posix/close_watchdog.h"

#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/posix/fly_registry.h"
#include "platform/posix/process.h"

namespace wingabout::posix {
namespace {

enum Claim : int { kOpen, kLoop, kWatchdog };

sem_t poked;
std::atomic<bool> started{false};
std::atomic<int> claimed{kOpen};
std::function<void()>* saveInWatchdog = nullptr;

// What SIGALRM ends the process with: a ServerDeadline's message and code,
// or a close's backstop (no message, 0).
const char* volatile alarmMessage = nullptr;
volatile int alarmCode = 0;

void OnAlarm(int) {
  if (const char* m = alarmMessage) (void)!write(STDERR_FILENO, m, std::strlen(m));
  FlyEntry::RemoveOwn();
  _exit(alarmCode);
}

void ArmAlarm(unsigned seconds, const char* message, int code) {
  alarmMessage = message;
  alarmCode = code;
  struct sigaction sa {};
  sa.sa_handler = &OnAlarm;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGALRM, &sa, nullptr);
  alarm(seconds);
}

// What the main thread is doing: its state letter and the clock ticks it has
// run. {'?', 0} when /proc does not say (no descriptor left, say).
struct ThreadRun {
  char State = '?';
  unsigned long long Ticks = 0;
};
ThreadRun MainThreadRun() {
  const std::string fields = ProcStatFields("/proc/self/task/" + std::to_string(getpid()) + "/stat");
  ThreadRun run;
  unsigned long long utime = 0, stime = 0;
  if (std::sscanf(fields.c_str(), "%c %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu %llu", &run.State, &utime,
                  &stime) != 3)
    return {};
  run.Ticks = utime + stime;
  return run;
}

// Waits for the loop to claim the close: true when it did. A loop that is
// only slow (runnable, or running between two looks, on a loaded machine)
// is given up to the backstop; one asleep all the grace long, inside the
// display library, is stuck.
bool WaitForClaim() {
  constexpr int kLookMs = 100, kMostMs = static_cast<int>(kCloseBackstopSeconds) * 1000;
  ThreadRun before = MainThreadRun();
  for (int waited = 0; waited < kMostMs; waited += 10) {
    const timespec ten{0, 10'000'000};
    nanosleep(&ten, nullptr);
    if (claimed.load() != kOpen) return true;
    if (waited + 10 < kCloseGraceMs || (waited + 10) % kLookMs != 0) continue;
    const ThreadRun now = MainThreadRun();
    const bool busy = now.State == 'R' || now.Ticks != before.Ticks;
    if (!busy) return false;
    before = now;
  }
  return false;
}

void* Watch(void*) {
  // The signals are the loop's: this thread only waits.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  for (;;) {
    while (sem_wait(&poked) != 0) {
    }
    WaitForClaim();
    int expected = kOpen;
    if (!claimed.compare_exchange_strong(expected, kWatchdog)) continue;  // the loop took it: the backstop is armed
    // The save itself could meet the display (another fly's OnTop taken
    // up): the backstop ends the process even then.
    ArmAlarm(kCloseBackstopSeconds, nullptr, 0);
    if (saveInWatchdog && *saveInWatchdog) (*saveInWatchdog)();
    FlyEntry::RemoveOwn();
    _exit(0);
  }
  return nullptr;
}

}  // namespace

// A later call (the X11 shell after a Wayland one that could not run) only
// replaces the save: the shell that runs the fly is the one that saves.
void StartCloseWatchdog(std::function<void()> save) {
  if (started.load()) {
    *saveInWatchdog = std::move(save);
    return;
  }
  if (sem_init(&poked, 0, 0) != 0) return;
  saveInWatchdog = new std::function<void()>(std::move(save));
  // A small stack: the save is a few short files.
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  if (pthread_create(&thread, &attr, &Watch, nullptr) == 0) started.store(true);
  pthread_attr_destroy(&attr);
}

void PokeCloseWatchdog() {
  if (started.load()) sem_post(&poked);
}

bool ClaimSessionClose() {
  int expected = kOpen;
  if (claimed.compare_exchange_strong(expected, kLoop)) {
    ArmAlarm(kCloseBackstopSeconds, nullptr, 0);
    return true;
  }
  return expected == kLoop;  // claimed by the loop before: still its own
}

ServerDeadline::ServerDeadline(unsigned seconds, const char* message, int code) { ArmAlarm(seconds, message, code); }

ServerDeadline::~ServerDeadline() {
  alarm(0);
  signal(SIGALRM, SIG_DFL);
}

}  // namespace wingabout::posix
