// The program's icon linked into the Linux program, as PNG files: one per
// size, every size the artwork has.
#pragma once

#include <cstdint>
#include <span>

namespace wingabout {

// The PNG bytes of each size of the icon.
std::span<const std::span<const std::uint8_t>> EmbeddedIcons();

}  // namespace wingabout
