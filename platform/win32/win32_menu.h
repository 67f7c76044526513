// The fly's popup menu as a Win32 menu: built from the form's items, shown
// at a point and answered with the item chosen.
#pragma once

#include "platform/win32/win32_windows.h"

namespace wingabout {

class TMenuItem;
class TPopupMenu;

// Shows the menu owned by `owner` and waits for a choice; returns the chosen
// item, or nullptr when the menu was dismissed or could not be built.
const TMenuItem* TrackMenu(HWND owner, const TPopupMenu& menu, int x, int y);

}  // namespace wingabout
