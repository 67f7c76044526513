#include "platform/draw/outline.h"

#include <cstring>

namespace wingabout::draw {

// Sets a mask bit for every pixel that shows at all.
void BuildShapeMask(std::span<const std::uint8_t> bgra, int width, int height,
                    std::vector<std::uint8_t>& mask) {
  const int stride = MaskStride(width);
  mask.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* px = bgra.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
    std::uint8_t* row = mask.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    for (int x = 0; x < width; ++x)
      if (px[x * 4 + 3] != 0) row[x >> 3] = static_cast<std::uint8_t>(row[x >> 3] | (1u << (x & 7)));
  }
}

void OutlineRectangles(std::span<const std::uint8_t> mask, int width, int height, std::vector<OutlineRect>& rects) {
  rects.clear();
  const int stride = MaskStride(width);
  std::size_t bandStart = 0;  // first rectangle of the band above
  int bandRows = 0;           // 0: no band yet
  std::vector<OutlineRect> row;
  for (int y = 0; y < height; ++y) {
    row.clear();
    const std::uint8_t* bits = mask.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    const auto set = [bits](int x) { return (bits[x >> 3] >> (x & 7)) & 1; };
    for (int x = 0; x < width;) {
      if (!set(x)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < width && set(x)) ++x;
      row.push_back({static_cast<std::int16_t>(start), static_cast<std::int16_t>(y), static_cast<std::uint16_t>(x - start), 1});
    }
    // The same runs as the band above: that band grows by a row.
    const std::size_t bandSize = rects.size() - bandStart;
    bool same = bandRows > 0 && bandSize == row.size();
    for (std::size_t i = 0; same && i < row.size(); ++i)
      same = rects[bandStart + i].X == row[i].X && rects[bandStart + i].Width == row[i].Width;
    if (same && !row.empty()) {
      for (std::size_t i = bandStart; i < rects.size(); ++i) ++rects[i].Height;
      continue;
    }
    bandStart = rects.size();
    bandRows = row.empty() ? 0 : 1;
    rects.insert(rects.end(), row.begin(), row.end());
  }
}

// NOTE: each word goes through (h ^ w) * odd, then h ^= h >> 32: both steps
// are bijections of h, so two inputs that differ in one word stay different
// to the end. The finish mixes the high bits back into the low ones.
std::uint64_t FrameKey(std::span<const std::uint8_t> bytes, int width, int height) {
  constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(width)) << 32 |
                     static_cast<std::uint32_t>(height)) ^
                    (bytes.size() * 0xC2B2AE3D27D4EB4Full);
  const auto step = [&h](std::uint64_t w) {
    h = (h ^ w) * kOdd;
    h ^= h >> 32;
  };
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    step(w);
  }
  if (i < bytes.size()) {
    std::uint64_t w = 0;
    std::memcpy(&w, bytes.data() + i, bytes.size() - i);
    step(w);  // the length is in the seed, so zero padding cannot pass for data
  }
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 31;
  return h;
}

}  // namespace wingabout::draw
