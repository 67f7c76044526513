/*
 * Runs the popup menu and holds back reports raised meanwhile. Track counts itself open while the
 * shell's menu loop runs; Hold, called during that loop, queues a report and dismisses the menu,
 * and TakeHeld hands over the queue afterwards.
 */
#include "toolkit/menu_track.h"

#include <algorithm>
#include <utility>

namespace wingabout {

const TMenuItem* TMenuTracker::Track(const TPopupMenu& menu, int x, int y) {
  // Counted as open however the menu's loop ends.
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
    ~Depth() { --depth; }
  } open(depth_);
  const std::vector<MenuEntry> entries = EntriesOf(menu.Items);
  const MenuEntry* chosen = shell_.TrackPopupMenu(entries, x, y);
  // Finds the item by name, so a duplicate name yields the first match.
  return chosen ? menu.Find(chosen->Name) : nullptr;
}

bool TMenuTracker::Hold(bool isError, std::string_view text) {
  if (depth_ == 0) return false;
  const bool already = std::any_of(held_.begin(), held_.end(),
                                   [&](const Report& r) { return r.IsError == isError && r.Text == text; });
  if (!already) held_.push_back({isError, std::string(text)});
  // A repeated report still dismisses the menu.
  shell_.DismissMenu();
  return true;
}

std::vector<TMenuTracker::Report> TMenuTracker::TakeHeld() {
  std::vector<Report> held;
  held.swap(held_);
  return held;
}

}  // namespace wingabout
