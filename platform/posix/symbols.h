// Libraries a shell opens only when it needs them (the fonts at the first
// menu), and their functions looked up by name.
#pragma once

#include <dlfcn.h>

#include <cstring>
#include <string>

namespace wingabout::posix {

// Points `fn` at the function `name` of an opened library; the first one
// missing is named in `failure`, which stays empty while all are found.
template <typename Fn>
void BindSymbol(void* library, Fn& fn, const char* name, std::string& failure) {
  void* symbol = dlsym(library, name);
  if (!symbol && failure.empty()) failure = std::string("no ") + name + " in its library";
  // NOTE: POSIX lets the pointer dlsym returns stand for a function.
  static_assert(sizeof fn == sizeof symbol);
  std::memcpy(&fn, &symbol, sizeof fn);
}

}  // namespace wingabout::posix
