#include "toolkit/menu.h"

namespace wingabout {
namespace {

// One walk for both constnesses: Items is a vector of items or a const one.
template <class Items>
auto FindIn(Items& items, const std::string& name) -> decltype(&items.front()) {
  for (auto& item : items) {
    if (item.Name == name) return &item;
    if (auto* inner = FindIn(item.Items, name)) return inner;
  }
  return nullptr;
}

}  // namespace

TMenuItem* TPopupMenu::Find(const std::string& name) { return FindIn(Items, name); }
const TMenuItem* TPopupMenu::Find(const std::string& name) const { return FindIn(Items, name); }

std::vector<MenuEntry> EntriesOf(const std::vector<TMenuItem>& items) {
  std::vector<MenuEntry> entries;
  for (const TMenuItem& item : items) {
    if (!item.Visible) continue;
    entries.push_back({item.Name, item.Caption, item.Checked, item.Enabled, item.Default, EntriesOf(item.Items)});
  }
  return entries;
}

}  // namespace wingabout
