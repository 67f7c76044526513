#include "platform/embedded_frames.h"

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "platform/png_decode.h"
#include "resources/embedded_frames.h"

namespace wingabout {
namespace {

// A frame's PNG bytes are read once: the shells that keep frames hold its
// pixels from then on, and the cache composes a frame once per set. So the
// pages of the program that hold the frames go back after each decode
// instead of staying mapped for good, a few more with every direction the fly
// walks. They are clean pages of the program's own file (never written), so
// a later read only maps them in again.
void GiveBackPagesOf(std::span<const std::uint8_t> bytes) {
#ifdef __linux__
  static const long page = sysconf(_SC_PAGESIZE);
  if (page <= 0 || bytes.empty()) return;
  const auto mask = ~(static_cast<std::uintptr_t>(page) - 1);
  // Only whole pages of frames: the bytes on either side belong to others.
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(bytes.data()) + static_cast<std::uintptr_t>(page) - 1) & mask;
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(bytes.data()) + bytes.size()) & mask;
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
#else
  (void)bytes;
#endif
}

}  // namespace

std::span<const std::uint8_t> EmbeddedFrames::FindFrame(std::string_view name) { return EmbeddedFrame(name); }

DecodedPng EmbeddedFrames::DecodePng(std::span<const std::uint8_t> png) {
  DecodedPng decoded = DecodePngBytes(png);
  const std::span<const std::uint8_t> all = EmbeddedFrameBytes();
  const auto at = reinterpret_cast<std::uintptr_t>(png.data());
  const auto from = reinterpret_cast<std::uintptr_t>(all.data());
  if (!png.empty() && at >= from && at - from + png.size() <= all.size()) GiveBackPagesOf(all);
  return decoded;
}

}  // namespace wingabout
