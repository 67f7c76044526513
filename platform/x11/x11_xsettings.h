// The XSETTINGS a settings daemon (gsd-xsettings, xsettingsd) publishes on
// its selection's window, as GTK reads them: the scale they ask of X
// programs. Pure, over the property's bytes, so the tests and the fuzzer
// reach it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace wingabout::x11 {

// What XSETTINGS say of the scale; each unset where the daemon does not set
// it (or sets it to its "default", -1, or to nonsense).
struct XSettingsScale {
  std::optional<double> Dpi;        // Xft/DPI, in dots per inch (the wire's value over 1024)
  std::optional<int> WindowScale;   // Gdk/WindowScalingFactor, a whole factor
};

// Reads _XSETTINGS_SETTINGS (format 8) in either byte order. A truncated or
// malformed list yields what was read before the fault.
XSettingsScale ReadXSettingsScale(std::span<const std::uint8_t> bytes);

}  // namespace wingabout::x11
