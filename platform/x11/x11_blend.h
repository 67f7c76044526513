// Soft pixels without a compositor. Where no compositor blends the ARGB
// window, the server does it: the wallpaper under the window, then the frame
// over it, into a picture that is the window's background. Without XRender
// or a wallpaper pixmap the soft pixels show as they are, premultiplied.
#pragma once

#include <optional>
#include <utility>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_frames.h"

namespace wingabout::x11 {

class WallpaperBlend {
 public:
  explicit WallpaperBlend(X11Connection& connection) : connection_(connection) {}
  WallpaperBlend(const WallpaperBlend&) = delete;
  WallpaperBlend& operator=(const WallpaperBlend&) = delete;

  // Whether there is a wallpaper to blend with.
  bool HasWallpaper() const { return wallpaper_ != 0; }
  // Reads the wallpaper's pixmap off the root again, where the blend is
  // `wanted` (an ARGB window no compositor blends); else lets it go.
  void Reload(bool wanted);
  // The frame over the wallpaper beneath a window of that place and size,
  // into the blend's pixmap (made anew for a new size): two composites on
  // the server. The pixmap, for the window's background and its copy.
  Pixmap Compose(ServerFrame& frame, Window window, int depth, int left, int top, int width, int height);
  // Whether the window's background is the blend.
  bool Shown() const { return shown_; }
  void SetShown(bool shown) { shown_ = shown; }
  // The shown blend was made for a window at (left, top).
  void MadeAt(int left, int top) { madeAt_.emplace(left, top); }
  bool MadeFor(int left, int top) const { return madeAt_ && madeAt_->first == left && madeAt_->second == top; }
  // Frees the pictures and the pixmap. The owner calls it while the
  // connection is open.
  void Free();

 private:
  X11Connection& connection_;
  bool renderChecked_ = false;
  bool renderOk_ = false;
  XID wallpaper_ = 0;     // the root's wallpaper as a repeating picture
  Pixmap blended_ = 0;    // the frame over the wallpaper, the window's size
  XID blendedPicture_ = 0;
  int blendedW_ = 0, blendedH_ = 0;
  std::optional<std::pair<int, int>> madeAt_;  // where the shown blend was made for
  bool shown_ = false;                         // the window's background is the blend
};

}  // namespace wingabout::x11
