// The frames the program carries in its own image (resources/, embedded at
// build time), decoded by this build's decoder: libspng on Linux. Every
// shell but the Windows one, which reads its resources, hands these to the
// frame cache.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "sprite/decoded_png.h"
#include "sprite/frame_source.h"

namespace wingabout {

class EmbeddedFrames final : public FrameSource {
 public:
  EmbeddedFrames() = default;
  EmbeddedFrames(const EmbeddedFrames&) = delete;
  EmbeddedFrames& operator=(const EmbeddedFrames&) = delete;
  virtual ~EmbeddedFrames() = default;

  // The PNG bytes of the frame of that resource name ("1_1", "1_1@150").
  std::span<const std::uint8_t> FindFrame(std::string_view name) override;
  DecodedPng DecodePng(std::span<const std::uint8_t> png) override;
};

}  // namespace wingabout
