// The one interface through which the fly reaches its operating system,
// by intent: what the fly wants done, not which system calls do it.
//
// The core (app/, toolkit/, behaviour/, sprite/, settings/) talks to the OS
// only through this class. Each shell (win32, x11, wayland, null) implements
// every pure method; a shell that forgets one fails to compile because the
// class cannot be instantiated. The few steps only some systems have are
// named in ShellTraits, and the core takes them only where a shell says so.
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

// One entry of the popup menu as a shell shows it. The menu crosses to the
// shell as these, the visible items in display order, and the shell answers
// with the entry chosen.
struct MenuEntry {
  std::string Name;     // the item's component name, e.g. "pmiOnTop"
  std::string Caption;  // "-" makes a separator
  bool Checked = false;
  bool Enabled = true;
  bool Default = false;          // the menu's default item, shown in bold
  std::vector<MenuEntry> Items;  // a submenu's entries

  bool IsSeparator() const { return Caption == "-"; }
};

// A frame to show. The same Id always comes with the same pixels, so a
// shell that keeps frames (server pixmaps, shared-memory buffers, a DIB) finds
// its copy by the Id and reads the pixels only the first time.
struct FramePicture {
  // FrameIdOf(name, set): which frame of which set. 0: not a frame of ours;
  // the shell must then look at the pixels.
  std::uint32_t Id = 0;
  int Width = 0;
  int Height = 0;
  // Premultiplied BGRA, 4 bytes a pixel, top row first, Width * 4 bytes a row.
  std::span<const std::uint8_t> Pixels;
  // The whole window's opacity, 255 for every draw once the fly is shown.
  std::uint8_t Opacity = 255;
};

// How a ShowFrame came out: the two ways a draw can fail, each on its own.
struct ShowOutcome {
  // Why the window cannot take a picture with per-pixel alpha, in the
  // system's words ("Access is denied." on Windows when the layered style is
  // refused; the X or errno text of a window the server did not make); empty
  // when it can. The shell still tries the picture.
  std::string WindowRefused;
  // Whether the picture reached the screen.
  bool Shown = true;
  // A frame handed by its Id alone that the shell does not hold (any more):
  // nothing was shown, and the same show with the pixels will do.
  bool NeedsPixels = false;
};

// What a shell has beyond what every shell does, said once. The core asks
// for an optional step only where the shell says it has it; the base class
// refuses the steps a shell does not have (see LeaveTaskbar, AnimateShow).
struct ShellTraits {
  // The program has a top-level window of its own that carries its taskbar
  // button, and the fly's window takes an owner: Windows. X11 and Wayland
  // windows of ours have no taskbar entry to begin with.
  bool HasTaskbarWindow = false;
  // The first appearance can be animated (AnimateWindow): Windows. The X11
  // and Wayland shells map or attach at once.
  bool AnimatedShow = false;
  // Per-pixel alpha is a style the window takes at each draw, before the
  // picture is made, and the system may refuse it: Windows. X11 and Wayland
  // windows are made with it (a refusal there comes back from ShowFrame).
  bool LayeredStyle = false;
  // The shell keeps the frames it has shown, found by their Id (server
  // pixmaps on X11, shared-memory buffers the compositor holds on Wayland):
  // the core then keeps no pixels of a shown frame and hands its Id alone,
  // until the shell answers NeedsPixels for a frame it let go (X11 keeps 48,
  // a set's worth, and lets the oldest go for a frame of another set).
  // Windows copies the pixels at every draw.
  bool KeepsFrames = false;
};

// The kinds of message the fly gives.
enum class MessageKind {
  Plain,        // a modal box: no icon, one OK button, centred
  ErrorReport,  // the application's error report: error icon, one OK button
  // An error nobody is there to see in a box (the session is ending): a line
  // where the system keeps such lines (standard error; the debug output).
  Log,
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

// The logon entry's name: the Run value on Windows, and the name the fly's
// messages give it.
inline constexpr std::string_view LogonEntryName = "Wingabout";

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

// What the fly needs of its system, in the order a fly needs it: its
// window, the desktop, the timer, the menu, messages, the process, the
// settings and the full-screen watch.
class Platform {
 public:
  virtual ~Platform() = default;

  // What this shell has beyond the common steps.
  virtual ShellTraits Traits() const = 0;

  // --- the application ---------------------------------------------------
  // Creates the fly's window hidden (532, 318, 117 x 96, no border), shows it
  // through fly.Show(), and tells the fly of every event (the timer, the
  // mouse, the menu, a close) until Terminate. Returns the process's exit code.
  virtual int Run(FlyEvents& fly) = 0;
  // Ends the message loop; the program then exits with code 0.
  virtual void Terminate() = 0;

  // --- the fly's window -------------------------------------------------
  // The window's place is the core's: the shell hears of it here and never
  // answers it back.
  // Moves the window's top-left corner to (left, top), sizes it to the frame
  // and shows the frame there, in one call; a hidden window takes the picture
  // and stays hidden. Windows hands all of it to one UpdateLayeredWindow
  // (the core has made the window layered just before, MakeLayered); X11
  // points the window at the frame's pixmap and shape; Wayland attaches the
  // frame's buffer.
  virtual ShowOutcome ShowFrame(int left, int top, const FramePicture& frame) = 0;
  // Moves the window, keeping its size and picture.
  virtual void MoveWindow(int left, int top) = 0;
  // Takes the window off the screen, keeping its place, size and picture.
  virtual void HideWindow() = 0;
  // Puts the window on the screen without animation or activation: again
  // after HideWindow, or at once after a start-up that ended early.
  virtual void ShowWindow() = 0;
  // The first appearance, grown in from the window's centre over that many
  // milliseconds. Only where Traits().AnimatedShow; elsewhere ShowWindow.
  virtual void AnimateShow(int /*milliseconds*/) { Unavailable("AnimateShow"); }
  // Gives the window its per-pixel-alpha style, as each draw does first, even
  // when it has it already; the system's words when that is refused, else
  // empty. Only where Traits().LayeredStyle.
  virtual std::string MakeLayered() { Unavailable("MakeLayered"); }
  // Keeps the window above ordinary windows, or beneath them.
  virtual void SetTopmost(bool topmost) = 0;
  // Takes the program off the taskbar at start-up: hides the application's
  // own taskbar window, then makes the desktop the fly's owner. Only where
  // Traits().HasTaskbarWindow.
  virtual void LeaveTaskbar() { Unavailable("LeaveTaskbar"); }

  // --- the desktop ----------------------------------------------------------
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
  // Shows or writes one message, captioned with the title; a box returns
  // when the user has closed it.
  virtual void Tell(MessageKind kind, std::string_view title, std::string_view text) = 0;

  // --- popup menu -----------------------------------------------------------
  // Opens the menu at the given screen point and waits for the user. Returns
  // the chosen entry (one of `entries` or of their submenus), or nullptr when
  // the menu was dismissed.
  virtual const MenuEntry* TrackPopupMenu(std::span<const MenuEntry> entries, int x, int y) = 0;
  // Ends an open TrackPopupMenu as if the user had dismissed it (it then
  // returns nullptr), letting go of whatever the menu holds (pointer and
  // keyboard grabs) before anything else is shown. Nothing when no menu is
  // open.
  virtual void DismissMenu() = 0;

  // --- frames ---------------------------------------------------------------
  // The program's own frames and the build's decoder for them: the embedded
  // PNG files and libspng on Linux (EmbeddedFrames, for every Linux shell),
  // the program's resources and WIC on Windows.
  virtual FrameSource& Frames() = 0;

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

 protected:
  // A step the shell does not have: the core asked for what Traits() says
  // is missing, which is a fault of the core, reported as any error is.
  [[noreturn]] static void Unavailable(const char* step) {
    throw Error(std::string(step) + " is not available on this system");
  }
};

}  // namespace wingabout
