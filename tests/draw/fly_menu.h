// The fly's menu as the tests of its rows, answers and face use it, as the
// shell is handed it (the visible items), with a disabled one besides. At 96 DPI (ascent 13, descent 4)
// its rows are, top to bottom: About... 3-24 (bold), a separator 25-33,
// OnTop 34-55 (checked), StartUp 56-77, a separator 78-86, Add fly 87-108,
// Add 5 flies 109-130 (disabled), a separator 131-139, Exit 140-161; the
// menu is 140 x 165.
#pragma once

#include "platform/draw/layout.h"
#include <vector>

#include "platform/platform.h"

namespace wingabout::draw {

inline std::vector<MenuEntry> FlyMenu() {
  std::vector<MenuEntry> menu;
  const auto add = [&menu](const char* caption, bool enabled = true) -> MenuEntry& {
    MenuEntry item;
    item.Caption = caption;
    item.Enabled = enabled;
    menu.push_back(item);
    return menu.back();
  };
  add("About...").Default = true;
  add("-");
  add("OnTop").Checked = true;
  add("StartUp");
  add("-");
  add("Add fly");
  add("Add 5 flies", false);
  add("-");
  add("Exit");
  return menu;
}

// Seven pixels a byte, as if every glyph were as wide.
inline int FakeWidth(std::string_view text) { return static_cast<int>(text.size()) * 7; }

inline MenuRows FlyMenuRows(std::span<const MenuEntry> menu, const MenuLayout& layout) {
  return MenuRows(menu, layout, [](const MenuEntry& item) { return FakeWidth(item.Caption); });
}

}  // namespace wingabout::draw
