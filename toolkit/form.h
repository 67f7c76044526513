// The fly's window as the form's handlers see it: Left, Top, Width and Height
// set one by one, as a form's properties are, and held here. The shell hears
// of them once a handler is over, in one call: with the picture when the
// handler drew (ShowFrame carries the place and the size), as one move when
// it only moved the window, not at all when the window stayed where it was.
// The window's place is the core's own; the shell never answers it back.
#pragma once

#include "platform/platform.h"

namespace wingabout {

class TForm {
 public:
  // The window as the shell creates it: 117 x 96 at (532, 318), hidden.
  explicit TForm(Platform& platform) : shell_(platform) {}
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Each takes effect at the next ShowFrame or Flush.
  void SetLeft(int left) { left_ = left; }
  void SetTop(int top) { top_ = top; }
  void SetWidth(int width) { width_ = width; }
  void SetHeight(int height) { height_ = height; }

  // Shows the picture with the window's top-left corner at Left and Top as
  // they stand, at once: a draw's outcome is the caller's to report. The
  // window takes the picture's size, which the caller has set as Width and
  // Height.
  ShowOutcome ShowFrame(const FramePicture& picture);
  // Tells the shell of a Left or Top it has not heard of yet, as one move.
  // The form runs it when a handler is over, and before a box or the menu
  // opens, so they open over the window where it stands.
  void Flush();

 protected:
  ~TForm() = default;

 private:
  Platform& shell_;
  int left_ = 532, top_ = 318, width_ = 117, height_ = 96;
  int sentLeft_ = 532, sentTop_ = 318;  // where the shell has the window
};

}  // namespace wingabout
