#include "platform/posix/fly_queue.h"

namespace wingabout::posix {

void FlyQueue::Attach(FlyEvents* fly) {
  fly_ = fly;
  if (!fly) pending_.clear();
}

void FlyQueue::FullScreenWindow(std::optional<Rect> area) {
  Event e{Kind::FullScreen};
  e.Covered = area.has_value();
  if (area) e.Area = *area;
  Add(e);
}

void FlyQueue::Deliver() {
  if (pending_.empty() || !fly_) return;
  std::vector<Event> due;
  due.swap(spare_);
  due.clear();
  due.swap(pending_);
  for (const Event& e : due) {
    // A handler may have ended the loop (Exit from the menu): the rest goes.
    if (!fly_) break;
    switch (e.What) {
      case Kind::Moved: fly_->MouseMoved(e.Shift, e.X, e.Y); break;
      case Kind::Pressed: fly_->MousePressed(e.Button, e.Shift, e.X, e.Y); break;
      case Kind::Released: fly_->MouseReleased(e.Button, e.Shift, e.X, e.Y); break;
      case Kind::DoubleClicked: fly_->DoubleClicked(); break;
      case Kind::ContextMenu: fly_->ContextMenu(e.X, e.Y); break;
      case Kind::Screens: fly_->ScreensChanged(); break;
      case Kind::Scale: fly_->DisplayScaleChanged(); break;
      case Kind::FullScreen: fly_->FullScreenWindow(e.Covered ? std::optional<Rect>(e.Area) : std::nullopt); break;
      case Kind::Unseen: fly_->ScreenUnseen(e.Cause, e.Covered); break;
    }
  }
  // Its room is kept for the next round, unless an inner round kept its own.
  due.clear();
  if (spare_.capacity() < due.capacity()) spare_.swap(due);
}

}  // namespace wingabout::posix
