// The fly's popup menu as a Win32 menu: built from the entries the fly hands
// over, shown at a point and answered with the entry chosen.
#pragma once

#include <span>

#include "platform/platform.h"
#include "platform/win32/win32_windows.h"

namespace wingabout {

// Shows the menu owned by `owner` and waits for a choice; returns the chosen
// item, or nullptr when the menu was dismissed or could not be built.
const MenuEntry* TrackMenu(HWND owner, std::span<const MenuEntry> menu, int x, int y);

}  // namespace wingabout
