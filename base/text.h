// Small text rules every layer may need.
#pragma once

#include <string>
#include <string_view>

namespace wingabout {

// The program's path as a command line: the whole path in double quotation
// marks, so that blanks in it do not split it.
inline std::string QuotedPath(std::string_view path) {
  std::string out;
  out.reserve(path.size() + 2);
  out += '"';
  out += path;
  out += '"';
  return out;
}

}  // namespace wingabout
