// The fly's menu as the tests of its rows, answers and face use it, with
// a hidden item and a disabled one besides. At 96 DPI (ascent 13, descent 4)
// its rows are, top to bottom: About... 3-24 (bold), a separator 25-33,
// OnTop 34-55 (checked), StartUp 56-77, a separator 78-86, Add fly 87-108,
// Add 5 flies 109-130 (disabled), a separator 131-139, Exit 140-161; the
// menu is 140 x 165.
#pragma once

#include "platform/draw/layout.h"
#include "toolkit/menu.h"

namespace wingabout::draw {

inline TPopupMenu FlyMenu() {
  TPopupMenu menu;
  const auto add = [&menu](const char* caption, bool enabled = true, bool visible = true) -> TMenuItem& {
    TMenuItem item;
    item.Caption = caption;
    item.Enabled = enabled;
    item.Visible = visible;
    menu.Items.push_back(item);
    return menu.Items.back();
  };
  add("About...").Default = true;
  add("-");
  add("OnTop").Checked = true;
  add("StartUp");
  add("hidden", true, false);
  add("-");
  add("Add fly");
  add("Add 5 flies", false);
  add("-");
  add("Exit");
  return menu;
}

// Seven pixels a byte, as if every glyph were as wide.
inline int FakeWidth(std::string_view text) { return static_cast<int>(text.size()) * 7; }

inline MenuRows FlyMenuRows(const TPopupMenu& menu, const MenuLayout& layout) {
  return MenuRows(menu, layout, [](const TMenuItem& item) { return FakeWidth(item.Caption); });
}

}  // namespace wingabout::draw
