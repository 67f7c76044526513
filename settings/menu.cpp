#include "settings/menu.h"

#include "app/Unit1.h"

namespace wingabout {
namespace {

TMenuItem Item(std::string name, std::string caption, TMenuItem::Handler onClick = nullptr) {
  TMenuItem item;
  item.Name = std::move(name);
  item.Caption = std::move(caption);
  item.OnClick = onClick;
  return item;
}

TMenuItem* FindIn(std::vector<TMenuItem>& items, const std::string& name) {
  for (TMenuItem& item : items) {
    if (item.Name == name) return &item;
    if (TMenuItem* inner = FindIn(item.Items, name)) return inner;
  }
  return nullptr;
}

}  // namespace

TMenuItem* TPopupMenu::Find(const std::string& name) { return FindIn(Items, name); }

const TMenuItem* TPopupMenu::Find(const std::string& name) const {
  return FindIn(const_cast<std::vector<TMenuItem>&>(Items), name);
}

TPopupMenu BuildPopupMenu() {
  TPopupMenu menu;

  TMenuItem about = Item("pmiAbout", "About...", &TfrmMain::pmiAboutClick);
  about.Default = true;

  // Never made visible; kept so the tree matches the form's design.
  TMenuItem download = Item("pmiDownload", "Download");
  download.Visible = false;
  TMenuItem heading = Item("Software1", std::string(22, ' ') + ">>> Software <<<");
  heading.Enabled = false;
  download.Items = {heading, Item("N3", "-"), Item("Download1", "Wingabout screensaver"),
                    Item("Download2", "Wingabout for phones")};

  TMenuItem onTop = Item("pmiOnTop", "OnTop", &TfrmMain::pmiOnTopClick);
  onTop.AutoCheck = true;
  onTop.Checked = true;
  TMenuItem startUp = Item("pmiStartUp", "StartUp", &TfrmMain::pmiStartUpClick);
  startUp.AutoCheck = true;
  startUp.Checked = true;

  menu.Items = {about,
                download,
                Item("N1", "-"),
                onTop,
                startUp,
                Item("N2", "-"),
                Item("pmiAdd", "Add fly", &TfrmMain::pmiAddClick),
                Item("Add5flies1", "Add 5 flies", &TfrmMain::Add5flies1Click),
                Item("N4", "-"),
                Item("pmiExit", "Exit", &TfrmMain::pmiExitClick)};
  return menu;
}

}  // namespace wingabout
