// The popup menu while it is open, and the reports that come up meanwhile.
//
// NOTE: an open popup menu holds the pointer and the keyboard (X11 grabs
// them; Windows runs a menu loop). A box opened under it never gets input,
// and the user's whole desktop is stuck with the menu. So a report that comes
// up while the menu is open (a tick's draw failed, a handler raised) closes
// the menu first, and is shown once the menu's loop has returned.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "toolkit/menu.h"

namespace wingabout {

class TMenuTracker {
 public:
  struct Report {
    bool IsError;
    std::string Text;
  };

  explicit TMenuTracker(Platform& platform) : shell_(platform) {}
  TMenuTracker(const TMenuTracker&) = delete;
  TMenuTracker& operator=(const TMenuTracker&) = delete;

  bool Open() const { return depth_ > 0; }
  // Opens the menu at that screen point and waits for the user: the chosen
  // item, or nullptr when it was dismissed.
  const TMenuItem* Track(const TPopupMenu& menu, int x, int y);
  // Keeps a report for later when the menu is open (once for the same
  // report), and closes the menu; false when no menu is open.
  bool Hold(bool isError, std::string_view text);
  // The reports held while the menu was open, in the order they came; none
  // are kept after.
  std::vector<Report> TakeHeld();

 private:
  Platform& shell_;
  int depth_ = 0;
  std::vector<Report> held_;
};

}  // namespace wingabout
