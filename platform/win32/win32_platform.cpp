#include "platform/win32/win32_platform.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/events.h"
#include "platform/win32/win32_menu.h"
#include "platform/win32/win32_text.h"

namespace wingabout {

Win32Platform::Win32Platform(HINSTANCE instance) : instance_(instance) {}

Win32Platform::~Win32Platform() { DestroyMainWindow(); }

// Starts following the foreground window; where a full-screen one stands now.
std::optional<Rect> Win32Platform::WatchFullScreen() {
  if (!fullScreen_)
    fullScreen_ = std::make_unique<FullScreenWatch>(
        [](void* self) { static_cast<Win32Platform*>(self)->ReportFullScreen(); }, this, hwnd_);
  fullScreen_->Start();
  fullScreenReported_ = FullScreenRect();
  return fullScreenReported_;
}

// The full-screen window's rectangle, if one has the foreground.
std::optional<Rect> Win32Platform::FullScreenRect() const {
  const std::optional<RECT> area = fullScreen_ ? fullScreen_->FullScreenArea() : std::nullopt;
  if (!area) return std::nullopt;
  return Rect{area->left, area->top, area->right, area->bottom};
}

// Tells the fly when a full-screen window comes, moves or goes.
void Win32Platform::ReportFullScreen() {
  const std::optional<Rect> now = FullScreenRect();
  if (now == fullScreenReported_ || !form_) return;
  fullScreenReported_ = now;
  form_->FullScreenWindow(now);
}

double Win32Platform::DisplayScale() { return monitors_.Scale(hwnd_); }
const std::vector<Monitor>& Win32Platform::Monitors() { return monitors_.List(); }

// A monitor came or went, the resolution or a taskbar changed: the list is
// taken up (or read again at the next ask), and a fly now outside every
// work area comes back at once.
void Win32Platform::ScreensChanged(std::vector<Monitor> now) {
  monitors_.Take(std::move(now));
  form_->ScreensChanged();
}

// Shows a modal box owned by the fly, so the fly takes no clicks meanwhile.
void Win32Platform::Report(std::string_view title, std::string_view text, UINT icon) {
  MessageBoxW(hwnd_, Widen(text).c_str(), Widen(title).c_str(), MB_OK | icon);
}

// A box, or at the session's end, when no box would be answered, a line in
// the debugger's output, where the system's own tools read it.
void Win32Platform::Tell(MessageKind kind, std::string_view title, std::string_view text) {
  if (kind != MessageKind::Log) {
    Report(title, text, kind == MessageKind::ErrorReport ? MB_ICONERROR : 0);
    return;
  }
  std::string line(title);
  line += ": ";
  line += text;
  line += "\n";
  OutputDebugStringW(Widen(line).c_str());
}

// Ends this thread's open menu as a click elsewhere would: TrackPopupMenu
// returns no command. Nothing happens when no menu is open.
void Win32Platform::DismissMenu() { EndMenu(); }

const MenuEntry* Win32Platform::TrackPopupMenu(std::span<const MenuEntry> menu, int x, int y) {
  return TrackMenu(hwnd_, menu, x, y);
}

SettingsStore& Win32Platform::Settings() { return settings_; }

}  // namespace wingabout
