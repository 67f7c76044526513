/*
 * Opens shared libraries with all symbols resolved up front, so a missing one fails here and not
 * mid-drawing.
 */
#include "platform/draw/font_libraries.h"

#include <dlfcn.h>

namespace wingabout::draw {

void* OpenLibrary(const char* name, std::string& failure) {
  void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    failure = why ? why : std::string(name) + " could not be loaded";
  }
  return library;
}

}  // namespace wingabout::draw
