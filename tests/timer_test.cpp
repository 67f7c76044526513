// Timer1's component semantics over the shell's start and stop.
#include <gtest/gtest.h>

#include "toolkit/timer.h"
#include "platform/null/null_platform.h"

namespace wingabout {
namespace {

TEST(Timer, SettingsChangeTheRunningTimerOnlyWhenTheyChangeSomething) {
  struct Step {
    const char* action;  // "interval N", "enable", "disable"
    int value;
    std::vector<std::string> calls;
  };
  const Step steps[] = {
      {"interval", 300, {}},                                 // disabled: only stored
      {"enable", 0, {"StartTimer(300)"}},
      {"enable", 0, {}},                                     // already on
      {"interval", 300, {}},                                 // same period: rhythm undisturbed
      {"interval", 10, {"StopTimer", "StartTimer(10)"}},     // new period restarts it
      {"disable", 0, {"StopTimer"}},
      {"disable", 0, {}},
      {"interval", 50, {}},
      {"enable", 0, {"StartTimer(50)"}},
  };
  NullPlatform platform{NullPlatform::WindowsLike};
  TTimer timer(platform);
  EXPECT_EQ(timer.Interval(), 10);
  EXPECT_FALSE(timer.Enabled());
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.action) + " " + std::to_string(s.value));
    platform.Seen.Calls.clear();
    const std::string a = s.action;
    if (a == "interval") timer.SetInterval(s.value);
    if (a == "enable") timer.SetEnabled(true);
    if (a == "disable") timer.SetEnabled(false);
    EXPECT_EQ(platform.Seen.Calls, s.calls);
  }
}

}  // namespace
}  // namespace wingabout
