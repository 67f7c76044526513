/*
 * Puts one shared-memory picture on a surface of its own. The constructor creates both and derives
 * the logical size from the outputs' scale, through a viewport if the compositor has one; Present
 * then shows the picture as it stands.
 */
#include "platform/wayland/wl_drawn.h"

#include <cmath>

#include <wayland-client.h>

#include "viewporter-client-protocol.h"

namespace wingabout::wayland {

DrawnSurface::DrawnSurface(ModalParts& parts, int width, int height) : p_(parts), scale_(parts.outputs.Scale()) {
  picture_ = p_.shm.NewPicture(width, height);
  surface_ = wl_compositor_create_surface(p_.connection.compositor());
  logicalW_ = static_cast<int>(std::lround(width / scale_));
  logicalH_ = static_cast<int>(std::lround(height / scale_));
  if (p_.connection.viewporter()) {
    viewport_ = wp_viewporter_get_viewport(p_.connection.viewporter(), surface_);
    wp_viewport_set_destination(viewport_, logicalW_, logicalH_);
  } else {
    // NOTE: without a viewport the picture is shown one pixel per logical
    // pixel at a fractional scale, a little soft.
    const int whole = std::max(1, static_cast<int>(std::lround(scale_)));
    // The buffer scale is a whole number of at least 1: a scale of 1.5 rounds to 2, so a picture
    // 300 wide becomes 150 logical.
    wl_surface_set_buffer_scale(surface_, whole);
    logicalW_ = width / whole;
    logicalH_ = height / whole;
  }
}

DrawnSurface::~DrawnSurface() {
  if (viewport_) wp_viewport_destroy(viewport_);
  if (surface_) wl_surface_destroy(surface_);
  ShmBuffers::FreePicture(picture_);
}

void DrawnSurface::Present() {
  if (!Ok()) return;
  wl_surface_attach(surface_, picture_.Buffer, 0, 0);
  // Damage is given in buffer pixels, so the picture's own size covers it all at any scale.
  wl_surface_damage_buffer(surface_, 0, 0, picture_.Width, picture_.Height);
  wl_surface_commit(surface_);
}

}  // namespace wingabout::wayland
