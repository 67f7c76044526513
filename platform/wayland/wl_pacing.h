// At most one step of the walk on the screen per frame callback of the
// fly's surface, always the latest: the core still hands the shell every
// 10-ms step, but a compositor that draws 60 times a second is not sent
// 100 commits. A commit asks for a frame callback; until it comes, a step
// the compositor could show as it is (a new place, or a frame it holds, on
// surfaces it has configured) waits, each later step replacing it, and the
// flush after the callback commits the latest. What is no step (a move, a
// show after a hide, a change of layer, a frame not yet uploaded, surfaces
// made or taken away) goes at once. Pure, so the unit tests reach it.
#pragma once

namespace wingabout::wayland {

class StepPacer {
 public:
  // The next flush commits at once, whether or not a callback is awaited.
  void Urgent() { urgent_ = true; }
  // At a flush that has changes to send: whether they wait. `awaiting`:
  // the last commit's frame callback has not come; `ready`: every surface
  // is configured and already shows a frame, so only the step is new.
  bool Hold(bool awaiting, bool ready) {
    held_ = awaiting && ready && !urgent_;
    return held_;
  }
  // The flush committed what the core last asked for.
  void Committed() { urgent_ = held_ = false; }
  // A step waits for the callback (it must go out before a move or a hide).
  bool Held() const { return held_; }

 private:
  bool urgent_ = false;
  bool held_ = false;
};

}  // namespace wingabout::wayland
