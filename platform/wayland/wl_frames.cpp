#include "platform/wayland/wl_frames.h"

#include <errno.h>

#include "platform/draw/outline.h"

namespace wingabout::wayland {

Frame* FrameStore::Get(const FramePicture& picture) {
  const std::uint64_t id = picture.Id ? picture.Id : draw::FrameKey(picture.Pixels, picture.Width, picture.Height) | 1;
  const Size size{picture.Width, picture.Height};
  for (const auto& f : frames_)
    if (f->Id == id && f->Width == picture.Width && f->Height == picture.Height) {
      Showing(size);
      return f.get();
    }
  const std::size_t bytes = static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height) * 4;
  if (picture.Width <= 0 || picture.Height <= 0 || picture.Pixels.size() < bytes) return nullptr;
  wl_buffer* buffer = buffers_.MakeBuffer(picture.Pixels.first(bytes), picture.Width, picture.Height);
  if (!buffer) {
    uploadError_ = errno ? errno : ENOMEM;
    return nullptr;
  }
  uploadError_ = 0;
  Showing(size);
  auto f = std::make_unique<Frame>();
  f->Serial = nextSerial_++;
  f->Id = id;
  f->Width = picture.Width;
  f->Height = picture.Height;
  f->Buffer = buffer;
  std::vector<std::uint8_t> mask;
  std::vector<draw::OutlineRect> rects;
  draw::BuildShapeMask(picture.Pixels, f->Width, f->Height, mask);
  draw::OutlineRectangles(mask, f->Width, f->Height, rects);
  f->Body.reserve(rects.size());
  for (const draw::OutlineRect& r : rects) f->Body.push_back({r.X, r.Y, r.Width, r.Height});
  frames_.push_back(std::move(f));
  return frames_.back().get();
}

// NOTE: a buffer still attached may be destroyed: the compositor keeps what
// it shows as long as its pages are not written again, and ours never are.
// The set let go is never the one on the screen in any case.
void FrameStore::Showing(Size set) {
  if (set == current_) return;
  previous_ = current_;
  current_ = set;
  std::erase_if(frames_, [this](const std::unique_ptr<Frame>& f) {
    const Size of{f->Width, f->Height};
    if (of == current_ || of == previous_) return false;
    buffers_.Free(f->Buffer, f->Region);
    return true;
  });
}

void FrameStore::Clear() {
  for (const auto& f : frames_) buffers_.Free(f->Buffer, f->Region);
  frames_.clear();
  current_ = previous_ = {};
}

}  // namespace wingabout::wayland
