#include "platform/x11/x11_frames.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrender.h>

#include <utility>

#include "platform/x11/x11_pure.h"

namespace wingabout::x11 {
namespace {

// A walk shows 8 headings of 6 frames; all of them stay on the server.
constexpr std::size_t kFrameCacheLimit = 48;

}  // namespace

int ServerFrames::Find(std::uint64_t key) const {
  int index = -1;
  for (std::size_t i = 0; i < frames_.size(); ++i)
    if (frames_[i].Key == key) index = static_cast<int>(i);
  return index;
}

int ServerFrames::Upload(Window window, Visual* visual, int depth, GC gc, const FramePicture& update,
                         std::uint64_t key) {
  Display* d = connection_.display();
  const auto w = static_cast<unsigned>(update.Width), h = static_cast<unsigned>(update.Height);
  // Premultiplied BGRA in memory is ARGB32 read as little-endian words; Xlib
  // swaps for a server of the other byte order and never writes the data.
  XImage* image = XCreateImage(d, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                               reinterpret_cast<char*>(const_cast<std::uint8_t*>(update.Pixels.data())), w, h, 32,
                               update.Width * 4);
  if (!image) return -1;
  image->byte_order = LSBFirst;
  ServerFrame frame;
  frame.Key = key;
  // A round trip per new frame (a few dozen in all): a pixmap the server
  // could not make must fail this draw, not leave the fly invisible.
  connection_.WatchErrors();
  frame.Picture = XCreatePixmap(d, window, w, h, static_cast<unsigned>(depth));
  XPutImage(d, frame.Picture, gc, image, 0, 0, 0, 0, w, h);
  image->data = nullptr;  // the pixels belong to the core
  XDestroyImage(image);
  if (connection_.EndWatch() != 0) {
    XFreePixmap(d, frame.Picture);
    return -1;
  }
  draw::BuildShapeMask(update.Pixels, update.Width, update.Height, maskScratch_);
  frame.MaskKey = draw::FrameKey(maskScratch_, update.Width, update.Height);
  // NOTE: no 1-bit pixmaps: Xlib loads libXcursor (and libXrender) at the
  // first one, to watch for cursors, and the server would turn the bitmap
  // into a region at every change of outline.
  draw::OutlineRectangles(maskScratch_, update.Width, update.Height, outlineScratch_);
  frame.Outline.reserve(outlineScratch_.size());
  for (const draw::OutlineRect& r : outlineScratch_) frame.Outline.push_back({r.X, r.Y, r.Width, r.Height});
  if (!frame.Outline.empty()) frame.FirstPixel = {frame.Outline.front().x, frame.Outline.front().y, 1, 1};
  // The server builds the outline's region once; a step that changes the
  // outline then sends a 20-byte request instead of every rectangle, and the
  // server copies a region instead of banding them again.
  if (connection_.HasRegions()) {
    frame.Shape = XFixesCreateRegion(d, frame.Outline.data(), static_cast<int>(frame.Outline.size()));
    frame.Outline = {};
  }

  if (frames_.size() < kFrameCacheLimit) {
    frames_.push_back(std::move(frame));
    return static_cast<int>(frames_.size() - 1);
  }
  std::vector<std::uint64_t> lastUse;
  for (const ServerFrame& f : frames_) lastUse.push_back(f.LastUse);
  const int victim = EntryToEvict(lastUse, shown_);
  ServerFrame& old = frames_[static_cast<std::size_t>(victim)];
  if (old.Render) XRenderFreePicture(d, old.Render);
  if (old.Shape) XFixesDestroyRegion(d, old.Shape);
  // The server holds a background pixmap while it is in use, so this one is
  // not freed under the window's feet.
  XFreePixmap(d, old.Picture);
  old = std::move(frame);
  return victim;
}

ServerFrame& ServerFrames::Use(int index) {
  ServerFrame& frame = frames_[static_cast<std::size_t>(index)];
  frame.LastUse = ++useClock_;
  shown_ = index;
  return frame;
}

ServerFrame* ServerFrames::Shown() { return shown_ < 0 ? nullptr : &frames_[static_cast<std::size_t>(shown_)]; }

void ServerFrames::Free() {
  for (const ServerFrame& f : frames_) {
    if (f.Render) XRenderFreePicture(connection_.display(), f.Render);
    if (f.Shape) XFixesDestroyRegion(connection_.display(), f.Shape);
    XFreePixmap(connection_.display(), f.Picture);
  }
  frames_.clear();
  shown_ = -1;
}

}  // namespace wingabout::x11
