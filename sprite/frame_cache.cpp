/*
 * Maps each frame name to a fixed slot and fills that slot on demand: find the bytes, decode,
 * compose, then keep the picture without the decoded samples. Pixels can later be dropped while
 * the slot stays filled, so a caller that needs only the size still gets a hit. The slots belong
 * to one set at a time.
 */
#include "sprite/frame_cache.h"

#include <string>
#include <vector>

#include "base/error.h"
#include "behaviour/movement.h"

namespace wingabout {
namespace {

// The name must have passed IsFrameName. "1_1" gives 0 and "8_6" gives 7 * 6 + 5 = 47, the last
// slot.
int SlotOf(std::string_view name) {
  return (name[0] - '1') * 6 + (name[2] - '1');
}

}  // namespace

bool IsFrameName(std::string_view name) {
  return name.size() == 3 && name[0] >= '1' && name[0] <= '8' && name[1] == '_' && name[2] >= '1' &&
         name[2] <= '6';
}

std::uint32_t FrameIdOf(std::string_view name, int setPercent) {
  if (!IsFrameName(name) || setPercent <= 0) return 0;
  // "1_1" at 125 gives 12501. The slot part runs from 1 to 48, below 100, so two sets never share
  // an id.
  return static_cast<std::uint32_t>(setPercent) * 100u + static_cast<std::uint32_t>(SlotOf(name)) + 1u;
}

const CachedFrame& FrameCache::Get(FrameSource& source, std::string_view name, int setPercent, bool withPixels) {
  // Runs before the lookup, so the old set is gone even if this call throws, and references
  // returned earlier are no longer valid.
  if (setPercent != setPercent_) {
    for (std::optional<CachedFrame>& frame : frames_) frame.reset();
    setPercent_ = setPercent;
  }
  if (IsFrameName(name)) {
    std::optional<CachedFrame>& slot = frames_[static_cast<std::size_t>(SlotOf(name))];
    // A slot with dropped pixels counts as a miss only when the caller asks for pixels.
    if (slot && (!withPixels || !slot->Picture.Bits.empty())) return *slot;
    const std::span<const std::uint8_t> bytes = source.FindFrame(FrameResourceName(name, setPercent));
    if (!bytes.empty()) {
      CachedFrame frame;
      frame.Png = source.DecodePng(bytes);  // throws on bad bytes: nothing is kept
      ComposeFrame(frame.Png, frame.Picture);
      ++compositions_;
      std::vector<std::uint8_t>().swap(frame.Png.Rgba);  // gives the memory back; clear() would keep it
      slot = std::move(frame);
      return *slot;
    }
  }
  throw Error("Resource " + FrameResourceName(name, setPercent) + " not found");
}

std::size_t FrameCache::PixelBytes() const {
  std::size_t bytes = 0;
  // Capacity, not size, since that is the memory really held.
  for (const std::optional<CachedFrame>& frame : frames_)
    if (frame) bytes += frame->Picture.Bits.capacity();
  return bytes;
}

void FrameCache::DropPixels(std::string_view name) {
  if (!IsFrameName(name)) return;
  std::optional<CachedFrame>& slot = frames_[static_cast<std::size_t>(SlotOf(name))];
  if (slot && !slot->Picture.Bits.empty()) std::vector<std::uint8_t>().swap(slot->Picture.Bits);
}

}  // namespace wingabout
