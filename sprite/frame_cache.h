// Decoded frames, kept after their first decode so that a walking tick does
// not inflate a PNG every 10 ms. Composition still runs at every draw.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "sprite/decoded_png.h"

namespace wingabout {

class Platform;

// True for the 48 names "1_1" .. "8_6" and nothing else.
bool IsFrameName(std::string_view name);

class FrameCache {
 public:
  // The decoded frame of that name in the frame set of that percent (100 for
  // the 60-pixel frames). Throws Error when the program carries no such frame
  // or its bytes do not decode; nothing is cached then. One set is kept at a
  // time: asking for another set drops the frames of the last one.
  const DecodedPng& Get(Platform& platform, std::string_view name, int setPercent = 100);

 private:
  std::array<std::optional<DecodedPng>, 48> frames_;
  int setPercent_ = 100;
};

}  // namespace wingabout
