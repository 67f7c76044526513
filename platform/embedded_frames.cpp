#include "platform/embedded_frames.h"

#include "platform/png_decode.h"
#include "resources/embedded_frames.h"

namespace wingabout {

std::span<const std::uint8_t> EmbeddedFrames::FindFrame(std::string_view name) { return EmbeddedFrame(name); }

DecodedPng EmbeddedFrames::DecodePng(std::span<const std::uint8_t> png) { return DecodePngBytes(png); }

}  // namespace wingabout
