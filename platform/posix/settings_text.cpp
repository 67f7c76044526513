#include "platform/posix/settings_text.h"

#include <algorithm>
#include <cstring>

namespace wingabout::posix {
namespace {

// ASCII-only lower case, so UTF-8 bytes in a name stay as they are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Leading and trailing blanks (space, tab, CR) cut off.
std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Whether two names are equal, ignoring ASCII case.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

// The name part of a "name=value" line; nullopt for lines that are not one.
std::optional<std::string_view> LineName(std::string_view line) {
  const std::string_view t = Trim(line);
  if (t.empty() || t.front() == '#' || t.front() == ';') return std::nullopt;
  const std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return Trim(t.substr(0, eq));
}

}  // namespace

// The string-value escapes of a desktop entry.
static std::string DesktopStringValue(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  // A blank at the start would be taken for space around the '='.
  if (!out.empty() && out.front() == ' ') out.replace(0, 1, "\\s");
  return out;
}

// Quotes for the Exec key first, then escapes the result as a string value.
std::string DesktopExecValue(std::string_view path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';  // a lone % would start a field code
    quoted += c;
  }
  quoted += '"';
  return DesktopStringValue(quoted);
}

std::string DesktopTryExecValue(std::string_view path) { return DesktopStringValue(path); }

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool DesktopEntryTakes(std::string_view path) {
  for (std::size_t i = 0; i < path.size();) {
    const auto b = static_cast<unsigned char>(path[i]);
    if (b < 0x80) {
      if ((b < 0x20 && b != '\n' && b != '\t' && b != '\r') || b == 0x7f) return false;
      ++i;
      continue;
    }
    int more;
    std::uint32_t cp;
    if (b >= 0xC2 && b <= 0xDF) {
      more = 1;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2;
      cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3;
      cp = b & 0x07;
    } else {
      return false;
    }
    if (i + static_cast<std::size_t>(more) >= path.size()) return false;
    for (int k = 1; k <= more; ++k) {
      const auto c = static_cast<unsigned char>(path[i + static_cast<std::size_t>(k)]);
      if ((c & 0xC0) != 0x80) return false;
      cp = cp << 6 | (c & 0x3F);
    }
    if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

// The entry every desktop's autostart reads. TryExec makes a login skip the
// entry once the program is gone, instead of trying to start a missing file.
std::string DesktopEntryText(std::string_view path) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Wingabout\n"
         "Comment=A fly that crawls over the desktop\n"
         "Exec=" + DesktopExecValue(path) + "\n"
         "TryExec=" + DesktopTryExecValue(path) + "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

namespace {

// One line of a desktop entry as far as the switch and the put-right care.
struct EntryLine {
  bool Group = false;       // a "[name]" line; Name is the group's name
  bool Key = false;         // a "key=value" line
  std::string_view Name;    // the group or the key, without blanks around it
  std::string_view Value;   // the value, without blanks around it
};

EntryLine ParseEntryLine(std::string_view line) {
  EntryLine out;
  const std::string_view t = Trim(line);
  if (t.empty() || t.front() == '#') return out;
  if (t.front() == '[' && t.back() == ']') {
    out.Group = true;
    out.Name = t.substr(1, t.size() - 2);
    return out;
  }
  const std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return out;
  out.Key = true;
  out.Name = Trim(t.substr(0, eq));
  out.Value = Trim(t.substr(eq + 1));
  return out;
}

// Booleans as GLib reads them, which every desktop's autostart goes through.
bool IsTrue(std::string_view v) { return v == "true" || v == "1"; }
bool IsFalse(std::string_view v) { return v == "false" || v == "0"; }

constexpr std::string_view kMainGroup = "Desktop Entry";

}  // namespace

// As GLib reads an entry: a group given twice is one group, and of a key
// given twice the last one counts.
bool DesktopEntrySwitchedOff(std::string_view text) {
  bool inMain = false, hidden = false, disabled = false;
  for (const std::string& line : SplitLines(text)) {
    const EntryLine l = ParseEntryLine(line);
    if (l.Group) inMain = l.Name == kMainGroup;
    if (!inMain || !l.Key) continue;
    if (l.Name == "Hidden") hidden = IsTrue(l.Value);
    if (l.Name == "X-GNOME-Autostart-enabled") disabled = IsFalse(l.Value);
  }
  return hidden || disabled;
}

// As KConfig reads it: of a key given twice the last one counts; a group may
// come back later in the file; an administrator's "[$i]" (immutable) after a
// group's or a key's name does not change the name.
std::optional<int> KdeDoubleClickMs(std::string_view kdeglobals) {
  const auto name = [](std::string_view n) { return n.substr(0, n.find("[$")); };
  const auto groupName = [](std::string_view n) { return n.substr(0, n.find("][$")); };
  bool inKde = false;
  std::optional<std::string> value;
  for (const std::string& line : SplitLines(kdeglobals)) {
    const EntryLine l = ParseEntryLine(line);
    if (l.Group) inKde = groupName(l.Name) == "KDE";
    if (inKde && l.Key && name(l.Name) == "DoubleClickInterval") value = std::string(l.Value);
  }
  if (!value || value->empty() || value->size() > 4) return std::nullopt;
  int ms = 0;
  for (const char c : *value) {
    if (c < '0' || c > '9') return std::nullopt;
    ms = ms * 10 + (c - '0');
  }
  if (ms < 100 || ms > 5000) return std::nullopt;
  return ms;
}

// Edits the lines in place; the text comes back unchanged, byte for byte,
// when nothing had to change.
std::string DesktopEntryPutRight(std::string_view text, std::string_view path) {
  const std::string exec = DesktopExecValue(path);
  const std::string tryExec = DesktopTryExecValue(path);
  std::vector<std::string> lines = SplitLines(text);
  bool changed = false, inMain = false, haveExec = false, haveTryExec = false;
  int mainGroups = 0;                    // how often the main group began so far
  std::size_t groupEnd = 0, execAt = 0;  // after the first main group's last key; after its Exec
  for (std::size_t i = 0; i < lines.size();) {
    const EntryLine l = ParseEntryLine(lines[i]);
    if (l.Group) {
      inMain = l.Name == kMainGroup;
      if (inMain && ++mainGroups == 1) groupEnd = i + 1;
    }
    if (!inMain || !l.Key) {
      ++i;
      continue;
    }
    std::optional<std::string> replace;
    bool drop = false;
    if (l.Name == "Hidden") {
      drop = IsTrue(l.Value);
    } else if (l.Name == "X-GNOME-Autostart-enabled") {
      if (IsFalse(l.Value)) replace = "X-GNOME-Autostart-enabled=true";
    } else if (l.Name == "Exec") {
      // An Exec that starts the program (with arguments of the user's) is right.
      const bool right = l.Value == exec || (l.Value.size() > exec.size() && l.Value.substr(0, exec.size()) == exec &&
                                             (l.Value[exec.size()] == ' ' || l.Value[exec.size()] == '\t'));
      drop = haveExec;
      if (!drop && !right) replace = "Exec=" + exec;
      if (!drop) execAt = i + 1;
      haveExec = true;
    } else if (l.Name == "TryExec") {
      drop = haveTryExec;
      if (!drop && l.Value != tryExec) replace = "TryExec=" + tryExec;
      haveTryExec = true;
    }
    if (drop) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
      if (execAt > i) --execAt;
      changed = true;
      continue;
    }
    if (replace) {
      lines[i] = *replace;
      changed = true;
    }
    if (mainGroups == 1) groupEnd = i + 1;
    ++i;
  }
  if (mainGroups == 0) return DesktopEntryText(path);
  if (!haveExec) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(groupEnd), "Exec=" + exec);
    execAt = groupEnd + 1;
    changed = true;
  }
  if (!haveTryExec) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(execAt), "TryExec=" + tryExec);
    changed = true;
  }
  return changed ? JoinLines(lines, LayoutOf(text)) : std::string(text);
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

TextLayout LayoutOf(std::string_view text) {
  TextLayout layout;
  layout.Bom = text.starts_with(kBom);
  const std::size_t end = text.find_first_of("\r\n");
  if (end != std::string_view::npos)
    layout.Ending = text[end] == '\n' ? "\n" : text.substr(end + 1, 1) == "\n" ? "\r\n" : "\r";
  return layout;
}

// A final line end does not make an empty last line.
std::vector<std::string> SplitLines(std::string_view text) {
  if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + (text.substr(end, 2) == "\r\n" ? 2 : 1));
  }
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines, TextLayout layout) {
  std::string out = layout.Bom ? std::string(kBom) : std::string();
  for (const std::string& line : lines) {
    out += line;
    out += layout.Ending;
  }
  return out;
}

// Looks a name up the way the registry would: case does not matter.
std::optional<std::string> FindSetting(const std::vector<std::string>& lines, std::string_view name) {
  for (const std::string& line : lines) {
    const auto lineName = LineName(line);
    if (!lineName || !SameName(*lineName, name)) continue;
    const std::string_view t = Trim(line);
    return std::string(Trim(t.substr(t.find('=') + 1)));
  }
  return std::nullopt;
}

// Replaces in place so the file keeps its order and its other lines.
void SetSetting(std::vector<std::string>& lines, std::string_view name, std::string_view value) {
  std::string line = std::string(name) + "=" + std::string(value);
  bool placed = false;
  for (auto it = lines.begin(); it != lines.end();) {
    const auto lineName = LineName(*it);
    if (lineName && SameName(*lineName, name)) {
      if (placed) {
        it = lines.erase(it);
        continue;
      }
      *it = line;
      placed = true;
    }
    ++it;
  }
  if (!placed) lines.push_back(std::move(line));
}

// Reads "1", "0", "-3", "+12"; anything else is not a number. The value has
// to fit 32 bits as a DWORD does (-2147483648 to 4294967295): a longer
// number is not read as "on" by its low bits or by its sign.
std::optional<bool> ParseSettingBool(std::string_view value) {
  value = Trim(value);
  const bool negative = !value.empty() && value.front() == '-';
  if (!value.empty() && (value.front() == '+' || value.front() == '-')) value.remove_prefix(1);
  if (value.empty()) return std::nullopt;
  const std::uint64_t limit = negative ? 0x80000000ull : 0xFFFFFFFFull;
  std::uint64_t number = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
    if (number > limit) return std::nullopt;
  }
  return number != 0;
}

// Hidden, so that nobody listing the folder takes it for a file of theirs.
std::string TempFileHost(std::string_view host) {
  std::string safe;
  for (char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    safe += ok ? c : '_';
  }
  return safe.empty() ? "localhost" : safe;
}

std::string TempFilePrefix(std::string_view base, std::string_view host, long pid) {
  return "." + std::string(base) + "." + TempFileHost(host) + "." + std::to_string(pid) + ".";
}

// Read from the end, since a host name has dots of its own: six random
// characters, the pid, and before it the host when there is one.
std::optional<TempFileWriter> TempFileOwner(std::string_view fileName, std::string_view base) {
  constexpr std::size_t kRandom = 6;
  if (fileName.size() < base.size() + 2 || fileName[0] != '.' || fileName.substr(1, base.size()) != base ||
      fileName[1 + base.size()] != '.')
    return std::nullopt;
  std::string_view rest = fileName.substr(2 + base.size());
  if (rest.size() < 1 + 1 + kRandom || rest[rest.size() - kRandom - 1] != '.') return std::nullopt;
  rest.remove_suffix(kRandom + 1);
  const std::size_t dot = rest.rfind('.');
  const std::string_view digits = dot == std::string_view::npos ? rest : rest.substr(dot + 1);
  const std::string_view host = dot == std::string_view::npos ? std::string_view() : rest.substr(0, dot);
  if (digits.empty() || digits.size() > 9) return std::nullopt;
  if (dot != std::string_view::npos && host.empty()) return std::nullopt;
  for (char c : host)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
          c == '_'))
      return std::nullopt;
  long pid = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  if (pid <= 0) return std::nullopt;
  return TempFileWriter{std::string(host), pid};
}

std::string ConfigHomeFrom(const char* xdgConfigHome, const char* home, const char* passwdHome) {
  if (xdgConfigHome && xdgConfigHome[0] == '/') return xdgConfigHome;
  for (const char* h : {home, passwdHome}) {
    if (!h || h[0] != '/') continue;
    std::string dir = h;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return (dir == "/" ? "" : dir) + "/.config";
  }
  return {};
}

}  // namespace wingabout::posix
