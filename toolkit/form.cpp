/*
 * Passes the window's place to the shell and remembers what was sent, so Flush can skip an
 * unchanged place.
 */
#include "toolkit/form.h"

namespace wingabout {

ShowOutcome TForm::ShowFrame(const FramePicture& picture) {
  sentLeft_ = left_;
  sentTop_ = top_;
  return shell_.ShowFrame(left_, top_, picture);
}

void TForm::Flush() {
  if (left_ == sentLeft_ && top_ == sentTop_) return;
  sentLeft_ = left_;
  sentTop_ = top_;
  shell_.MoveWindow(left_, top_);
}

}  // namespace wingabout
