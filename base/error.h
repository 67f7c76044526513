// The one error the program raises.
#pragma once

#include <stdexcept>

namespace wingabout {

// An error raised by the platform inside a handler: a frame that cannot be
// loaded, a stored setting that cannot be read or written. The form's
// dispatch shows its message in the application's error report.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace wingabout
