// The font libraries a Linux shell draws its menu and boxes with (libXft;
// fontconfig and FreeType), opened with dlopen at the first menu or box, so
// that a fly nobody right-clicks never maps them.
#pragma once

#include <string>

namespace wingabout::draw {

// Opens a library by its file name; nullptr with the loader's reason in
// `failure` when it cannot be.
void* OpenLibrary(const char* name, std::string& failure);

// Runs `load(api, failure)` the first time and answers `api`, or nullptr
// with the reason in `error` when `load` named a failure; every later call
// answers the same without trying again. What was opened stays for the life
// of the process (fontconfig keeps state that an unload would pull from
// under it).
template <typename Api, typename Load>
const Api* LoadOnce(std::string& error, Load load) {
  static Api api;
  static const std::string failure = [&] {
    std::string why;
    load(api, why);
    return why;
  }();
  error = failure;
  return failure.empty() ? &api : nullptr;
}

}  // namespace wingabout::draw
