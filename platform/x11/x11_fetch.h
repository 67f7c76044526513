// Asks the server for a property and holds the reply for the checked readers
// of x11_props.h. Use: FetchedProperty p(d, root, atom, XA_CARDINAL);
// ReadCardinal(p.Reply(), XA_CARDINAL).
#pragma once

#include <X11/Xlib.h>

#include "platform/x11/x11_props.h"

namespace wingabout::x11 {

class FetchedProperty {
 public:
  // Reads up to `maxItems` 32-bit units of `property` on `window`, asking for
  // `type` (AnyPropertyType for any). A failed request (a window that is
  // gone) gives an empty reply, as an absent property does.
  FetchedProperty(Display* d, Window window, Atom property, Atom type, long maxItems = 1024) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, window, property, 0, maxItems, False, type, &actualType, &format, &count, &after,
                           &data) != Success) {
      if (data) XFree(data);
      return;
    }
    data_ = data;
    reply_ = {actualType, format, data ? count : 0, data};
  }
  ~FetchedProperty() {
    if (data_) XFree(data_);
  }
  FetchedProperty(const FetchedProperty&) = delete;
  FetchedProperty& operator=(const FetchedProperty&) = delete;

  const PropertyReply& Reply() const { return reply_; }

 private:
  unsigned char* data_ = nullptr;
  PropertyReply reply_;
};

}  // namespace wingabout::x11
