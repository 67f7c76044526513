#include "platform/x11/x11_metrics.h"

#include <charconv>

namespace wingabout::x11 {
namespace {

// Blanks as the resource syntax knows them.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<double> XftDpiOf(std::string_view resources) {
  std::optional<double> dpi;
  while (!resources.empty()) {
    const std::size_t end = resources.find('\n');
    // On a last line without a newline `end` is npos; substr then takes the rest, and the loop
    // ends after it.
    const std::string_view line = resources.substr(0, end);
    resources = end == std::string_view::npos ? std::string_view() : resources.substr(end + 1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = Trim(line.substr(0, colon));
    if (name != "Xft.dpi" && name != "Xft*dpi") continue;
    const std::string_view value = Trim(line.substr(colon + 1));
    double parsed = 0.0;
    // The whole value must be a number: "144" passes, "96dpi" stops at the d and is refused. The
    // range test below also refuses "nan" and "inf".
    const auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    // A later line of the same name replaces an earlier one, even a bad one.
    if (error == std::errc() && rest == value.data() + value.size() && parsed >= 1.0 && parsed <= 10000.0)
      dpi = parsed;
    else
      dpi.reset();
  }
  return dpi;
}

double ScaleOfDpi(std::optional<double> dpi) { return dpi ? *dpi / 96.0 : 1.0; }

}  // namespace wingabout::x11
