#include "platform/posix/close_watchdog.h"

#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/posix/fly_registry.h"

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

// Sleeps `ms`, or less when the loop claims the close meanwhile.
void WaitForClaim(int ms) {
  for (int waited = 0; waited < ms && claimed.load() == kOpen; waited += 10) {
    const timespec ten{0, 10'000'000};
    nanosleep(&ten, nullptr);
  }
}

void* Watch(void*) {
  // The signals are the loop's: this thread only waits.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  for (;;) {
    while (sem_wait(&poked) != 0) {
    }
    WaitForClaim(kCloseGraceMs);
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

void StartCloseWatchdog(std::function<void()> save) {
  if (started.load()) return;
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
