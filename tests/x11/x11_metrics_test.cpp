// The X display's scale from the resources.
#include "platform/x11/x11_metrics.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace wingabout::x11 {
namespace {

// Checks the way from the X resource text to a scale: XftDpiOf finds the dpi in the text, and
// ScaleOfDpi turns it into a factor. Names must match exactly, including case, and the whole value
// must be a number in a sensible range. The last matching line wins even when it is bad, so 192
// followed by "large" gives no dpi at all.
TEST(XftDpi, ReadFromTheResourceText) {
  struct Case {
    const char* what;
    std::string_view resources;
    std::optional<double> dpi;
  };
  const Case cases[] = {
      {"none set", "", std::nullopt},
      {"as xrdb writes it", "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", 192.0},
      {"fractional, last line without newline", "Xcursor.size:\t24\nXft.dpi: 144.5", 144.5},
      {"blanks and a CR around", "  Xft.dpi :  120 \r\n", 120.0},
      {"loose binding", "Xft*dpi:\t168\n", 168.0},
      {"the last one counts", "Xft.dpi:\t96\nXft.dpi:\t192\n", 192.0},
      {"a later bad one clears", "Xft.dpi:\t192\nXft.dpi:\tlarge\n", std::nullopt},
      {"other resources of similar names", "Xft.dpiX:\t192\nXTerm*dpi:\t150\nxft.dpi:\t99\n", std::nullopt},
      {"not a number", "Xft.dpi:\t96dpi\n", std::nullopt},
      {"zero", "Xft.dpi:\t0\n", std::nullopt},
      {"negative", "Xft.dpi:\t-96\n", std::nullopt},
      {"absurdly large", "Xft.dpi:\t1e9\n", std::nullopt},
      {"no colon", "Xft.dpi 192\n", std::nullopt},
      {"empty value", "Xft.dpi:\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(XftDpiOf(c.resources), c.dpi);
  }
}

// No dpi counts as 96, so a missing or refused setting leaves the scale at 1.0. Exact comparison
// works because 144 / 96 = 1.5 has no rounding.
TEST(XftDpi, ScaleIsDpiOver96) {
  EXPECT_EQ(ScaleOfDpi(std::nullopt), 1.0);
  EXPECT_EQ(ScaleOfDpi(96.0), 1.0);
  EXPECT_EQ(ScaleOfDpi(144.0), 1.5);
  EXPECT_EQ(ScaleOfDpi(192.0), 2.0);
}

}  // namespace
}  // namespace wingabout::x11
