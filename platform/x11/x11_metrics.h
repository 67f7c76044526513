// The scale of an X display, from the X resources. Pure, so the unit tests
// reach every DPI without a display. The sizes of what we draw with text are
// platform/draw's.
#pragma once

#include <optional>
#include <string_view>

namespace wingabout::x11 {

// --- scale ----------------------------------------------------------------------

// The DPI that the X resources (the text of the root's RESOURCE_MANAGER
// property) set as "Xft.dpi", which GNOME, KDE and Xfce all write. The last
// such line counts, as in the resource database; nullopt when there is none
// or its value is not a number from 1 to 10000.
std::optional<double> XftDpiOf(std::string_view resources);

// The display scale for an Xft.dpi (or none): dpi / 96, 1.0 without one.
double ScaleOfDpi(std::optional<double> dpi);

}  // namespace wingabout::x11
