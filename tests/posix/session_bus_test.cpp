// The buses are optional: where none answers, the fly joins none, hears
// nothing and waits for nothing.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <string>

#include "platform/posix/session_bus.h"

namespace wingabout::posix {
namespace {

TEST(SessionBus, NoBusThatAnswersIsNoErrorAndNoWait) {
  struct Case {
    const char* what;
    const char* session;  // nullptr: unset
  };
  const std::string missing = "unix:path=/nonexistent/wingabout-test-bus";
  const Case cases[] = {
      {"no session bus named", nullptr},
      {"an empty address", ""},
      {"a socket that is not there", missing.c_str()},
      {"an address libdbus cannot read", "nonsense"},
  };
  // The system bus is kept out of it: its socket named, and not there.
  setenv("DBUS_SYSTEM_BUS_ADDRESS", missing.c_str(), 1);
  for (const Case& c : cases) {
    if (c.session)
      setenv("DBUS_SESSION_BUS_ADDRESS", c.session, 1);
    else
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
    int told = 0;
    SessionBus bus;
    const auto start = std::chrono::steady_clock::now();
    bus.Start([&](Unseen, bool) { ++told; });
    bus.Dispatch();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.what;
    EXPECT_EQ(bus.fd(), -1) << c.what;
    EXPECT_EQ(told, 0) << c.what;
  }
  unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

}  // namespace
}  // namespace wingabout::posix
