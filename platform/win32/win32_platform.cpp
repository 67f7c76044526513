#include "platform/win32/win32_platform.h"

#include <shellapi.h>

#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/events.h"
#include "platform/png_decode.h"
#include "platform/win32/win32_identity.h"
#include "platform/win32/win32_text.h"
#include "toolkit/menu.h"

namespace wingabout {
namespace {

// WM_DPICHANGED, which older SDK headers lack.
constexpr UINT kWmDpiChanged = 0x02E0;

constexpr wchar_t kWindowTitle[] = L"frmMain";
constexpr UINT_PTR kTimerId = 1;

// The form's shift-state bits, in the order of the classic TShiftState set.
constexpr TShiftState ssShift = 1u << 0;
constexpr TShiftState ssAlt = 1u << 1;
constexpr TShiftState ssCtrl = 1u << 2;
constexpr TShiftState ssLeft = 1u << 3;
constexpr TShiftState ssRight = 1u << 4;
constexpr TShiftState ssMiddle = 1u << 5;
constexpr TShiftState ssDouble = 1u << 6;

// The keys and buttons a mouse message says are down.
TShiftState ShiftOf(WPARAM keys) {
  TShiftState shift = 0;
  if (keys & MK_SHIFT) shift |= ssShift;
  if (keys & MK_CONTROL) shift |= ssCtrl;
  if (keys & MK_LBUTTON) shift |= ssLeft;
  if (keys & MK_RBUTTON) shift |= ssRight;
  if (keys & MK_MBUTTON) shift |= ssMiddle;
  if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  return shift;
}

// The signed x and y packed into a mouse message's lParam.
int LowSigned(LPARAM lParam) { return static_cast<short>(static_cast<unsigned>(lParam) & 0xFFFFu); }
int HighSigned(LPARAM lParam) { return static_cast<short>((static_cast<unsigned>(lParam) >> 16) & 0xFFFFu); }

// A string resource id as the W calls take it (what MAKEINTRESOURCEW spells).
const wchar_t* ResourceId(WORD id) { return reinterpret_cast<const wchar_t*>(static_cast<ULONG_PTR>(id)); }

// The mouse-button messages that only reach the form's press and release
// handlers (the left double-click also closes, so it is handled apart).
struct ButtonMessage {
  UINT Message;
  TMouseButton Button;
  bool Down;
  bool Double;
};

constexpr ButtonMessage kButtonMessages[] = {
    {WM_LBUTTONDOWN, TMouseButton::mbLeft, true, false},   {WM_RBUTTONDOWN, TMouseButton::mbRight, true, false},
    {WM_MBUTTONDOWN, TMouseButton::mbMiddle, true, false}, {WM_RBUTTONDBLCLK, TMouseButton::mbRight, true, true},
    {WM_MBUTTONDBLCLK, TMouseButton::mbMiddle, true, true}, {WM_LBUTTONUP, TMouseButton::mbLeft, false, false},
    {WM_RBUTTONUP, TMouseButton::mbRight, false, false},   {WM_MBUTTONUP, TMouseButton::mbMiddle, false, false},
};

const ButtonMessage* ButtonMessageOf(UINT message) {
  for (const ButtonMessage& b : kButtonMessages)
    if (b.Message == message) return &b;
  return nullptr;
}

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

// Appends the visible items to a Win32 menu; commands are 1 + their index in `ids`.
bool AppendItems(HMENU menu, const std::vector<TMenuItem>& items, std::vector<const TMenuItem*>& ids) {
  UINT position = 0;
  for (const TMenuItem& item : items) {
    if (!item.Visible) continue;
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

Win32Platform::Win32Platform(HINSTANCE instance) : instance_(instance) {}

Win32Platform::~Win32Platform() { DestroyMainWindow(); }

// ---------------------------------------------------------------------------
// The window and its messages

// Stores `this` with the window at its first message, then routes every
// message to the instance's HandleMessage.
LRESULT CALLBACK Win32Platform::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Win32Platform* self = nullptr;
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    self = static_cast<Win32Platform*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<Win32Platform*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  if (!self || !self->form_) return DefWindowProcW(hwnd, message, wParam, lParam);
  // The form reports its own handlers' errors; anything else must not
  // unwind through the system's frames.
  try {
    return self->HandleMessage(message, wParam, lParam);
  } catch (const std::exception& e) {
    self->Tell(MessageKind::ErrorReport, self->form_->Title(), e.what());
    return 0;
  }
}

// Turns the window's messages into the form's events.
LRESULT Win32Platform::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  FlyEvents& form = *form_;
  const int x = LowSigned(lParam);
  const int y = HighSigned(lParam);
  if (const ButtonMessage* button = ButtonMessageOf(message)) {
    const TShiftState shift = ShiftOf(wParam) | (button->Double ? ssDouble : 0u);
    if (button->Down)
      form.MousePressed(button->Button, shift, x, y);
    else
      form.MouseReleased(button->Button, shift, x, y);
    // A right release goes on to DefWindowProc, which turns it into WM_CONTEXTMENU.
    return message == WM_RBUTTONUP ? DefWindowProcW(hwnd_, message, wParam, lParam) : 0;
  }
  if (session_ && session_->HandleMessage(message, wParam, lParam, form)) return message == WM_POWERBROADCAST;
  switch (message) {
    case WM_TIMER:
      if (wParam != kTimerId) break;
      form.TimerFired();
      return 0;
    case WM_MOUSEMOVE:
      form.MouseMoved(ShiftOf(wParam), x, y);
      return 0;
    case WM_LBUTTONDBLCLK:
      // The second press of a double-click: the click event, then the press.
      form.DoubleClicked();
      if (!form.Closed()) form.MousePressed(TMouseButton::mbLeft, ShiftOf(wParam) | ssDouble, x, y);
      return 0;
    case WM_CONTEXTMENU: {
      // (-1, -1) comes from the keyboard; open the menu at the fly then.
      RECT window{};
      if (x == -1 && y == -1 && GetWindowRect(hwnd_, &window))
        form.ContextMenu(window.left, window.top);
      else
        form.ContextMenu(x, y);
      return 0;
    }
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;  // clicking the fly never takes the focus
    case WM_CLOSE:
      form.Close(TCloseReason::crUser);
      return 0;
    case WM_QUERYENDSESSION:
      // The settings are saved now, with no box, and the answer is yes; the
      // fly lives on, since another program may still cancel the log-off.
      return form.QueryEndSession() ? TRUE : FALSE;
    case WM_ENDSESSION:
      // TRUE: the session really ends, and the process may be ended as soon
      // as this returns. FALSE: the log-off was cancelled; walk on.
      if (wParam) {
        form.Close(TCloseReason::crSession);
        // NOTE: a close that was already under way (a report of a user's
        // close is open) has saved; Windows would not wait for its box.
        if (!form.Closed()) ExitProcess(0);
      }
      return 0;
    case FullScreenWatch::kProcessEnded:
      if (fullScreen_) fullScreen_->ProcessEnded();
      return 0;
    case WM_DISPLAYCHANGE:
      if (fullScreen_) {
        fullScreen_->Refresh();
        ReportFullScreen();
      }
      ScreensChanged({});
      break;
    case WM_SETTINGCHANGE:
      if (wParam == SPI_SETWORKAREA) ScreensChanged({});
      break;
    case kWmDpiChanged:
      // The window went to a monitor of another DPI, or the monitor's scale
      // changed. The suggested rectangle is not taken: the form picks the
      // frame set for the new scale and sizes the window around its middle.
      form.DisplayScaleChanged();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

// Registers the class and creates the hidden, borderless, never-activated window.
bool Win32Platform::CreateMainWindow() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &Win32Platform::WindowProc;
  wc.hInstance = instance_;
  wc.hIcon = LoadIconW(instance_, L"MAINICON");
  wc.hCursor = LoadCursorW(nullptr, ResourceId(32512));  // IDC_ARROW
  wc.lpszClassName = kFlyClass;
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  // WS_EX_TOOLWINDOW keeps it off the taskbar; WS_EX_NOACTIVATE lets it move
  // and be clicked without ever taking the focus from the user's window.
  // Hidden, 117 x 96 at (532, 318), as the form is designed.
  const HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kFlyClass, kWindowTitle, WS_POPUP, 532, 318,
                                    117, 96, nullptr, nullptr, instance_, this);
  if (!hwnd) return false;
  // The mark that tells this window from another program's of the same
  // class: the flies count each other by it, and --close-all finds them.
  SetPropW(hwnd, kFlyProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(1)));
  return true;
}

// Takes the mark off and destroys the window.
void Win32Platform::DestroyMainWindow() {
  if (!hwnd_) return;
  RemovePropW(hwnd_, kFlyProperty);
  DestroyWindow(hwnd_);
  hwnd_ = nullptr;
}

// Creates the window, runs the start-up, then the message loop until Terminate.
int Win32Platform::Run(FlyEvents& form) {
  form_ = &form;
  if (!CreateMainWindow()) {
    Report(form.Title(), WithSystemError("The window could not be created"), MB_ICONERROR);
    form_ = nullptr;
    return 1;
  }
  session_ = std::make_unique<SessionWatch>(hwnd_);
  form.Show();
  // The start-up has made the settings key; from now on every fly's save
  // reaches this one too.
  settingsWatch_.Start();
  MSG msg{};
  bool quit = false;
  while (!quit) {
    HANDLE watched[RegistryWatch::kMaxEvents];
    const DWORD count = settingsWatch_.Events(watched);
    const DWORD woke =
        MsgWaitForMultipleObjectsEx(count, watched, ScreensWaitMs(), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    RecheckScreens();
    if (woke == WAIT_TIMEOUT) continue;
    if (woke >= WAIT_OBJECT_0 && woke < WAIT_OBJECT_0 + count) {
      // Re-armed before reading, so a change made meanwhile fires again.
      if (settingsWatch_.Fired(watched[woke - WAIT_OBJECT_0])) {
        form.SettingsChanged();
      }
      continue;
    }
    if (woke == WAIT_FAILED) {
      // Without a wait there is still the plain loop.
      quit = GetMessageW(&msg, nullptr, 0, 0) <= 0;
      if (!quit) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      continue;
    }
    while (!quit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  KillTimer(hwnd_, kTimerId);
  fullScreen_.reset();
  session_.reset();
  DestroyMainWindow();
  form_ = nullptr;
  return 0;
}

// The layered style, in the system's words when it is refused.
std::string Win32Platform::MakeLayered() {
  if (const DWORD error = AddLayeredStyle()) return SystemMessage(error);
  return {};
}

// Shows the frame with its top-left corner at (left, top): one
// UpdateLayeredWindow moves, sizes and draws it. The form has made the
// window layered just before (MakeLayered).
ShowOutcome Win32Platform::ShowFrame(int left, int top, const FramePicture& frame) {
  ShowOutcome outcome;
  outcome.Shown = UpdateLayered(left, top, frame);
  // A refused update leaves the window where it was: it still takes the
  // place and size the form gave it, as it would without the picture.
  if (!outcome.Shown && hwnd_ && frame.Width > 0 && frame.Height > 0)
    SetWindowPos(hwnd_, nullptr, left, top, frame.Width, frame.Height, SWP_NOZORDER | SWP_NOACTIVATE);
  return outcome;
}

// Moves the window without a new picture.
void Win32Platform::MoveWindow(int left, int top) {
  SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Adds WS_EX_LAYERED to the extended style, keeping every other bit. The
// system's error code when that failed, else 0.
DWORD Win32Platform::AddLayeredStyle() {
  SetLastError(0);
  const LONG_PTR exStyle = GetWindowLongPtrW(hwnd_, GWL_EXSTYLE);
  if (exStyle == 0 && GetLastError() != 0) return GetLastError();
  // Written at every draw, layered or not, so a style someone else cleared
  // comes back with the next frame.
  SetLastError(0);
  if (SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, exStyle | WS_EX_LAYERED) == 0 && GetLastError() != 0)
    return GetLastError();
  return 0;
}

// Hands the premultiplied pixels to UpdateLayeredWindow through a DIB section
// that lives across draws; the device contexts are taken for this draw only.
bool Win32Platform::UpdateLayered(int left, int top, const FramePicture& frame) {
  if (!hwnd_ || frame.Width <= 0 || frame.Height <= 0) return false;
  const std::size_t bytes = std::size_t{4} * static_cast<std::size_t>(frame.Width) * static_cast<std::size_t>(frame.Height);
  if (frame.Pixels.size() < bytes) return false;

  ScreenDc screen;
  if (!screen.get()) return false;
  MemoryDc memory(screen.get());
  if (!memory.get() || !dib_.Ensure(screen.get(), frame.Width, frame.Height)) return false;
  // A 32-bit DIB row is Width * 4 bytes, already DWORD-aligned: one copy.
  std::memcpy(dib_.bits(), frame.Pixels.data(), bytes);
  GdiFlush();
  Selection selected(memory.get(), dib_.get());
  if (!selected.ok()) return false;

  POINT destination{left, top};
  SIZE size{frame.Width, frame.Height};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, frame.Opacity, AC_SRC_ALPHA};
  return UpdateLayeredWindow(hwnd_, screen.get(), &destination, &size, memory.get(), &source, 0, &blend, ULW_ALPHA) !=
         FALSE;
}

// Puts the window into, or out of, the topmost band.
void Win32Platform::SetTopmost(bool topmost) {
  SetWindowPos(hwnd_, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Makes the desktop the window's owner. Our window is the program's only
// top-level window and already has no taskbar button (WS_EX_TOOLWINDOW):
// there is no separate application window to hide first.
void Win32Platform::LeaveTaskbar() {
  SetWindowLongPtrW(hwnd_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(GetDesktopWindow()));
}

// Grows the window in from its centre; shows it plainly where that fails.
void Win32Platform::AnimateShow(int milliseconds) {
  // NOTE: Windows refuses to animate a window drawn with UpdateLayeredWindow,
  // and Wine only shows it; either way it must end up visible.
  if (!AnimateWindow(hwnd_, static_cast<DWORD>(milliseconds), AW_SLIDE | AW_CENTER) || !IsWindowVisible(hwnd_))
    ::ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
}

// Shows the window without animation or activation.
void Win32Platform::ShowWindow() { ::ShowWindow(hwnd_, SW_SHOWNOACTIVATE); }

// Hides the window; the layered picture stays with it for ShowWindow.
void Win32Platform::HideWindow() { ::ShowWindow(hwnd_, SW_HIDE); }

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

// Ends the message loop; Run then returns 0.
void Win32Platform::Terminate() { PostQuitMessage(0); }

// The primary monitor's work area; the whole screen if the system will not say.
Rect Win32Platform::WorkArea() {
  RECT area{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0))
    area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return {area.left, area.top, area.right, area.bottom};
}

// The DPI of the monitor the window is on, over 96: per monitor with the
// manifest's per-monitor-v2 awareness, else the system's DPI.
double Win32Platform::DisplayScale() {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  // NOTE: GetDpiForWindow came with Windows 10 1607; older Windows and older
  // Wine lack it, so it is looked up rather than linked.
  static const GetDpiForWindowFn getDpiForWindow = [] {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const FARPROC proc = user32 ? GetProcAddress(user32, "GetDpiForWindow") : nullptr;
    return reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void (*)()>(proc));
  }();
  UINT dpi = getDpiForWindow && hwnd_ ? getDpiForWindow(hwnd_) : 0;
  if (dpi == 0) {
    if (systemDpi_ == 0) {
      const HDC screen = GetDC(nullptr);
      systemDpi_ = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
      ReleaseDC(nullptr, screen);
      if (systemDpi_ == 0) systemDpi_ = 96;
    }
    dpi = systemDpi_;
  }
  return dpi / 96.0;
}

namespace {

// Adds one monitor's rectangles to the list EnumDisplayMonitors fills.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) {
    const RECT& b = info.rcMonitor;
    const RECT& w = info.rcWork;
    reinterpret_cast<std::vector<Monitor>*>(list)->push_back(
        {{b.left, b.top, b.right, b.bottom}, {w.left, w.top, w.right, w.bottom}, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  }
  return TRUE;
}

}  // namespace

// Every monitor with its work area; the primary screen alone if the system
// lists none.
const std::vector<Monitor>& Win32Platform::Monitors() {
  if (monitors_.empty()) monitors_ = ReadMonitors();
  return monitors_;
}

// The monitors as the system reports them now.
std::vector<Monitor> Win32Platform::ReadMonitors() {
  std::vector<Monitor> monitors;
  EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  if (monitors.empty())
    monitors.push_back({{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, WorkArea(), true});
  return monitors;
}

// A monitor came or went, the resolution or a taskbar changed: the list is
// taken up (or read again at the next ask), and a fly now outside every
// work area comes back at once.
void Win32Platform::ScreensChanged(std::vector<Monitor> now) {
  monitors_ = std::move(now);
  form_->ScreensChanged();
}

// How often the monitors are looked at without a message saying they changed.
constexpr DWORD kScreensCheckMs = 250;

// How long the message loop may sleep: a shown fly looks at the monitors
// four times a second; a hidden one sleeps until something happens.
DWORD Win32Platform::ScreensWaitMs() const {
  return form_ && !form_->HiddenForFullScreen() ? kScreensCheckMs : INFINITE;
}

// NOTE: Wine sends no WM_DISPLAYCHANGE when a monitor is switched off or on
// while the desktop runs, nor does every shell announce a moved taskbar with
// WM_SETTINGCHANGE: a shown fly reads the list again four times a second and
// takes it up when it differs, so no fly walks on where no monitor is. Nor
// does Wine tell of a new foreground window, walking or resting: the fly
// looks for one here too.
void Win32Platform::RecheckScreens() {
  if (!form_ || form_->HiddenForFullScreen()) return;
  const DWORD now = GetTickCount();
  if (now - screensCheckedAt_ < kScreensCheckMs) return;
  screensCheckedAt_ = now;
  if (!monitors_.empty()) {
    std::vector<Monitor> monitors = ReadMonitors();
    if (monitors != monitors_) ScreensChanged(std::move(monitors));
  }
  if (fullScreen_) {
    fullScreen_->Check();
    ReportFullScreen();
  }
}

// (Re)starts the window's one timer with a new period.
void Win32Platform::StartTimer(int intervalMs) {
  KillTimer(hwnd_, kTimerId);
  // NOTE: Windows rounds periods below 10 ms up to 10 ms (USER_TIMER_MINIMUM)
  // and Wine does the same, so the walking rhythm is the same on both.
  SetTimer(hwnd_, kTimerId, static_cast<UINT>(intervalMs), nullptr);
}

void Win32Platform::StopTimer() { KillTimer(hwnd_, kTimerId); }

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

// Shows the menu and waits for a choice; returns the chosen item or nullptr.
const TMenuItem* Win32Platform::TrackPopupMenu(const TPopupMenu& menu, int x, int y) {
  MenuHandle popup;
  std::vector<const TMenuItem*> ids;
  if (!popup.get() || !AppendItems(popup.get(), menu.Items, ids)) return nullptr;
  // The menu only closes on a click elsewhere if its owner is the
  // foreground window, and the message posted after it lets the next
  // click through (the sequence the TrackPopupMenu documentation gives).
  SetForegroundWindow(hwnd_);
  const UINT command = static_cast<UINT>(
      ::TrackPopupMenu(popup.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, x, y, 0, hwnd_, nullptr));
  PostMessageW(hwnd_, WM_NULL, 0, 0);
  if (command == 0 || command > ids.size()) return nullptr;
  return ids[command - 1];
}

// Ends this thread's open menu as a click elsewhere would: TrackPopupMenu
// returns no command. Nothing happens when no menu is open.
void Win32Platform::DismissMenu() { EndMenu(); }

// The frame's PNG bytes from the program's RCDATA resources.
std::span<const std::uint8_t> Win32Platform::ResourceFrames::FindFrame(std::string_view name) {
  const HRSRC resource = FindResourceW(instance_, Widen(name).c_str(), ResourceId(10));  // RT_RCDATA
  if (!resource) return {};
  const HGLOBAL loaded = LoadResource(instance_, resource);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  const DWORD size = SizeofResource(instance_, resource);
  if (!bytes || size == 0) return {};
  return {static_cast<const std::uint8_t*>(bytes), size};
}

DecodedPng Win32Platform::ResourceFrames::DecodePng(std::span<const std::uint8_t> png) { return DecodePngBytes(png); }

// The module's path, however long; the buffer grows until the path fits.
std::wstring Win32Platform::ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::string Win32Platform::ProgramPath() { return Narrow(ModulePath()); }

// The first argument after the program name, split as the C runtime would.
std::string Win32Platform::FirstArgument() {
  int count = 0;
  std::unique_ptr<LPWSTR, decltype(&LocalFree)> argv(CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
  if (!argv || count < 2) return {};
  return Narrow(argv.get()[1]);
}

// Starts "<path>" <argument> and lets it run on its own.
bool Win32Platform::LaunchCopy(std::string_view argument) {
  const std::wstring path = ModulePath();
  if (path.empty()) return false;
  std::wstring line = L"\"" + path + L"\" " + Widen(argument);
  std::vector<wchar_t> writable(line.begin(), line.end());
  writable.push_back(L'\0');  // CreateProcessW may write into its command line
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(path.c_str(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// Opens the address with the user's browser, maximised.
bool Win32Platform::OpenAddress(std::string_view address) {
  const HINSTANCE result = ShellExecuteW(nullptr, L"open", Widen(address).c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
  return reinterpret_cast<INT_PTR>(result) > 32;  // values up to 32 are error codes
}

std::uint64_t Win32Platform::ClockTicks() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return static_cast<std::uint64_t>(now.QuadPart);
}

std::uint32_t Win32Platform::ProcessId() { return GetCurrentProcessId(); }

namespace {

BOOL CALLBACK CountFly(HWND window, LPARAM count) {
  if (IsMarkedFly(window)) ++*reinterpret_cast<int*>(count);
  return TRUE;
}

}  // namespace

// The marked fly windows among the top-level windows of this desktop, which
// is this session's: this fly's own window is one of them.
int Win32Platform::FliesRunning() {
  int count = 0;
  if (!EnumWindows(&CountFly, reinterpret_cast<LPARAM>(&count))) return -1;
  return count;
}

SettingsStore& Win32Platform::Settings() { return settings_; }

}  // namespace wingabout
