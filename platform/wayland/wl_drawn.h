// A surface of ours that shows one picture we draw (the menu, a message
// box): its pixels are the core's, its size on the screen the compositor's
// logical one, through the viewport where there is one.
#pragma once

#include "platform/wayland/wl_canvas.h"
#include "platform/wayland/wl_modal_parts.h"

namespace wingabout::wayland {

class DrawnSurface {
 public:
  // A picture of width x height pixels; Ok() is false when no memory for it
  // could be had.
  DrawnSurface(ModalParts& parts, int width, int height);
  ~DrawnSurface();
  DrawnSurface(const DrawnSurface&) = delete;
  DrawnSurface& operator=(const DrawnSurface&) = delete;

  bool Ok() const { return picture_.Buffer != nullptr; }
  wl_surface* Surface() const { return surface_; }
  int LogicalWidth() const { return logicalW_; }
  int LogicalHeight() const { return logicalH_; }
  Canvas Pixels() { return Canvas({picture_.Pixels, picture_.Bytes / 4}, picture_.Width, picture_.Height); }
  // Shows what was drawn: attach, damage, commit.
  void Present();

 private:
  ModalParts& p_;
  wl_surface* surface_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  ShmPicture picture_;
  int logicalW_ = 0, logicalH_ = 0;
  double scale_ = 1;
};

}  // namespace wingabout::wayland
