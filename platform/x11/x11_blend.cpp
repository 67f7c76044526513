/*
 * Blends a frame's soft pixels over the root wallpaper on the client's behalf, using XRender.
 * Reload turns the root's wallpaper pixmap into a picture, and Compose paints that and then the
 * frame into one pixmap kept between calls. Compose does not test the wallpaper picture, so a
 * Reload that obtained one must come first.
 */
#include "platform/x11/x11_blend.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrender.h>

#include <cstdint>

#include "platform/x11/x11_fetch.h"
#include "platform/x11/x11_props.h"

namespace wingabout::x11 {

// A repeating picture of the root's wallpaper pixmap. Only where the blend is
// wanted: a composited desktop never loads XRender.
void WallpaperBlend::Reload(bool wanted) {
  Display* d = connection_.display();
  // Dropped before any test, so every early return below leaves no wallpaper picture.
  if (wallpaper_) XRenderFreePicture(d, wallpaper_);
  wallpaper_ = 0;
  madeAt_.reset();
  if (!wanted) return;
  if (!renderChecked_) {
    renderChecked_ = true;
    int event = 0, error = 0;
    renderOk_ = XRenderQueryExtension(d, &event, &error);
  }
  if (!renderOk_) return;
  const FetchedProperty root(d, connection_.root(), connection_.atoms().XRootPmapId, XA_PIXMAP, 1);
  const std::optional<std::uint32_t> pixmap = ReadWindow(root.Reply(), XA_PIXMAP);
  if (!pixmap || *pixmap == 0) return;
  XRenderPictFormat* format = XRenderFindVisualFormat(d, DefaultVisual(d, connection_.screen()));
  if (!format) return;
  XRenderPictureAttributes repeat{};
  repeat.repeat = RepeatNormal;
  // A wallpaper pixmap that is gone by now fails quietly; the fly then
  // shows its soft pixels as before.
  connection_.WatchErrors();
  const XID picture = XRenderCreatePicture(d, *pixmap, format, CPRepeat, &repeat);
  // Xlib hands out the id even when the server refuses the request, so only the error count tells
  // whether the picture exists.
  if (connection_.EndWatch() == 0) wallpaper_ = picture;
}

Pixmap WallpaperBlend::Compose(ServerFrame& frame, Window window, int depth, int left, int top, int w, int h) {
  Display* d = connection_.display();
  if (!frame.Render)
    frame.Render = XRenderCreatePicture(d, frame.Picture, XRenderFindStandardFormat(d, PictStandardARGB32), 0, nullptr);
  if (!blended_ || blendedW_ != w || blendedH_ != h) {
    if (blendedPicture_) XRenderFreePicture(d, blendedPicture_);
    if (blended_) XFreePixmap(d, blended_);
    blended_ = XCreatePixmap(d, window, static_cast<unsigned>(w), static_cast<unsigned>(h), static_cast<unsigned>(depth));
    blendedPicture_ = XRenderCreatePicture(d, blended_, XRenderFindStandardFormat(d, PictStandardARGB32), 0, nullptr);
    blendedW_ = w;
    blendedH_ = h;
    shown_ = false;
  }
  // PictOpSrc overwrites the previous blend. The source offset is the window's position: at left
  // 100, a wallpaper 64 pixels wide repeats, so column 0 takes its column 36.
  XRenderComposite(d, PictOpSrc, wallpaper_, None, blendedPicture_, left, top, 0, 0, 0, 0,
                   static_cast<unsigned>(w), static_cast<unsigned>(h));
  XRenderComposite(d, PictOpOver, frame.Render, None, blendedPicture_, 0, 0, 0, 0, 0, 0, static_cast<unsigned>(w),
                   static_cast<unsigned>(h));
  return blended_;
}

void WallpaperBlend::Free() {
  Display* d = connection_.display();
  if (blendedPicture_) XRenderFreePicture(d, blendedPicture_);
  if (blended_) XFreePixmap(d, blended_);
  if (wallpaper_) XRenderFreePicture(d, wallpaper_);
  blendedPicture_ = wallpaper_ = 0;
  // Zero makes the next Compose build a new pixmap even at an unchanged size.
  blended_ = 0;
  madeAt_.reset();
}

}  // namespace wingabout::x11
