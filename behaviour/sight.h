// When the fly sleeps: one rule for every cause that keeps it from being
// seen, and for every shell.
#pragma once

#include "base/sight.h"

namespace wingabout {

// The causes that hold now, each as a shell last told of it.
class UnseenCauses {
 public:
  void Set(Unseen cause, bool holds) {
    const unsigned bit = 1u << static_cast<unsigned>(cause);
    bits_ = holds ? bits_ | bit : bits_ & ~bit;
  }
  bool Holds(Unseen cause) const { return (bits_ >> static_cast<unsigned>(cause)) & 1u; }
  bool Any() const { return bits_ != 0; }

 private:
  unsigned bits_ = 0;
};

// Whether the fly sleeps (hidden where it stands, its clock stopped, nothing
// drawn): while anything keeps everybody from seeing the screen, whatever the
// settings say, and while a full-screen window covers it where the user wants
// it hidden then. It wakes, walking on from where it was, once none holds.
inline bool FlySleeps(const UnseenCauses& unseen, bool fullScreenCovers, bool hideInFullScreen) {
  return unseen.Any() || (fullScreenCovers && hideInFullScreen);
}

}  // namespace wingabout
