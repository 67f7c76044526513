// Shared memory and the buffers made in it: the fly's frames (as the frame
// store asks) and the pictures the menu and the boxes draw into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/wayland/wl_frames.h"

struct wl_buffer;

namespace wingabout::wayland {

class WaylandConnection;

// A shared-memory buffer of premultiplied ARGB pixels, mapped for drawing.
struct ShmPicture {
  wl_buffer* Buffer = nullptr;
  std::uint32_t* Pixels = nullptr;
  int Width = 0, Height = 0;
  std::size_t Bytes = 0;
};

class ShmBuffers final : public FrameBuffers {
 public:
  explicit ShmBuffers(WaylandConnection& connection) : connection_(connection) {}

  // A buffer of that many pixels, mapped; Buffer is nullptr on failure.
  ShmPicture NewPicture(int width, int height);
  static void FreePicture(ShmPicture& picture);

  // --- FrameBuffers: a frame's pixels go into shared memory once, which is
  // then let go of on our side; the buffer alone holds it ---
  wl_buffer* MakeBuffer(std::span<const std::uint8_t> pixels, int width, int height) override;
  void Free(wl_buffer* buffer, wl_region* region) override;

 private:
  WaylandConnection& connection_;
};

}  // namespace wingabout::wayland
