// When override-redirect windows are a locker over the screen: they cover
// every monitor whole, one window for all or one for each.
#include <gtest/gtest.h>

#include <vector>

#include "platform/x11/x11_unseen.h"

namespace wingabout::x11 {
namespace {

TEST(X11Unseen, WindowsCoverEveryMonitorOnlyWhenNoneIsLeftUncovered) {
  struct Case {
    const char* what;
    std::vector<Rect> windows;
    bool covers;
  };
  // Two monitors of different heights, tops aligned, as Xorg's dummy gives.
  const std::vector<Monitor> monitors{{{0, 0, 1920, 1080}, {}, true}, {{1920, 0, 3200, 1024}, {}, false}};
  const Case cases[] = {
      {"one window the root's size (i3lock)", {{0, 0, 3200, 1080}}, true},
      {"one window each (xscreensaver)", {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}}, true},
      {"bigger than the screen", {{-10, -10, 3300, 1200}}, true},
      {"one monitor only: the other is still seen", {{0, 0, 1920, 1080}}, false},
      {"a pixel short", {{0, 0, 3200, 1079}, {1920, 0, 3200, 1024}}, false},
      {"a menu and a tooltip", {{100, 100, 300, 400}, {500, 20, 600, 40}}, false},
      {"a window per half of a monitor does not count as covering it",
       {{0, 0, 960, 1080}, {960, 0, 1920, 1080}, {1920, 0, 3200, 1024}},
       false},
      {"no windows", {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(CoversEveryMonitor(monitors, c.windows), c.covers) << c.what;
  EXPECT_FALSE(CoversEveryMonitor({}, {{0, 0, 10, 10}})) << "no monitors known";
}

}  // namespace
}  // namespace wingabout::x11
