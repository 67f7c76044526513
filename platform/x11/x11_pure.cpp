#include "platform/x11/x11_pure.h"

#include <algorithm>
#include <cstring>

namespace wingabout::x11 {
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

void OutlineRectangles(std::span<const std::uint8_t> mask, int width, int height, std::vector<OutlineRect>& rects) {
  rects.clear();
  const int stride = MaskStride(width);
  std::size_t bandStart = 0;  // first rectangle of the band above
  int bandRows = 0;           // 0: no band yet
  std::vector<OutlineRect> row;
  for (int y = 0; y < height; ++y) {
    row.clear();
    const std::uint8_t* bits = mask.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    const auto set = [bits](int x) { return (bits[x >> 3] >> (x & 7)) & 1; };
    for (int x = 0; x < width;) {
      if (!set(x)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < width && set(x)) ++x;
      row.push_back({static_cast<std::int16_t>(start), static_cast<std::int16_t>(y), static_cast<std::uint16_t>(x - start), 1});
    }
    // The same runs as the band above: that band grows by a row.
    const std::size_t bandSize = rects.size() - bandStart;
    bool same = bandRows > 0 && bandSize == row.size();
    for (std::size_t i = 0; same && i < row.size(); ++i)
      same = rects[bandStart + i].X == row[i].X && rects[bandStart + i].Width == row[i].Width;
    if (same && !row.empty()) {
      for (std::size_t i = bandStart; i < rects.size(); ++i) ++rects[i].Height;
      continue;
    }
    bandStart = rects.size();
    bandRows = row.empty() ? 0 : 1;
    rects.insert(rects.end(), row.begin(), row.end());
  }
}

// NOTE: each word goes through (h ^ w) * odd, then h ^= h >> 32: both steps
// are bijections of h, so two inputs that differ in one word stay different
// to the end. The finish mixes the high bits back into the low ones.
std::uint64_t FrameKey(std::span<const std::uint8_t> bytes, int width, int height) {
  constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(width)) << 32 |
                     static_cast<std::uint32_t>(height)) ^
                    (bytes.size() * 0xC2B2AE3D27D4EB4Full);
  const auto step = [&h](std::uint64_t w) {
    h = (h ^ w) * kOdd;
    h ^= h >> 32;
  };
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    step(w);
  }
  if (i < bytes.size()) {
    std::uint64_t w = 0;
    std::memcpy(&w, bytes.data() + i, bytes.size() - i);
    step(w);  // the length is in the seed, so zero padding cannot pass for data
  }
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 31;
  return h;
}

int EntryToEvict(std::span<const std::uint64_t> lastUse, int keep) {
  int pick = -1;
  for (int i = 0; i < static_cast<int>(lastUse.size()); ++i) {
    if (i == keep) continue;
    if (pick < 0 || lastUse[static_cast<std::size_t>(i)] < lastUse[static_cast<std::size_t>(pick)]) pick = i;
  }
  return pick;
}

// Sets a mask bit for every pixel that shows at all.
void BuildShapeMask(std::span<const std::uint8_t> bgra, int width, int height,
                    std::vector<std::uint8_t>& mask) {
  const int stride = MaskStride(width);
  mask.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* px = bgra.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
    std::uint8_t* row = mask.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    for (int x = 0; x < width; ++x)
      if (px[x * 4 + 3] != 0) row[x >> 3] = static_cast<std::uint8_t>(row[x >> 3] | (1u << (x & 7)));
  }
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
  std::string out;
  for (char c : quoted) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// The entry every desktop's autostart reads.
std::string DesktopEntryText(std::string_view path) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Wingabout\n"
         "Comment=A fly that crawls over the desktop\n"
         "Exec=" + DesktopExecValue(path) + "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

// Splits on LF; a final LF does not make an empty last line.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    lines.emplace_back(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// Every line ended by LF.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += '\n';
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
std::string TempFilePrefix(std::string_view base, long pid) {
  return "." + std::string(base) + "." + std::to_string(pid) + ".";
}

// Reads the pid back out of a name TempFilePrefix began.
std::optional<long> TempFileOwner(std::string_view fileName, std::string_view base) {
  constexpr std::size_t kRandom = 6;
  if (fileName.size() < base.size() + 2 || fileName[0] != '.' || fileName.substr(1, base.size()) != base)
    return std::nullopt;
  std::string_view rest = fileName.substr(1 + base.size());
  if (rest.size() < 1 + 1 + 1 + kRandom || rest[0] != '.') return std::nullopt;
  rest.remove_prefix(1);
  const std::size_t dot = rest.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot > 9 || rest.size() - dot - 1 != kRandom) return std::nullopt;
  long pid = 0;
  for (char c : rest.substr(0, dot)) {
    if (c < '0' || c > '9') return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  if (pid <= 0) return std::nullopt;
  return pid;
}

// Keeps the rhythm unless it can no longer be kept.
std::int64_t NextDeadline(std::int64_t previous, std::int64_t interval, std::int64_t now) {
  const std::int64_t next = previous + interval;
  return next > now ? next : now + interval;
}

// Rounds up: waking a fraction of a millisecond early would mean a second,
// empty wake-up right after.
int PollTimeoutMs(std::optional<std::int64_t> deadline, std::int64_t now) {
  if (!deadline) return -1;
  if (*deadline <= now) return 0;
  const std::int64_t ms = (*deadline - now + 999'999) / 1'000'000;
  return ms > 86'400'000 ? 86'400'000 : static_cast<int>(ms);
}

// Packs each image as width, height and ARGB words.
std::vector<long> NetWmIconItems(std::span<const IconImage> images) {
  std::vector<long> items;
  for (const IconImage& image : images) {
    if (image.Width <= 0 || image.Height <= 0) continue;
    const std::size_t pixels = static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height);
    if (image.Rgba.size() < pixels * 4) continue;
    items.push_back(image.Width);
    items.push_back(image.Height);
    for (std::size_t i = 0; i < pixels; ++i) {
      const std::uint8_t* p = &image.Rgba[i * 4];
      const unsigned long argb = static_cast<unsigned long>(p[3]) << 24 | static_cast<unsigned long>(p[0]) << 16 |
                                 static_cast<unsigned long>(p[1]) << 8 | p[2];
      items.push_back(static_cast<long>(argb));
    }
  }
  return items;
}

}  // namespace wingabout::x11
