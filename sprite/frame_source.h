// Where the frame cache gets its frames: the program's own PNG bytes and a
// decoder for them. The shell interface provides it; the cache needs no more
// of the shell than this.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "sprite/decoded_png.h"

namespace wingabout {

class FrameSource {
 public:
  // The PNG bytes of a frame carried by the program; empty when there is none.
  virtual std::span<const std::uint8_t> FindFrame(std::string_view name) = 0;
  // Decodes PNG bytes to 8-bit RGBA; throws Error on invalid data.
  virtual DecodedPng DecodePng(std::span<const std::uint8_t> png) = 0;

 protected:
  ~FrameSource() = default;
};

}  // namespace wingabout
