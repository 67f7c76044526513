// Fuzz target: the PNG decoder, chunk walk included. Bad data must end in an
// Error, never in a crash, a hang or a runaway allocation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/png_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const wingabout::DecodedPng png = wingabout::DecodePngBytes(std::span<const std::uint8_t>(data, size));
    const std::size_t pixels = static_cast<std::size_t>(png.Width) * static_cast<std::size_t>(png.Height);
    if (png.Width <= 0 || png.Height <= 0 || png.Rgba.size() != pixels * 4) std::abort();
  } catch (const wingabout::Error&) {
  }
  return 0;
}
