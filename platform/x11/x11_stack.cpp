/*
 * Keeps a sorted list of window ids that NeverCovers extends and ToAsk prunes, then skips.
 */
#include "platform/x11/x11_stack.h"

#include <algorithm>

namespace wingabout::x11 {

std::vector<unsigned long> StackMemory::ToAsk(std::span<const unsigned long> children, unsigned long self) {
  // Sorted copy for the binary search; children itself must keep its stacking order for the walk
  // above self.
  std::vector<unsigned long> present(children.begin(), children.end());
  std::sort(present.begin(), present.end());
  std::erase_if(never_, [&](unsigned long w) { return !std::binary_search(present.begin(), present.end(), w); });
  std::vector<unsigned long> ask;
  const auto at = std::find(children.begin(), children.end(), self);
  if (at == children.end()) return ask;
  for (auto it = at + 1; it != children.end(); ++it)
    if (!std::binary_search(never_.begin(), never_.end(), *it)) ask.push_back(*it);
  return ask;
}

void StackMemory::NeverCovers(unsigned long window) {
  const auto at = std::lower_bound(never_.begin(), never_.end(), window);
  // Inserting at the lower bound keeps the order both binary searches need, without duplicates.
  if (at == never_.end() || *at != window) never_.insert(at, window);
}

}  // namespace wingabout::x11
