#include "platform/win32/win32_menu.h"

#include <string>
#include <vector>

#include "platform/win32/win32_text.h"
#include "platform/platform.h"

namespace wingabout {
namespace {

// A popup menu and its submenus, destroyed together unless handed on.
class MenuHandle {
 public:
  MenuHandle() : menu_(CreatePopupMenu()) {}
  MenuHandle(const MenuHandle&) = delete;
  MenuHandle& operator=(const MenuHandle&) = delete;
  ~MenuHandle() {
    if (menu_) DestroyMenu(menu_);
  }
  HMENU get() const { return menu_; }
  HMENU release() {
    HMENU menu = menu_;
    menu_ = nullptr;
    return menu;
  }

 private:
  HMENU menu_;
};

// Appends the entries to a Win32 menu; commands are 1 + their index in `ids`.
bool AppendItems(HMENU menu, std::span<const MenuEntry> items, std::vector<const MenuEntry*>& ids) {
  UINT position = 0;
  for (const MenuEntry& item : items) {
    std::wstring caption = Widen(item.Caption);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID;
    if (item.IsSeparator()) {
      info.fType = MFT_SEPARATOR;
    } else {
      info.fMask |= MIIM_STRING;
      info.fType = MFT_STRING;
      info.dwTypeData = caption.data();
      info.fState = (item.Checked ? MFS_CHECKED : 0u) | (item.Enabled ? 0u : MFS_DISABLED) |
                    (item.Default ? MFS_DEFAULT : 0u);
    }
    ids.push_back(&item);
    info.wID = static_cast<UINT>(ids.size());
    MenuHandle submenu;
    if (!item.Items.empty() && !item.IsSeparator()) {
      if (!submenu.get() || !AppendItems(submenu.get(), item.Items, ids)) return false;
      info.fMask |= MIIM_SUBMENU;
      info.hSubMenu = submenu.get();
    }
    if (!InsertMenuItemW(menu, position++, TRUE, &info)) return false;
    if (info.hSubMenu) submenu.release();  // now destroyed with its parent
  }
  return true;
}

}  // namespace

// Shows the menu and waits for a choice; returns the chosen item or nullptr.
const MenuEntry* TrackMenu(HWND owner, std::span<const MenuEntry> menu, int x, int y) {
  MenuHandle popup;
  std::vector<const MenuEntry*> ids;
  if (!popup.get() || !AppendItems(popup.get(), menu, ids)) return nullptr;
  // The menu only closes on a click elsewhere if its owner is the
  // foreground window, and the message posted after it lets the next
  // click through (the sequence the TrackPopupMenu documentation gives).
  SetForegroundWindow(owner);
  const UINT command = static_cast<UINT>(
      ::TrackPopupMenu(popup.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, x, y, 0, owner, nullptr));
  PostMessageW(owner, WM_NULL, 0, 0);
  if (command == 0 || command > ids.size()) return nullptr;
  return ids[command - 1];
}

}  // namespace wingabout
