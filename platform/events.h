// What happened, as the shells tell the fly: the one way back from a shell
// into the core. A shell holds a FlyEvents and knows nothing of the form
// behind it.
#pragma once

#include <optional>
#include <string>

#include "base/geometry.h"
#include "base/sight.h"

namespace wingabout {

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
using TShiftState = unsigned;
// Who asked for a close: the user (double-click, Exit, the window's close
// button), or the session ending (a termination signal, the display gone,
// log-off or shutdown), where no one is left to answer a box.
enum class TCloseReason { crUser, crSession };

class FlyEvents {
 public:
  // --- what happened -------------------------------------------------------
  virtual void Show() = 0;  // the window's first show
  virtual void TimerFired() = 0;
  // Pointer motion over the fly's window, in its own coordinates; entering
  // it counts as a motion too.
  virtual void MouseMoved(TShiftState shift, int x, int y) = 0;
  virtual void MousePressed(TMouseButton button, TShiftState shift, int x, int y) = 0;
  virtual void MouseReleased(TMouseButton button, TShiftState shift, int x, int y) = 0;
  virtual void DoubleClicked() = 0;
  // A right-click (or the menu key) at that screen point: the popup menu.
  virtual void ContextMenu(int screenX, int screenY) = 0;
  virtual void Close(TCloseReason reason) = 0;
  // The session asks whether it may end; the answer is given at once.
  virtual bool QueryEndSession() = 0;
  virtual void ScreensChanged() = 0;       // monitors or work areas changed
  virtual void DisplayScaleChanged() = 0;  // the scale may have changed
  // The full-screen window that has the focus (its rectangle on the
  // screen), or none: each time that changes. Whether it covers the fly is
  // the fly's to decide, as the fly moves.
  virtual void FullScreenWindow(std::optional<Rect> area) = 0;
  virtual void SettingsChanged() = 0;  // another fly changed the stored settings
  // Something began or ended that keeps everybody from seeing the screen
  // (each cause told on its own, as it changes): the fly sleeps while any
  // holds.
  virtual void ScreenUnseen(Unseen cause, bool holds) = 0;

 protected:
  ~FlyEvents() = default;
};

}  // namespace wingabout
