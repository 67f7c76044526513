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
DecodedPng DecodePngBytes(std::span<const std::uint8_t> png);

}  // namespace wingabout
