// A popup menu as data: items with their captions and marks, and what each
// one runs when clicked. Shells draw it; the form owns it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace wingabout {

class TMenuItem {
 public:
  // Runs with the clicked item as the sender.
  using Handler = std::function<void(void* Sender)>;

  std::string Name;     // component name, e.g. "pmiOnTop"
  std::string Caption;  // "-" makes a separator
  bool Visible = true;
  bool Enabled = true;
  bool Checked = false;
  bool AutoCheck = false;
  bool Default = false;  // the menu's default item, shown in bold
  Handler OnClick;
  std::vector<TMenuItem> Items;  // a submenu

  bool IsSeparator() const { return Caption == "-"; }
};

class TPopupMenu {
 public:
  std::vector<TMenuItem> Items;

  // The item of that component name, searched through submenus; nullptr if none.
  TMenuItem* Find(const std::string& name);
  const TMenuItem* Find(const std::string& name) const;
};

// The menu as a shell shows it: the visible items, in display order, with
// their marks.
std::vector<MenuEntry> EntriesOf(const std::vector<TMenuItem>& items);

}  // namespace wingabout
