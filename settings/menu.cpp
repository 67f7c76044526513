/*
 * Builds the menu as a plain tree of values: Item makes each entry, and BuildPopupMenu sets the
 * marks that differ from the defaults before placing the entries in display order.
 */
#include "settings/menu.h"

namespace wingabout {
namespace {

TMenuItem Item(std::string name, std::string caption) {
  TMenuItem item;
  item.Name = std::move(name);
  item.Caption = std::move(caption);
  return item;
}

}  // namespace

TPopupMenu BuildPopupMenu() {
  TPopupMenu menu;

  TMenuItem about = Item("pmiAbout", "About...");
  about.Default = true;

  // Never made visible; kept so the tree matches the form's design.
  TMenuItem download = Item("pmiDownload", "Download");
  download.Visible = false;
  TMenuItem heading = Item("Software1", std::string(22, ' ') + ">>> Software <<<");
  heading.Enabled = false;
  download.Items = {heading, Item("N3", "-"), Item("Download1", "Wingabout screensaver"),
                    Item("Download2", "Wingabout for phones")};

  TMenuItem onTop = Item("pmiOnTop", "OnTop");
  onTop.AutoCheck = true;
  onTop.Checked = true;
  TMenuItem startUp = Item("pmiStartUp", "StartUp");
  startUp.AutoCheck = true;
  startUp.Checked = true;

  // The braces copy the items, so every mark and the download submenu must be set before this
  // point; a later change to a local would not reach the menu.
  menu.Items = {about,
                download,
                Item("N1", "-"),
                onTop,
                startUp,
                Item("N2", "-"),
                Item("pmiAdd", "Add fly"),
                Item("Add5flies1", "Add 5 flies"),
                Item("N4", "-"),
                Item("pmiExit", "Exit")};
  return menu;
}

}  // namespace wingabout
