// The text of the files the Linux program keeps: the autostart entry, the
// settings file's lines, the names of a save's temporary files and where the
// settings live. Pure: no file is touched here, so the unit tests and the
// fuzzer reach every rule.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wingabout::posix {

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

// --- the desktop's own settings ----------------------------------------------

// The double-click time that KDE Plasma's kdeglobals sets for every program:
// DoubleClickInterval in its [KDE] group, in milliseconds. nullopt when the
// text sets none, or one outside 100 to 5000 ms (KDE offers 100 to 2000).
// The caller reads at most 64 KiB of the file (a kdeglobals is a few KiB).
std::optional<int> KdeDoubleClickMs(std::string_view kdeglobals);

// --- settings file ------------------------------------------------------------

// How a file's text is laid out around its lines: a leading UTF-8 byte-order
// mark (editors on Windows saved with one for years), and the line end it
// uses, the first one found: "\r\n", "\n" or a lone "\r"; "\n" for a text
// with none. A rewrite keeps both.
struct TextLayout {
  bool Bom = false;
  std::string_view Ending = "\n";
};
TextLayout LayoutOf(std::string_view text);

// The settings file as lines "name=value"; other lines (comments, blanks) are
// kept as they are. A leading byte-order mark is no part of the first line;
// LF, CRLF and a lone CR each end a line.
std::vector<std::string> SplitLines(std::string_view text);
// The lines, each ended as `layout` says, after its byte-order mark if any.
std::string JoinLines(const std::vector<std::string>& lines, TextLayout layout = {});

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

}  // namespace wingabout::posix
