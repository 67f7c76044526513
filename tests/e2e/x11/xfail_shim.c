// Test-only, preloaded into the fly: makes the server refuse the fly's
// window or its frames' pixmaps, so the tests can see how such X errors are
// reported. WINGABOUT_FAIL=window: the first window asks for a depth the
// visual does not have (BadMatch). WINGABOUT_FAIL=pixmap: 32-bit pixmaps ask
// for a depth the screen does not have (BadValue). Other windows and
// pixmaps (the message box) are left alone. WINGABOUT_FAIL=pixmap-after-menu:
// as pixmap, but only once the popup menu (the one window asking for a save
// under) has been made, so a frame uploaded while the menu is open fails.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

static int menuMade;

static int failing(const char* what) {
  const char* f = getenv("WINGABOUT_FAIL");
  return f && strcmp(f, what) == 0;
}

Window XCreateWindow(Display* d, Window parent, int x, int y, unsigned w, unsigned h, unsigned border, int depth,
                     unsigned cls, Visual* visual, unsigned long mask, XSetWindowAttributes* attrs) {
  static Window (*real)(Display*, Window, int, int, unsigned, unsigned, unsigned, int, unsigned, Visual*,
                        unsigned long, XSetWindowAttributes*);
  static int calls;
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "XCreateWindow");
  if (failing("window") && calls++ == 0) depth = 7;
  if (mask & CWSaveUnder) menuMade = 1;
  return real(d, parent, x, y, w, h, border, depth, cls, visual, mask, attrs);
}

Pixmap XCreatePixmap(Display* d, Drawable drawable, unsigned w, unsigned h, unsigned depth) {
  static Pixmap (*real)(Display*, Drawable, unsigned, unsigned, unsigned);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "XCreatePixmap");
  if ((failing("pixmap") || (failing("pixmap-after-menu") && menuMade)) && depth == 32) depth = 7;
  return real(d, drawable, w, h, depth);
}
