// What the look at the stack remembers: only windows new above the fly are asked about.
#include "platform/x11/x11_stack.h"

#include <gtest/gtest.h>

namespace wingabout::x11 {
namespace {

using Ids = std::vector<unsigned long>;

TEST(StackMemory, AsksOnlyAboutWindowsAboveNotKnownToStayClear) {
  StackMemory memory;
  const Ids stack = {1, 2, 10, 3, 4, 5};  // bottom to top; the fly is 10
  EXPECT_EQ(memory.ToAsk(stack, 10), (Ids{3, 4, 5}));
  memory.NeverCovers(3);
  memory.NeverCovers(5);
  memory.NeverCovers(5);
  EXPECT_EQ(memory.ToAsk(stack, 10), (Ids{4}));
  // Windows below the fly are never asked about, remembered or not.
  EXPECT_EQ(memory.ToAsk(Ids{3, 4, 5, 10}, 10), Ids{});
}

TEST(StackMemory, ForgetsWindowsThatAreGone) {
  StackMemory memory;
  for (unsigned long w : {3ul, 4ul, 5ul}) memory.NeverCovers(w);
  EXPECT_EQ(memory.ToAsk(Ids{10, 3, 5}, 10), Ids{});
  EXPECT_EQ(memory.Remembered(), 2u);
  // 4 was destroyed; a new window that gets its id is asked about.
  EXPECT_EQ(memory.ToAsk(Ids{10, 3, 5, 4}, 10), (Ids{4}));
}

TEST(StackMemory, ManyFliesAboveCostNothingOnceKnown) {
  StackMemory memory;
  Ids stack = {100};  // the fly at the bottom, 63 other flies above it
  for (unsigned long w = 1; w < 64; ++w) stack.push_back(w);
  for (unsigned long w : memory.ToAsk(stack, 100)) memory.NeverCovers(w);
  EXPECT_EQ(memory.ToAsk(stack, 100), Ids{});
  stack.push_back(500);  // an ordinary window comes up on top
  EXPECT_EQ(memory.ToAsk(stack, 100), (Ids{500}));
}

TEST(StackMemory, NothingToAskWithoutTheFlyInTheStack) {
  StackMemory memory;
  EXPECT_EQ(memory.ToAsk(Ids{1, 2, 3}, 10), Ids{});
  EXPECT_EQ(memory.ToAsk(Ids{}, 10), Ids{});
}

}  // namespace
}  // namespace wingabout::x11
