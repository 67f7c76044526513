// The fly's popup menu as it is designed: the items in display order, their
// captions and marks. The form binds each item's handler.
#pragma once

#include "toolkit/menu.h"

namespace wingabout {

// The menu tree in display order, without handlers.
TPopupMenu BuildPopupMenu();

}  // namespace wingabout
