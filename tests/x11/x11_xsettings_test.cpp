// XSETTINGS as a settings daemon writes them: the scale of X programs.
#include "platform/x11/x11_xsettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace wingabout::x11 {
namespace {

// Builds a _XSETTINGS_SETTINGS property in the byte order asked for.
class Wire {
 public:
  // Lays down the 12-byte header: the byte-order mark with three bytes of padding, the serial at 4
  // and the count at 8. Card depends on msb_, so that is set before the body runs.
  explicit Wire(bool msb) : msb_(msb) {
    bytes_ = {static_cast<std::uint8_t>(msb ? 1 : 0), 0, 0, 0};
    Card(4, 7);  // serial
    Card(4, 0);  // the count, set by each setting
  }
  // For "Xft/DPI" this adds 20 bytes: 4 of type and name length, 8 of padded name, 4 of serial and
  // 4 of value.
  Wire& Int(const std::string& name, std::int32_t value) {
    Head(0, name);
    Card(4, static_cast<std::uint32_t>(value));
    return Count();
  }
  Wire& Str(const std::string& name, const std::string& value) {
    Head(1, name);
    Card(4, static_cast<std::uint32_t>(value.size()));
    Text(value);
    return Count();
  }
  // Four 16-bit channels make 8 bytes, so the next setting still starts on a multiple of 4 without
  // padding.
  Wire& Color(const std::string& name) {
    Head(2, name);
    for (int i = 0; i < 4; ++i) Card(2, 0xffff);
    return Count();
  }
  // Drops the last `cut` bytes, which must not exceed the size. The header's count stays as it
  // was, so a property cut inside a setting claims more than it holds.
  std::vector<std::uint8_t> Bytes(std::size_t cut = 0) const {
    return {bytes_.begin(), bytes_.end() - static_cast<std::ptrdiff_t>(cut)};
  }

 private:
  void Card(int n, std::uint32_t v) {
    // Shifts the lowest byte out first, or the highest when msb_ is set: Card(2, 7) gives 07 00 or
    // 00 07.
    for (int i = 0; i < n; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * (msb_ ? n - 1 - i : i))));
  }
  // Padding goes by the whole buffer's size, which works because each text starts on a multiple of
  // 4: 7 characters get one zero, 12 get none.
  void Text(const std::string& t) {
    bytes_.insert(bytes_.end(), t.begin(), t.end());
    while (bytes_.size() % 4) bytes_.push_back(0);
  }
  void Head(std::uint8_t type, const std::string& name) {
    bytes_.push_back(type);
    bytes_.push_back(0);
    Card(2, static_cast<std::uint32_t>(name.size()));
    Text(name);
    Card(4, 3);  // last change
  }
  // Rewrites bytes 8 to 11 after each setting, so the count is right at every step of a chain.
  Wire& Count() {
    const std::uint32_t n = ++count_;
    for (int i = 0; i < 4; ++i) bytes_[8 + i] = static_cast<std::uint8_t>(n >> (8 * (msb_ ? 3 - i : i)));
    return *this;
  }
  bool msb_;
  std::uint32_t count_ = 0;
  std::vector<std::uint8_t> bytes_;
};

// What gsd-xsettings writes at 200 %, around the two values: strings, a
// colour and other integers of every padding.
Wire Gnome(bool msb, std::int32_t dpi, std::int32_t factor) {
  Wire w(msb);
  w.Str("Net/ThemeName", "Adwaita").Int("Xft/Antialias", 1).Color("Gtk/Color").Int("Xft/DPI", dpi);
  // The last setting takes 28 bytes: a cut of 10 damages it alone, while a cut of 30 also takes
  // two bytes of the factor's value.
  w.Str("Gtk/FontName", "Cantarell 11").Int("Gdk/WindowScalingFactor", factor).Int("Gdk/UnscaledDPI", 96 * 1024);
  return w;
}

TEST(XSettingsScale, ReadFromTheDaemonsProperty) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::optional<double> dpi;
    std::optional<int> factor;
  };
  // The DPI travels in 1024ths: 147456 + 512 is 147968, which gives 144.5. A nullopt means the
  // property held no usable value.
  const Case cases[] = {
      {"GNOME at 200 %, least significant byte first", Gnome(false, 192 * 1024, 2).Bytes(), 192.0, 2},
      {"GNOME at 200 %, most significant byte first", Gnome(true, 192 * 1024, 2).Bytes(), 192.0, 2},
      {"a fractional DPI", Wire(false).Int("Xft/DPI", 147456 + 512).Bytes(), 144.5, std::nullopt},
      {"the daemon's default (-1)", Wire(false).Int("Xft/DPI", -1).Int("Gdk/WindowScalingFactor", -1).Bytes(),
       std::nullopt, std::nullopt},
      {"a factor out of range", Wire(false).Int("Gdk/WindowScalingFactor", 99).Bytes(), std::nullopt, std::nullopt},
      {"the last one counts", Wire(false).Int("Xft/DPI", 96 * 1024).Int("Xft/DPI", 120 * 1024).Bytes(), 120.0,
       std::nullopt},
      {"names that only look alike", Wire(false).Int("Xft/DPIx", 192 * 1024).Int("xft/dpi", 192 * 1024).Bytes(),
       std::nullopt, std::nullopt},
      {"a string of that name is no value", Wire(false).Str("Xft/DPI", "192").Bytes(), std::nullopt, std::nullopt},
      {"cut inside the last setting: what came before it", Gnome(false, 192 * 1024, 2).Bytes(10), 192.0, 2},
      {"cut inside the factor", Gnome(false, 192 * 1024, 2).Bytes(30), 192.0, std::nullopt},
      {"only the header", Wire(false).Bytes(), std::nullopt, std::nullopt},
      {"empty", {}, std::nullopt, std::nullopt},
      {"a byte order that is neither", {7, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const XSettingsScale s = ReadXSettingsScale(c.bytes);
    EXPECT_EQ(s.Dpi, c.dpi);
    EXPECT_EQ(s.WindowScale, c.factor);
  }
}

// A count far beyond the bytes, or a name longer than the property, ends
// the reading at the property's end.
TEST(XSettingsScale, LengthsBeyondThePropertyStopTheReading) {
  std::vector<std::uint8_t> huge = Gnome(false, 192 * 1024, 2).Bytes();
  // All ones is the same huge count in either byte order.
  huge[8] = huge[9] = huge[10] = huge[11] = 0xff;
  EXPECT_EQ(ReadXSettingsScale(huge).Dpi, 192.0);
  std::vector<std::uint8_t> longName = Wire(false).Int("Xft/DPI", 192 * 1024).Bytes();
  // The first setting starts at byte 12, so its name length sits at 14 and 15; it now claims 65535
  // bytes.
  longName[14] = longName[15] = 0xff;  // the name's length
  EXPECT_EQ(ReadXSettingsScale(longName).Dpi, std::nullopt);
}

}  // namespace
}  // namespace wingabout::x11
