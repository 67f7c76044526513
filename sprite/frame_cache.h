// The frames of the set in use, each decoded and composed once, at its first
// draw: a walking tick then neither inflates a PNG nor composes a picture,
// and allocates nothing.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "sprite/compose.h"
#include "sprite/decoded_png.h"
#include "sprite/frame_source.h"

namespace wingabout {

// One frame, ready to show.
struct CachedFrame {
  // The frame as decoded: its size and colour type. Its samples are dropped
  // once composed; the picture is all a draw needs.
  DecodedPng Png;
  // Composed: premultiplied BGRA. Its pixels go once a shell that keeps
  // frames holds them (DropPixels); its size stays.
  Bitmap32 Picture;
};


// True for the 48 names "1_1" .. "8_6" and nothing else.
bool IsFrameName(std::string_view name);

// A frame's identity: its set and name as one number, never 0; 0 for a name
// that is not a frame's.
std::uint32_t FrameIdOf(std::string_view name, int setPercent);

class FrameCache {
 public:
  // The frame of that name in the frame set of that percent (100 for the
  // 60-pixel frames), decoded and composed. Throws Error when the program
  // carries no such frame or its bytes do not decode; nothing is cached then.
  // One set is kept at a time: asking for another set drops the frames of
  // the last one.
  // With `withPixels` a frame whose pixels were dropped is composed again.
  const CachedFrame& Get(FrameSource& source, std::string_view name, int setPercent = 100, bool withPixels = false);
  // Gives back the memory of that frame's pixels, which a shell now holds;
  // nothing for a frame not in the cache.
  void DropPixels(std::string_view name);
  // How many pictures were composed so far.
  int Compositions() const { return compositions_; }
  // The memory the cached pictures' pixels hold, in bytes.
  std::size_t PixelBytes() const;

 private:
  std::array<std::optional<CachedFrame>, 48> frames_;
  int setPercent_ = 100;
  int compositions_ = 0;
};

}  // namespace wingabout
