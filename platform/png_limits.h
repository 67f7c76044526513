// The sizes past which a PNG is refused, the same for every build's decoder
// (libspng on Linux, WIC on Windows). No frame or icon comes near them; a
// file that claims more would have a decoder ask for gigabytes (4096 x 4096
// RGBA is 64 MiB) before its data runs out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace wingabout {

inline constexpr std::uint32_t PngMaxSide = 4096;
inline constexpr std::uint32_t PngMaxChunkBytes = 16u << 20;

// The first limit a PNG goes past, or nullptr when it keeps within them: a
// width or height above PngMaxSide in its IHDR, or a chunk, of any type,
// longer than PngMaxChunkBytes. Looks at the chunks' lengths and the IHDR
// only; everything else about the file is the decoder's to judge, and a
// file too short to tell passes here.
inline const char* PngPastLimits(std::span<const std::uint8_t> png) {
  auto be32 = [&png](std::size_t at) {
    return (std::uint32_t{png[at]} << 24) | (std::uint32_t{png[at + 1]} << 16) | (std::uint32_t{png[at + 2]} << 8) |
           std::uint32_t{png[at + 3]};
  };
  std::size_t at = 8;  // after the signature
  bool first = true;
  while (png.size() >= at + 8) {
    const std::uint32_t length = be32(at);
    if (length > PngMaxChunkBytes) return "chunk larger than 16 MiB";
    if (first && length >= 8 && png.size() >= at + 16 && png[at + 4] == 'I' && png[at + 5] == 'H' &&
        png[at + 6] == 'D' && png[at + 7] == 'R' && (be32(at + 8) > PngMaxSide || be32(at + 12) > PngMaxSide))
      return "image larger than 4096 x 4096";
    first = false;
    at += std::size_t{12} + length;
  }
  return nullptr;
}

}  // namespace wingabout
