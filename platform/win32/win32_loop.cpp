// The message loop: the window's messages turned into the form's events, the
// settings watch and the monitors looked at between them, and the timer.
#include "platform/win32/win32_platform.h"

#include <exception>
#include <utility>
#include <vector>

#include "platform/events.h"
#include "platform/win32/win32_text.h"

namespace wingabout {
namespace {

// WM_DPICHANGED, which older SDK headers lack.
constexpr UINT kWmDpiChanged = 0x02E0;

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

}  // namespace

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
    self->Tell(MessageKind::ErrorReport, self->title_, e.what());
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
      if (!terminated_) form.MousePressed(TMouseButton::mbLeft, ShiftOf(wParam) | ssDouble, x, y);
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
        if (!terminated_) ExitProcess(0);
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

// Creates the window, runs the start-up, then the message loop until Terminate.
int Win32Platform::Run(FlyEvents& form) {
  form_ = &form;
  if (!CreateMainWindow()) {
    Report(title_, WithSystemError("The window could not be created"), MB_ICONERROR);
    form_ = nullptr;
    return 1;
  }
  if (crowded_) {  // says so as Add does, and starts nothing
    Report(title_, crowdedReport_, 0);
    form_ = nullptr;
    return 0;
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

// Ends the message loop; Run then returns 0.
void Win32Platform::Terminate() {
  terminated_ = true;
  PostQuitMessage(0);
}

// How long the message loop may sleep: a shown fly looks at the monitors
// four times a second; a hidden one sleeps until something happens.
DWORD Win32Platform::ScreensWaitMs() const {
  return form_ && !hidden_ ? Win32Monitors::kCheckMs : INFINITE;
}

// NOTE: Wine sends no WM_DISPLAYCHANGE when a monitor is switched off or on
// while the desktop runs, nor does every shell announce a moved taskbar with
// WM_SETTINGCHANGE: a shown fly reads the list again four times a second and
// takes it up when it differs, so no fly walks on where no monitor is. Nor
// does Wine tell of a new foreground window, walking or resting: the fly
// looks for one here too.
void Win32Platform::RecheckScreens() {
  if (!form_ || hidden_ || !monitors_.CheckDue()) return;
  if (std::optional<std::vector<Monitor>> now = monitors_.Changed()) ScreensChanged(std::move(*now));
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

}  // namespace wingabout
