// The fly's frames as the compositor holds them: each one's buffer, made at
// its first show, and its body as input rectangles. The store keeps the
// frames of the set on the screen and of the one before it (a fly on the
// edge between two outputs of different scales goes back and forth) and lets
// the others go: a walk through every scale holds two sets' buffers at most.
// It makes and frees buffers through FrameBuffers, so the unit tests run it
// without a compositor.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/platform.h"

struct wl_buffer;
struct wl_region;

namespace wingabout::wayland {

// A rectangle of a frame's body, in its own pixels.
struct BodyRect {
  int X, Y, W, H;
};

struct Frame {
  std::uint64_t Serial = 0;  // never the same twice: what a surface says it shows
  std::uint64_t Id = 0;      // the frame's Id, or the key of its pixels (odd)
  wl_buffer* Buffer = nullptr;
  int Width = 0, Height = 0;
  std::vector<BodyRect> Body;
  wl_region* Region = nullptr;  // the body in logical pixels at RegionScale
  double RegionScale = 0;
};

// What makes and frees a frame's objects on the compositor.
class FrameBuffers {
 public:
  // A buffer holding those pixels (premultiplied ARGB, width * 4 bytes a
  // row); nullptr with errno set when no memory could be had.
  virtual wl_buffer* MakeBuffer(std::span<const std::uint8_t> pixels, int width, int height) = 0;
  // Frees the frame's buffer and its input region (either may be nullptr).
  virtual void Free(wl_buffer* buffer, wl_region* region) = 0;

 protected:
  ~FrameBuffers() = default;
};

class FrameStore {
 public:
  explicit FrameStore(FrameBuffers& buffers) : buffers_(buffers) {}
  ~FrameStore() { Clear(); }
  FrameStore(const FrameStore&) = delete;
  FrameStore& operator=(const FrameStore&) = delete;

  // The frame to show: the one held for its Id (or its pixels) and size,
  // else one made now from its pixels. nullptr when there are no pixels to
  // make it from, or no memory (UploadError says why). A frame stays where
  // it is until its set is let go.
  Frame* Get(const FramePicture& picture);
  // errno of the last frame that could not be made; 0 once one could.
  int UploadError() const { return uploadError_; }
  void Clear();

  std::size_t Held() const { return frames_.size(); }

 private:
  struct Size {
    int W = 0, H = 0;
    friend bool operator==(const Size&, const Size&) = default;
  };
  // A frame of that size is about to be shown: its set becomes the current
  // one, and a set neither current nor the one before goes.
  void Showing(Size set);

  FrameBuffers& buffers_;
  std::vector<std::unique_ptr<Frame>> frames_;  // by pointer: a surface's frame stays put when others go
  // The frames of a set share one size: that is how the store tells sets apart.
  Size current_, previous_;
  std::uint64_t nextSerial_ = 1;
  int uploadError_ = 0;
};

}  // namespace wingabout::wayland
