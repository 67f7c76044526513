// The sprite frames linked into the program (Linux and the null shell).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace wingabout {

// The PNG bytes of the frame of that name: "1_1" .. "8_6" for the 60-pixel
// set, "1_1@125" .. "8_6@200" for the sets drawn at 125 to 200 %; empty if
// none.
std::span<const std::uint8_t> EmbeddedFrame(std::string_view name);

// All the frames' bytes, the run every frame above lies in.
std::span<const std::uint8_t> EmbeddedFrameBytes();

}  // namespace wingabout
