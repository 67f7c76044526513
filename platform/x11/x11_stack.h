// What OnTop's look at the stack remembers between looks: the windows known
// never to cover the fly (popups, which every other fly is, and windows of
// ours), so that only windows new above the fly cost a round trip.
#pragma once

#include <span>
#include <vector>

namespace wingabout::x11 {

class StackMemory {
 public:
  // The windows above `self` in the root's children (bottom to top) that
  // still need a look, lowest first; none when `self` is not among them.
  // What is remembered of windows no longer there is forgotten, so an id the
  // server hands out again is looked at anew.
  std::vector<unsigned long> ToAsk(std::span<const unsigned long> children, unsigned long self);
  // A window that never covers the fly, whatever it does later.
  void NeverCovers(unsigned long window);
  std::size_t Remembered() const { return never_.size(); }

 private:
  std::vector<unsigned long> never_;  // sorted
};

}  // namespace wingabout::x11
