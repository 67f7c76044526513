// A decoded PNG image as the composition reads it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace wingabout {

// An error raised by the platform inside a handler: a frame that cannot be
// loaded, a stored setting that cannot be read or written. The form's
// dispatch shows its message in the application's error report.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DecodedPng {
  int Width = 0;
  int Height = 0;
  int ColorType = 0;  // the IHDR colour type: 6 truecolour+alpha, 4 grey+alpha, ...
  // 8-bit samples, red, green, blue, alpha, 4 bytes a pixel, top row first.
  // For a colour type without alpha the alpha samples are 255.
  std::vector<std::uint8_t> Rgba;
};

}  // namespace wingabout
