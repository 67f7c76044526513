// The frames the fly's window has shown, kept on the server: each picture as
// a pixmap of the window's depth and its outline as the rectangles (or the
// XFixes region) a shape request takes, found again by the frame's id. A
// walk's 48 frames all stay; a frame of another set takes the place of the
// one used longest ago, never the one shown.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/draw/outline.h"
#include "platform/x11/x11_connection.h"

namespace wingabout::x11 {

// A frame kept on the server: its picture as a pixmap of the window's
// depth, and its outline as the rectangles a shape request takes.
struct ServerFrame {
  std::uint64_t Key = 0;      // the frame's id (top bit set), or FrameKey of its pixels
  std::uint64_t MaskKey = 0;  // FrameKey of the outline
  Pixmap Picture = 0;
  XID Render = 0;  // the pixmap as an XRender picture, made when blending needs it
  XID Shape = 0;                    // the outline as an XFixes region, where the server keeps regions
  std::vector<XRectangle> Outline;  // the outline as rectangles, where it does not
  // The outline's first pixel (its top row's leftmost), which a renewal of
  // the input shape takes out and puts back; 0x0 for an empty outline.
  XRectangle FirstPixel{0, 0, 0, 0};
  std::uint64_t LastUse = 0;
};

class ServerFrames {
 public:
  explicit ServerFrames(X11Connection& connection) : connection_(connection) {}
  ServerFrames(const ServerFrames&) = delete;
  ServerFrames& operator=(const ServerFrames&) = delete;

  // The entry of the frame with that key; -1 when the server holds none.
  int Find(std::uint64_t key) const;
  // Puts a new frame and its outline on the server for `window`, making room
  // when the cache is full. The index of its entry; -1 when Xlib could not
  // describe the image or the server could not make the pixmap.
  int Upload(Window window, Visual* visual, int depth, GC gc, const FramePicture& update, std::uint64_t key);
  // The entry becomes the shown one, used now.
  ServerFrame& Use(int index);
  // The frame the window shows; none before the first draw.
  ServerFrame* Shown();
  // Frees every frame's pixmap; the next draw uploads afresh. The owner
  // calls it while the connection is open.
  void Free();

 private:
  X11Connection& connection_;
  std::vector<ServerFrame> frames_;
  int shown_ = -1;  // index into frames_, -1 before the first draw
  std::uint64_t useClock_ = 0;
  std::vector<std::uint8_t> maskScratch_;
  std::vector<draw::OutlineRect> outlineScratch_;
};

}  // namespace wingabout::x11
