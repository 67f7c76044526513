// The fly's popup menu as data: the items, their captions and marks, and the
// handler each one runs. Shells draw it; the form owns it.
#pragma once

#include <string>
#include <vector>

namespace wingabout {

class TfrmMain;

class TMenuItem {
 public:
  using Handler = void (TfrmMain::*)(void* Sender);

  std::string Name;     // component name, e.g. "pmiOnTop"
  std::string Caption;  // "-" makes a separator
  bool Visible = true;
  bool Enabled = true;
  bool Checked = false;
  bool AutoCheck = false;
  bool Default = false;  // the menu's default item, shown in bold
  Handler OnClick = nullptr;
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

// The menu tree in display order, with its handlers bound.
TPopupMenu BuildPopupMenu();

}  // namespace wingabout
