// A decoded PNG image as the composition reads it.
#pragma once

#include <cstdint>
#include <vector>

namespace wingabout {

struct DecodedPng {
  int Width = 0;
  int Height = 0;
  int ColorType = 0;  // the IHDR colour type: 6 truecolour+alpha, 4 grey+alpha, ...
  // 8-bit samples, red, green, blue, alpha, 4 bytes a pixel, top row first.
  // For a colour type without alpha the alpha samples are 255.
  std::vector<std::uint8_t> Rgba;
};

}  // namespace wingabout
