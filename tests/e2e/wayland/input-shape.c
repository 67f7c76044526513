/* Says whether a pixel of an X window lies inside its input shape: prints
 * "in" or "clear" for the window-relative point, and exits 0; 1 when the
 * window or the display is not there. For the suites that click on what
 * they take for a clear pixel of the fly, to know it was one.
 *
 *   input-shape WINDOW X Y
 *
 * Built by the suite that uses it: cc -o input-shape input-shape.c -lX11 -lXext
 */
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <stdio.h>
#include <stdlib.h>

static int failed = 0;
static int on_error(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  failed = 1;
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s WINDOW X Y\n", argv[0]);
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  XSetErrorHandler(on_error);
  const Window w = (Window)strtoul(argv[1], NULL, 0);
  const int x = atoi(argv[2]), y = atoi(argv[3]);
  int count = 0, ordering = 0;
  XRectangle* r = XShapeGetRectangles(d, w, ShapeInput, &count, &ordering);
  XSync(d, False);
  if (failed) return 1;
  int in = 0;
  for (int i = 0; i < count; ++i)
    if (x >= r[i].x && y >= r[i].y && x < r[i].x + r[i].width && y < r[i].y + r[i].height) in = 1;
  if (r) XFree(r);
  puts(in ? "in" : "clear");
  return 0;
}
