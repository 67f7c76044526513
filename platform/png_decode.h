// The PNG decoder each build carries: libspng on Linux, WIC on Windows.
#pragma once

#include <cstdint>
#include <span>

#include "base/error.h"
#include "sprite/decoded_png.h"

namespace wingabout {

// Decodes a whole PNG file to 8-bit RGBA samples. Throws Error with a short
// reason on invalid data (bad signature, IHDR not first, an unknown critical
// chunk, no image data, a truncated file, a checksum mismatch).
// Out of memory on the way is "Out of memory", never taken for damage.
DecodedPng DecodePngBytes(std::span<const std::uint8_t> png);

// For the tests: which of a decode's allocations fails (counted from 1 in
// each decode on this thread), as under memory pressure; 0: none does.
// libspng's decoder only: WIC allocates through COM.
inline thread_local int PngFailedAllocation = 0;

}  // namespace wingabout
