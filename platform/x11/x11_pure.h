// The parts of the X11 shell that need no display and no file system: the
// shape mask, the autostart entry's Exec line, the settings file's lines and
// the timer's deadlines. Kept apart so the unit tests can reach them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wingabout::x11 {

// --- shape mask -------------------------------------------------------------

// Bytes in one row of a 1-bit mask as XCreateBitmapFromData reads it.
inline int MaskStride(int width) { return (width + 7) / 8; }

// Builds a 1-bit mask from premultiplied BGRA pixels: a bit is set where the
// pixel's alpha is above zero. Rows are MaskStride(width) bytes, the leftmost
// pixel in the lowest bit (the XBitmap layout). `mask` is resized to fit.
void BuildShapeMask(std::span<const std::uint8_t> bgra, int width, int height,
                    std::vector<std::uint8_t>& mask);

// A rectangle of a window's outline, laid out as XRectangle.
struct OutlineRect {
  std::int16_t X, Y;
  std::uint16_t Width, Height;
  friend bool operator==(const OutlineRect&, const OutlineRect&) = default;
};

// The set bits of a mask (as BuildShapeMask lays it out) as rectangles in
// YX-banded order: each row's runs left to right, rows top to bottom, and
// consecutive rows with the same runs merged into one band. The server takes
// such a list as it is, without turning a bitmap into a region per change.
void OutlineRectangles(std::span<const std::uint8_t> mask, int width, int height, std::vector<OutlineRect>& rects);

// --- window icon ----------------------------------------------------------------

// One size of the icon: 8-bit red, green, blue, alpha (not premultiplied),
// top row first.
struct IconImage {
  int Width = 0, Height = 0;
  std::span<const std::uint8_t> Rgba;
};

// The items of a _NET_WM_ICON property for those images: for each, its width,
// its height, then one 0xAARRGGBB item a pixel. Images whose pixels do not
// fill their size are left out. Items are longs, as Xlib takes 32-bit data.
std::vector<long> NetWmIconItems(std::span<const IconImage> images);

// --- frames kept on the server ------------------------------------------------

// A 64-bit key for a frame's pixels and size, to find its copy on the server
// without keeping the pixels here. Frames that differ in one 8-byte word
// (two pixels) never share a key; other differences collide with a chance
// near 2^-64.
std::uint64_t FrameKey(std::span<const std::uint8_t> bytes, int width, int height);

// Which entry of a full cache to drop: the least recently used one (the
// smallest `lastUse`) other than `keep`, the one on screen. -1 when no other.
int EntryToEvict(std::span<const std::uint64_t> lastUse, int keep);

// --- autostart entry ----------------------------------------------------------

// The value of the Exec key that runs the program at `path`: the path in
// double quotes with ", `, $ and \ escaped inside them, % doubled, and then
// the string-value escapes applied to the whole (\ doubled, control
// characters as \n, \t, \r).
std::string DesktopExecValue(std::string_view path);

// The value of the TryExec key for the program at `path`: the path with the
// string-value escapes (\\, \n, \t, \r, and \s for a leading blank).
std::string DesktopTryExecValue(std::string_view path);

// Whether `path` can go into a desktop entry at all: the file is UTF-8 and a
// string value holds no control characters but the escaped \n, \t and \r.
bool DesktopEntryTakes(std::string_view path);

// The whole autostart file for the program at `path`.
std::string DesktopEntryText(std::string_view path);

// Whether the entry's [Desktop Entry] group switches it off: Hidden=true, or
// X-GNOME-Autostart-enabled=false, as GNOME's and Xfce's start-up settings
// leave it. Keys of other groups, localized keys and comments do not count.
bool DesktopEntrySwitchedOff(std::string_view text);

// The entry `text` put right to start the program at `path` at login: in the
// [Desktop Entry] group Hidden=true and X-GNOME-Autostart-enabled=false are
// switched on, Exec and TryExec name the program (an Exec that already starts
// it, arguments and all, stays), and every other line stays as it is. A text
// without that group is replaced by DesktopEntryText(path).
std::string DesktopEntryPutRight(std::string_view text, std::string_view path);

// --- settings file ------------------------------------------------------------

// The settings file as lines "name=value"; other lines (comments, blanks) are
// kept as they are.
std::vector<std::string> SplitLines(std::string_view text);
std::string JoinLines(const std::vector<std::string>& lines);

// The value of the first line whose name matches (ignoring ASCII case and
// blanks around name and value); nullopt when no line has that name.
std::optional<std::string> FindSetting(const std::vector<std::string>& lines, std::string_view name);

// Makes `name=value` the only line of that name (ignoring case): the first
// such line is replaced in place, later ones are dropped; appended if absent.
void SetSetting(std::vector<std::string>& lines, std::string_view name, std::string_view value);

// A stored value as a Boolean: any number other than zero is on. nullopt
// when the text is not a whole decimal number (an optional sign, digits) or
// does not fit 32 bits (-2147483648 to 4294967295).
std::optional<bool> ParseSettingBool(std::string_view value);

// --- temporary files of a save -------------------------------------------------

// The start of the name of a temporary file that process `pid` on the host
// `host` writes on its way to replacing the file named `base`:
// ".<base>.<host>.<pid>." (six random characters follow). The host is in
// the name because a home shared over the network is written by flies of
// several hosts, whose pids mean nothing to each other. Characters other
// than letters, digits, '-' and '.' in the host become '_'; an empty host
// becomes "localhost".
std::string TempFilePrefix(std::string_view base, std::string_view host, long pid);

// The host as TempFilePrefix puts it into a name.
std::string TempFileHost(std::string_view host);

// Who wrote a temporary file: the host as TempFilePrefix spelled it, empty
// for the names of earlier versions (".<base>.<pid>.XXXXXX"), which did not
// say.
struct TempFileWriter {
  std::string Host;
  long Pid = 0;
  friend bool operator==(const TempFileWriter&, const TempFileWriter&) = default;
};

// The writer of `fileName`, when it is one of our temporary files for `base`
// (either naming, with its six random characters); nullopt for any other name.
std::optional<TempFileWriter> TempFileOwner(std::string_view fileName, std::string_view base);

// --- where the settings live ---------------------------------------------------

// The config folder from $XDG_CONFIG_HOME, $HOME and the password database's
// home (each may be null): XDG_CONFIG_HOME when absolute, else the first
// absolute one of the two homes plus "/.config". Empty when none is absolute:
// a relative home would put the settings wherever the fly was started from.
std::string ConfigHomeFrom(const char* xdgConfigHome, const char* home, const char* passwdHome);

// --- timer --------------------------------------------------------------------

// The tick after one due at `previous` (all in nanoseconds of CLOCK_MONOTONIC):
// one interval later, so the rhythm does not drift with handling time; but
// when that is already past (we fell a whole interval behind, e.g. after a
// suspend or a long modal) the rhythm restarts from `now`.
std::int64_t NextDeadline(std::int64_t previous, std::int64_t interval, std::int64_t now);

// Milliseconds poll() should wait for a deadline: rounded up so we never wake
// early and spin, 0 when due, -1 when there is no deadline.
int PollTimeoutMs(std::optional<std::int64_t> deadline, std::int64_t now);

}  // namespace wingabout::x11
