// The null shell's side of its loop: each queued event handed to the fly as
// a real shell would, and the boxes and the menu, whose own loops run the
// fake clock on for as long as the user takes to answer.
#include "platform/null/null_platform.h"

#include <string>

#include "platform/events.h"
#include "platform/platform.h"

namespace wingabout {

void NullPlatform::Deliver(FlyEvents& fly, const NullEvent& e) {
  // The pointer reaches only a window on the screen, and its clicks go to an
  // open box or menu, not to the fly.
  const bool pointer = Seen.Visible;
  const bool clicks = Seen.Visible && !Loop.InBoxOrMenu();
  switch (e.What) {
    case NullEvent::Kind::Enter:
    case NullEvent::Kind::Move:
      if (pointer) fly.MouseMoved(e.Shift, e.X, e.Y);
      break;
    case NullEvent::Kind::Press:
      if (!clicks) break;
      fly.MousePressed(e.Button, e.Shift, e.X, e.Y);
      if (e.Button == TMouseButton::mbRight) fly.ContextMenu(Seen.Left + e.X, Seen.Top + e.Y);
      break;
    case NullEvent::Kind::Release:
      if (clicks) fly.MouseReleased(e.Button, e.Shift, e.X, e.Y);
      break;
    case NullEvent::Kind::DoubleClick:
      // As both systems tell it: the second press is the double-click. A fly
      // that ends there hears nothing more.
      if (!clicks) break;
      fly.MousePressed(TMouseButton::mbLeft, e.Shift, e.X, e.Y);
      fly.MouseReleased(TMouseButton::mbLeft, e.Shift, e.X, e.Y);
      fly.DoubleClicked();
      if (!Seen.Terminated) fly.MouseReleased(TMouseButton::mbLeft, e.Shift, e.X, e.Y);
      break;
    case NullEvent::Kind::CloseRequest:
      Loop.AskClose(e.Reason);
      break;
    case NullEvent::Kind::QueryEndSession:
      Seen.SessionAnswers.push_back(fly.QueryEndSession());
      break;
    case NullEvent::Kind::Screens:
      if (e.Monitors) World.MonitorList = e.Monitors;
      fly.ScreensChanged();
      break;
    case NullEvent::Kind::Scale:
      World.Scale = e.NewScale;
      fly.DisplayScaleChanged();
      break;
    case NullEvent::Kind::FullScreen:
      ReportFullScreen(fly, e.InFront, e.Area);
      break;
    case NullEvent::Kind::SettingsStored:
      // Another fly's write: none of this fly's writes, counted or logged.
      StoreInUse().SetNumber(e.Name, e.Value ? 1u : 0u);
      Loop.SettingsArrived();  // taken up by the outermost loop
      break;
  }
}

void NullPlatform::OpenBox(std::vector<Box>& boxes, std::string_view kind, std::string_view title,
                           std::string_view text) {
  Record(std::string(kind) + "(" + std::string(text) + ")");
  boxes.push_back({std::string(title), std::string(text)});
  if (World.WhileModal) World.WhileModal();
  int openFor = 0;
  if (!World.BoxAnswers.empty()) {
    openFor = World.BoxAnswers.front();
    World.BoxAnswers.pop_front();
  }
  Loop.Nested(openFor, nullptr);
}

void NullPlatform::Tell(MessageKind kind, std::string_view title, std::string_view text) {
  switch (kind) {
    case MessageKind::Plain:
      OpenBox(Seen.Messages, "ShowMessage", title, text);
      break;
    case MessageKind::ErrorReport:
      OpenBox(Seen.ErrorReports, "ShowErrorReport", title, text);
      break;
    case MessageKind::Log:
      Record("LogError(" + std::string(text) + ")");
      Seen.Logged.push_back({std::string(title), std::string(text)});
      break;
  }
}

const MenuEntry* NullPlatform::TrackPopupMenu(std::span<const MenuEntry> menu, int x, int y) {
  Record("TrackPopupMenu(" + std::to_string(x) + "," + std::to_string(y) + ")");
  Seen.MenuOpen = true;
  Seen.MenuDismissed = false;
  // The menu's own loop: what happens while the user looks at it.
  if (World.WhileMenuOpen) World.WhileMenuOpen();
  MenuAnswer answer{0, World.MenuChoice};
  if (!World.MenuAnswers.empty()) {
    answer = World.MenuAnswers.front();
    World.MenuAnswers.pop_front();
  }
  Loop.Nested(answer.AfterMs, &Seen.MenuDismissed);
  Seen.MenuOpen = false;
  // Dismissed by the fly, or left for a close: nothing is picked.
  if (Seen.MenuDismissed || Loop.CloseAsked() || Seen.Terminated) return nullptr;
  // The user picks an entry by its item's name, as shown: an item the menu
  // does not show cannot be picked.
  const auto find = [&answer](auto& self, std::span<const MenuEntry> entries) -> const MenuEntry* {
    for (const MenuEntry& e : entries) {
      if (e.Name == answer.Item) return &e;
      if (const MenuEntry* inner = self(self, e.Items)) return inner;
    }
    return nullptr;
  };
  return answer.Item.empty() ? nullptr : find(find, menu);
}

void NullPlatform::DismissMenu() {
  if (!Seen.MenuOpen) return;
  Record("DismissMenu");
  Seen.MenuDismissed = true;
}

}  // namespace wingabout
