#include "platform/x11/x11_props.h"

#include <cstring>

namespace wingabout::x11 {
namespace {

// X coordinates are 16-bit signed, sizes 16-bit unsigned.
constexpr std::uint32_t kMaxCoordinate = 32767;
constexpr std::uint32_t kMaxSize = 65535;
// Resource ids carry 29 bits; the top three are always clear.
constexpr std::uint32_t kMaxXid = 0x1FFFFFFF;

}  // namespace

// NOTE: Xlib widens each 32-bit item to a long, sign-extending on LP64: a
// CARDINAL 4294967295 arrives as -1. Only the low 32 bits are the item.
std::optional<std::vector<std::uint32_t>> ReadItems32(const PropertyReply& reply, unsigned long type,
                                                      std::size_t minItems) {
  if (reply.Type != type || reply.Format != 32 || reply.Items < minItems) return std::nullopt;
  if (reply.Items > 0 && !reply.Data) return std::nullopt;
  std::vector<std::uint32_t> out(reply.Items);
  const auto* longs = static_cast<const unsigned char*>(reply.Data);
  for (std::size_t i = 0; i < out.size(); ++i) {
    long item = 0;
    std::memcpy(&item, longs + i * sizeof(long), sizeof item);
    out[i] = static_cast<std::uint32_t>(static_cast<unsigned long>(item) & 0xFFFFFFFFul);
  }
  return out;
}

std::optional<std::uint32_t> ReadCardinal(const PropertyReply& reply, unsigned long type) {
  const auto items = ReadItems32(reply, type, 1);
  if (!items) return std::nullopt;
  return (*items)[0];
}

std::optional<std::uint32_t> ReadWindow(const PropertyReply& reply, unsigned long windowType) {
  const auto id = ReadCardinal(reply, windowType);
  if (!id || *id == 0 || *id > kMaxXid) return std::nullopt;
  return id;
}

std::optional<std::string> ReadText(const PropertyReply& reply, unsigned long type, std::size_t maxBytes) {
  if (reply.Type != type || reply.Format != 8) return std::nullopt;
  if (reply.Items > 0 && !reply.Data) return std::nullopt;
  const std::size_t n = reply.Items < maxBytes ? reply.Items : maxBytes;
  return std::string(static_cast<const char*>(reply.Data), n);
}

// Each desktop has four items; the index is checked in 64 bits so that no
// desktop number can wrap around to a small offset.
std::optional<Rect> ReadWorkArea(const PropertyReply& workArea, std::uint32_t desktop, unsigned long cardinalType,
                                 int screenWidth, int screenHeight) {
  const std::uint64_t first = static_cast<std::uint64_t>(desktop) * 4;
  const auto items = ReadItems32(workArea, cardinalType, 4);
  if (!items || first + 4 > items->size()) return std::nullopt;
  const std::uint32_t x = (*items)[first], y = (*items)[first + 1];
  const std::uint32_t w = (*items)[first + 2], h = (*items)[first + 3];
  if (x > kMaxCoordinate || y > kMaxCoordinate || w == 0 || h == 0 || w > kMaxSize || h > kMaxSize)
    return std::nullopt;
  Rect r{static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + w), static_cast<int>(y + h)};
  if (r.Right > screenWidth) r.Right = screenWidth;
  if (r.Bottom > screenHeight) r.Bottom = screenHeight;
  if (r.Left >= r.Right || r.Top >= r.Bottom) return std::nullopt;
  return r;
}

bool WindowManagerCheckHolds(std::optional<std::uint32_t> rootNames, std::optional<std::uint32_t> childNames) {
  return rootNames && childNames && *rootNames == *childNames;
}

}  // namespace wingabout::x11
