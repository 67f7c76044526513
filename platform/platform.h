// The one interface through which the fly reaches its operating system.
//
// The core (app/, behaviour/, sprite/, settings/) talks to the OS only through
// this class. Each shell (win32, x11, null) implements every method; a shell
// that forgets one fails to compile because the class cannot be instantiated.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/geometry.h"
#include "sprite/decoded_png.h"
#include "sprite/frame_source.h"

namespace wingabout {

class FlyEvents;
class TPopupMenu;
class TMenuItem;

// The four bytes of a layered window's blend function, in this order.
struct BlendFunction {
  std::uint8_t BlendOp = 0;      // AC_SRC_OVER
  std::uint8_t BlendFlags = 0;
  std::uint8_t SourceConstantAlpha = 0;
  std::uint8_t AlphaFormat = 0;  // AC_SRC_ALPHA: premultiplied per-pixel alpha
  friend bool operator==(const BlendFunction&, const BlendFunction&) = default;
};

inline constexpr std::uint8_t BlendOpSourceOver = 0;      // AC_SRC_OVER
inline constexpr std::uint8_t AlphaFormatPremultiplied = 1;  // AC_SRC_ALPHA
inline constexpr std::uint32_t UpdateWithAlpha = 2;        // ULW_ALPHA

// Everything one layered update hands to the OS. Pixels are premultiplied
// BGRA, 4 bytes a pixel, top row first, Width * 4 bytes a row.
struct LayeredUpdate {
  int X = 0;  // destination point: the window's Left and Top at the draw
  int Y = 0;
  int Width = 0;
  int Height = 0;
  int SrcX = 0;
  int SrcY = 0;
  std::uint32_t ColorKey = 0;
  BlendFunction Blend;
  std::uint32_t Flags = 0;
  std::span<const std::uint8_t> Pixels;
  // Which frame of which set the pixels are: the same id always comes with
  // the same pixels, so a shell that keeps frames (server pixmaps) finds
  // its copy by the id, never by looking at the pixels. 0: not a frame of
  // ours; the shell must then look.
  std::uint32_t FrameId = 0;
};

// How a read of a stored Boolean setting came out.
enum class ReadStatus {
  Ok,
  InvalidType,  // the value exists but is not a number (a DWORD on Windows)
  GetFailed,    // the value could not be read at all
};

struct ReadResult {
  ReadStatus Status = ReadStatus::Ok;
  bool Value = false;
};

// What the desktop says of the logon entry. A desktop's own start-up settings
// (GNOME's and Xfce's, the Task Manager's) switch an entry off without
// removing it; that switch is the user's, and the fly reads it as StartUp off.
enum class LogonSwitch {
  Absent,  // no entry
  On,      // an entry that runs at logon
  Off,     // an entry the desktop has switched off
};

// The stored settings: one key ("Software\Wingabout" on Windows, a file under
// the XDG config directory on Linux) plus the logon entry.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // Opens the settings key, creating it when missing. False when that failed;
  // the values then read as absent and writes fail.
  virtual bool OpenKey() = 0;
  // Whether a value of that name exists, of any type. Names compare without
  // regard to case.
  virtual bool ValueExists(std::string_view name) = 0;
  virtual ReadResult ReadBool(std::string_view name) = 0;
  // Stores 1 or 0 under that name, replacing a value of any type. A value
  // already stored exactly so is left as it is, nothing written, so a store
  // that is read-only on purpose closes without a failure. False when the
  // write was refused.
  virtual bool WriteBool(std::string_view name, bool value) = 0;
  virtual void CloseKey() = 0;
  // Makes the program start at logon, run from programPath. An entry the
  // desktop switched off is switched on again in place, keeping what else the
  // user or the desktop put in it. False on failure.
  virtual bool WriteLogonEntry(std::string_view programPath) = 0;
  // Whether there is a logon entry and whether the desktop has switched it off.
  virtual LogonSwitch ReadLogonSwitch() = 0;
  // Removes the logon entry; an absent entry is no error, failures are ignored.
  virtual void DeleteLogonEntry() = 0;
  // Keeps the other flies of this user off the store until Unlock, so that a
  // read and the writes made from it, or a value and the logon entry, land
  // together. Waits a little for a fly that holds it; false when it could not
  // be had, and the caller goes on without it: a lost race is better than a
  // fly that cannot close.
  virtual bool Lock() = 0;
  virtual void Unlock() = 0;
};

// Holds the store's lock for a scope, where it could be had.
class StoreLock {
 public:
  explicit StoreLock(SettingsStore& store) : store_(store), held_(store.Lock()) {}
  ~StoreLock() {
    if (held_) store_.Unlock();
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  SettingsStore& store_;
  bool held_;
};

class Platform : public FrameSource {
 public:
  virtual ~Platform() = default;

  // --- the application ---------------------------------------------------
  // Creates the fly's window hidden (532, 318, 117 x 96, no border), shows it
  // through fly.Show(), and tells the fly of every event (the timer, the
  // mouse, the menu, a close) until Terminate. Returns the process's exit code.
  virtual int Run(FlyEvents& fly) = 0;

  // --- the fly's window -------------------------------------------------
  virtual int WindowLeft() = 0;
  virtual int WindowTop() = 0;
  // Moves the window, keeping its size.
  virtual void SetWindowLeft(int left) = 0;
  virtual void SetWindowTop(int top) = 0;
  // Sizes the window, keeping its position.
  virtual void SetWindowWidth(int width) = 0;
  virtual void SetWindowHeight(int height) = 0;
  // Adds the layered (per-pixel alpha) style. On failure returns false and
  // sets errorCode to the system's code for it.
  virtual bool MakeLayered(std::uint32_t& errorCode) = 0;
  // The system's text for an error code, as the system words it.
  virtual std::string SystemErrorText(std::uint32_t errorCode) = 0;
  // Shows premultiplied pixels at the given place. False on failure.
  virtual bool UpdateLayered(const LayeredUpdate& update) = 0;
  // Keeps the window above ordinary windows, or stops doing so.
  virtual void SetTopmost(bool topmost) = 0;
  // Start-up steps that only concern the desktop, kept in the start-up's
  // order. The fly's window already has no taskbar button on either system
  // (a tool window on Windows, override-redirect on X11), so the first does
  // nothing there; the desktop becomes the owner on Windows only, where the
  // window is owned; the grow-in animation makes the window visible (X11 has
  // none and shows it plainly).
  virtual void HideApplicationWindow() = 0;
  virtual void SetOwnerToDesktop() = 0;
  virtual void AnimateShow(int milliseconds) = 0;
  // Shows the window without animation (after a failed start-up).
  virtual void ShowPlain() = 0;
  // Ends the message loop; the program then exits with code 0.
  virtual void Terminate() = 0;

  // --- screen -------------------------------------------------------------
  // The scale of the display the fly's window is on: 1.0 at 96 DPI, 2.0 at
  // 192. Asked at every tick, so a shell answers from what it already knows.
  virtual double DisplayScale() = 0;
  // Every monitor, in the system's order; never empty (a system that cannot
  // tell reports the whole screen as one primary monitor). The shells tell
  // the fly of a change through FlyEvents::ScreensChanged.
  // Asked at every tick: answered from what the shell already holds, and
  // valid until the shell next handles an event.
  virtual const std::vector<Monitor>& Monitors() = 0;

  // --- timer ----------------------------------------------------------------
  // (Re)starts the periodic timer: first tick intervalMs from now.
  virtual void StartTimer(int intervalMs) = 0;
  virtual void StopTimer() = 0;

  // --- messages -------------------------------------------------------------
  // A plain modal box: no icon, one OK button, centred. Returns when closed.
  virtual void ShowMessage(std::string_view title, std::string_view text) = 0;
  // The application's error report: error icon, one OK button.
  virtual void ShowErrorReport(std::string_view title, std::string_view text) = 0;
  // An error nobody is there to see in a box (the session is ending): written
  // where the system keeps such lines (standard error; the debug output).
  virtual void LogError(std::string_view title, std::string_view text) = 0;

  // --- popup menu -----------------------------------------------------------
  // Opens the menu at the given screen point and waits for the user. Returns
  // the chosen item, or nullptr when the menu was dismissed.
  virtual const TMenuItem* TrackPopupMenu(const TPopupMenu& menu, int x, int y) = 0;
  // Ends an open TrackPopupMenu as if the user had dismissed it (it then
  // returns nullptr), letting go of whatever the menu holds (pointer and
  // keyboard grabs) before anything else is shown. Nothing when no menu is
  // open.
  virtual void DismissMenu() = 0;

  // --- frames: FindFrame and DecodePng, from FrameSource -----------------------

  // --- process --------------------------------------------------------------
  // The running program's full path (UTF-8).
  virtual std::string ProgramPath() = 0;
  // The first command-line argument after the program, or "" when none.
  virtual std::string FirstArgument() = 0;
  // Starts another copy of the program with one argument. False on failure.
  virtual bool LaunchCopy(std::string_view argument) = 0;
  // Opens a web address with the system's handler. False on failure.
  virtual bool OpenAddress(std::string_view address) = 0;
  // Seed material: a high-resolution clock reading and the process id.
  virtual std::uint64_t ClockTicks() = 0;
  virtual std::uint32_t ProcessId() = 0;
  // How many flies of this user run on this display (Windows: in this
  // session), this one included; -1 when the shell cannot tell.
  virtual int FliesRunning() = 0;

  // --- settings -------------------------------------------------------------
  virtual SettingsStore& Settings() = 0;

  // --- full-screen apps -------------------------------------------------------
  // Starts watching for a full-screen window that has the focus, and answers
  // with its rectangle now, or none. Every later change reaches the fly
  // through FlyEvents::FullScreenWindow: on X11 from the window
  // manager's property changes; on Windows from WinEvent hooks and a look at
  // the foreground window four times a second (Wine tells no other process
  // of a new foreground window).
  virtual std::optional<Rect> WatchFullScreen() = 0;
  // Takes the window off the screen, keeping its place, size and picture;
  // ShowPlain brings it back.
  virtual void HideWindow() = 0;
};

}  // namespace wingabout
