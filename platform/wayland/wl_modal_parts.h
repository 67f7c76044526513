// What a menu or a message box of ours needs of the Wayland shell, and no
// more: the connection for its surfaces, shared memory for its picture, the
// outputs to hang from and scale by, the seat's last press for a grab, the
// loop to wait in, and the fly's surfaces to settle before it goes.
#pragma once

#include "platform/wayland/wl_connection.h"
#include "platform/wayland/wl_fly.h"
#include "platform/wayland/wl_loop.h"
#include "platform/wayland/wl_outputs.h"
#include "platform/wayland/wl_seat.h"
#include "platform/wayland/wl_shm.h"

namespace wingabout::wayland {

struct ModalParts {
  WaylandConnection& connection;
  ShmBuffers& shm;
  Outputs& outputs;
  Seat& seat;
  EventLoop& loop;
  FlySurfaces& fly;
};

}  // namespace wingabout::wayland
