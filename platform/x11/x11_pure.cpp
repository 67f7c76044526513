#include "platform/x11/x11_pure.h"

#include <algorithm>

namespace wingabout::x11 {

int EntryToEvict(std::span<const std::uint64_t> lastUse, int keep) {
  int pick = -1;
  for (int i = 0; i < static_cast<int>(lastUse.size()); ++i) {
    if (i == keep) continue;
    if (pick < 0 || lastUse[static_cast<std::size_t>(i)] < lastUse[static_cast<std::size_t>(pick)]) pick = i;
  }
  return pick;
}

// Packs each image as width, height and ARGB words.
std::vector<long> NetWmIconItems(std::span<const IconImage> images) {
  // Sized once: a 64-pixel icon alone is 4,098 words of 8 bytes, and growing
  // by doubling would leave up to twice that on the heap.
  std::size_t total = 0;
  for (const IconImage& image : images)
    if (image.Width > 0 && image.Height > 0)
      total += 2 + static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height);
  std::vector<long> items;
  items.reserve(total);
  for (const IconImage& image : images) {
    if (image.Width <= 0 || image.Height <= 0) continue;
    const std::size_t pixels = static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height);
    if (image.Rgba.size() < pixels * 4) continue;
    items.push_back(image.Width);
    items.push_back(image.Height);
    for (std::size_t i = 0; i < pixels; ++i) {
      const std::uint8_t* p = &image.Rgba[i * 4];
      const unsigned long argb = static_cast<unsigned long>(p[3]) << 24 | static_cast<unsigned long>(p[0]) << 16 |
                                 static_cast<unsigned long>(p[1]) << 8 | p[2];
      items.push_back(static_cast<long>(argb));
    }
  }
  return items;
}

}  // namespace wingabout::x11
