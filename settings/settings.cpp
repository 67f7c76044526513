/*
 * Small text helpers for messages and titles; each returns a new string and leaves its input
 * alone.
 */
#include "settings/settings.h"

#ifndef WINGABOUT_HOME_PAGE
#define WINGABOUT_HOME_PAGE "https://wingabout.app/"
#endif

namespace wingabout {

const char* const HomePage = WINGABOUT_HOME_PAGE;

std::string FormatMessage(std::string_view pattern, std::string_view name) {
  std::string out(pattern);
  const std::size_t at = out.find("%s");
  // Only the first %s is replaced, and a pattern without one comes back unchanged.
  if (at != std::string::npos) out.replace(at, 2, name);
  return out;
}

std::string ApplicationTitle(std::string_view programPath) {
  const std::size_t slash = programPath.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? programPath : programPath.substr(slash + 1);
  // Without a full stop, find gives npos and the whole name stays.
  name = name.substr(0, name.find('.'));
  std::string title(name);
  // Only ASCII letters change case; other bytes (UTF-8 sequences) stay whole.
  for (std::size_t i = 1; i < title.size(); ++i)
    if (title[i] >= 'A' && title[i] <= 'Z') title[i] = static_cast<char>(title[i] - 'A' + 'a');
  return title;
}

std::string TrimErrorText(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    // Unsigned, because UTF-8 bytes above 127 would be negative in a signed char and be cut as if
    // they were blanks.
    const unsigned char c = static_cast<unsigned char>(text[end - 1]);
    if (c > 32 && c != '.') break;
    --end;
  }
  return std::string(text.substr(0, end));
}

}  // namespace wingabout
