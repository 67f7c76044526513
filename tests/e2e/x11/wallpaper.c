/* Sets a wallpaper as feh, nitrogen and hsetroot do: a pixmap of one colour
 * as the root's background, named in _XROOTPMAP_ID and ESETROOT_PMAP_ID,
 * kept on the server after this program leaves.
 *
 *   wallpaper RRGGBB
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: wallpaper RRGGBB\n");
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  const int screen = DefaultScreen(d);
  const Window root = RootWindow(d, screen);
  const unsigned w = (unsigned)DisplayWidth(d, screen), h = (unsigned)DisplayHeight(d, screen);
  const Pixmap p = XCreatePixmap(d, root, w, h, (unsigned)DefaultDepth(d, screen));
  XColor colour;
  char spec[16];
  snprintf(spec, sizeof spec, "#%s", argv[1]);
  if (!XParseColor(d, DefaultColormap(d, screen), spec, &colour) || !XAllocColor(d, DefaultColormap(d, screen), &colour))
    return 1;
  GC gc = XCreateGC(d, p, 0, NULL);
  XSetForeground(d, gc, colour.pixel);
  XFillRectangle(d, p, gc, 0, 0, w, h);
  XSetWindowBackgroundPixmap(d, root, p);
  XClearWindow(d, root);
  const Atom names[2] = {XInternAtom(d, "_XROOTPMAP_ID", False), XInternAtom(d, "ESETROOT_PMAP_ID", False)};
  for (int i = 0; i < 2; ++i)
    XChangeProperty(d, root, names[i], XA_PIXMAP, 32, PropModeReplace, (const unsigned char*)&p, 1);
  XSetCloseDownMode(d, RetainPermanent);
  XCloseDisplay(d);
  return 0;
}
