// GoogleTest's Notification, for a compiler without std::mutex.
//
// The mingw-w64 compiler with the win32 thread model has no std::mutex or
// std::condition_variable, which GoogleTest's own Notification is built on.
// Only GoogleTest's thread helpers use it and our tests start no threads, so
// an atomic flag is enough. Force-included into GoogleTest and the tests.
#pragma once

#include <atomic>

namespace testing::internal {

class Notification {
 public:
  Notification() = default;
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { notified_.store(true, std::memory_order_release); }
  void WaitForNotification() {
    while (!notified_.load(std::memory_order_acquire)) {
    }
  }

 private:
  std::atomic<bool> notified_{false};
};

}  // namespace testing::internal
