/* A stand-in for the fly's window under an X compositing WM (mutter through
 * Xwayland): a 60x60 ARGB dock, managed, whose picture and input shape are a
 * small square in the middle, so its corners are clear. At each step it does
 * what the fly does (a move, the window's background pointed at the frame's
 * pixmap, the input shape set from the frame's region, a copy into the
 * window) in the order it is told, every 10 ms, two frames of different
 * outlines in turn. Then it holds still and writes where it stands; SIGUSR1
 * walks it again.
 *
 *   shape-stand-in ORDER STEPS STATEFILE
 *
 * ORDER:
 *   fly        move, background, input shape, copy (the fly's order)
 *   shape      input shape, move, background, copy
 *   settle     move, and the rest only once the window stands there
 *              (its ConfigureNotify from the WM)
 *   before     background, input shape, move, copy
 *   wholeshape move, background, input shape, copy; the shape is set once,
 *              never changed (one outline for every frame)
 *
 * With STAND_IN_RESHAPE_MS=N in the environment, a walk that has ended sets
 * the input shape it already has once more, N ms after its last step (by
 * way of an empty one: the shape changes twice); with STAND_IN_RESHAPE_COPY
 * set as well, it then copies its picture into itself again (new content
 * for the compositor); with STAND_IN_RESHAPE_MOVE, it then moves a pixel
 * right (a move alone); with STAND_IN_RESHAPE_REPAINT=M, it copies its
 * picture into itself again M ms after the reshape has reached the server
 * (new content once the compositor has heard of the new shape). With
 * STAND_IN_RESHAPE_FLIP=M as well, the renewal is the fly's own under
 * Xwayland: N ms after the walk one pixel of the outline goes out, and M ms
 * later it comes back (two shapes that differ, each on its own).
 * STAND_IN_RESHAPE_NUDGE as well: each renewal also moves the window a
 * pixel right and back (the compositor looks again at what is under the
 * pointer after a move).
 * STAND_IN_STILL=1: the steps stay in place (new pictures and outlines, no
 * moves), so a pointer can rest on the window all through a walk; =sway,
 * they go a pixel right and back in turn (a move at every step).
 * STAND_IN_FIRST_WAIT=MS: the window stands that long, mapped, before its
 * first walk.
 *
 * STATEFILE gets "held N X Y" (N: how many walks so far; X Y the window's
 * corner on the screen) once a walk has ended, and each press the window
 * gets is printed on stdout as "press X Y" (a press X gave it, so one on a
 * pixel it calls clear would be a fault of X, not of the compositor).
 * Built by the suite that uses it: cc -o shape-stand-in shape-stand-in.c
 * -lX11 -lXext -lXfixes.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kSize = 60 };

static volatile sig_atomic_t walk_again = 0;
static void on_usr1(int sig) {
  (void)sig;
  walk_again = 1;
}

static void sleep_ms(int ms) {
  struct timespec t = {ms / 1000, (long)(ms % 1000) * 1000000L};
  nanosleep(&t, NULL);
}

/* A frame: a square of side `side` in the middle, opaque, the rest clear. */
typedef struct {
  Pixmap picture;
  XserverRegion shape;
} Frame;

static Frame make_frame(Display* d, Window w, GC gc, int side, unsigned long argb) {
  Frame f;
  const int at = (kSize - side) / 2;
  f.picture = XCreatePixmap(d, w, kSize, kSize, 32);
  XSetForeground(d, gc, 0);
  XFillRectangle(d, f.picture, gc, 0, 0, kSize, kSize);
  XSetForeground(d, gc, argb);
  XFillRectangle(d, f.picture, gc, at, at, (unsigned)side, (unsigned)side);
  XRectangle r = {(short)at, (short)at, (unsigned short)side, (unsigned short)side};
  f.shape = XFixesCreateRegion(d, &r, 1);
  return f;
}

/* The fly's renewal under mutter: the pixel `px` out of the input shape or
 * back in (op), and with `nudge` a move a pixel right and back. */
static void renew(Display* d, Window w, int x, int y, XRectangle px, int op, int nudge) {
  XShapeCombineRectangles(d, w, ShapeInput, 0, 0, &px, 1, op, Unsorted);
  if (nudge) {
    XMoveWindow(d, w, x + 1, y);
    XMoveWindow(d, w, x, y);
  }
  XSync(d, False);
}

static Atom atom(Display* d, const char* name) { return XInternAtom(d, name, False); }

/* Waits for the WM to place the window at x y (a ConfigureNotify saying so),
 * at most a second. Other events are looked at on the way. */
static void wait_placed(Display* d, Window w, int x, int y) {
  for (int i = 0; i < 100; ++i) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == ButtonPress) printf("press %d %d\n", e.xbutton.x_root, e.xbutton.y_root);
      if (e.type == ConfigureNotify && e.xconfigure.window == w) {
        int rx = 0, ry = 0;
        Window child;
        XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &rx, &ry, &child);
        if (rx == x && ry == y) return;
      }
    }
    struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, 10);
  }
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s fly|shape|settle|before|wholeshape STEPS STATEFILE\n", argv[0]);
    return 2;
  }
  const char* order = argv[1];
  const int steps = atoi(argv[2]);
  const char* state = argv[3];
  if (strcmp(order, "fly") && strcmp(order, "shape") && strcmp(order, "settle") && strcmp(order, "wholeshape") &&
      strcmp(order, "before")) {
    fprintf(stderr, "unknown order %s\n", order);
    return 2;
  }
  setvbuf(stdout, NULL, _IOLBF, 0);
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "no display\n");
    return 1;
  }
  XVisualInfo want = {0}, *vi;
  int n = 0;
  want.screen = DefaultScreen(d);
  want.depth = 32;
  want.class = TrueColor;
  vi = XGetVisualInfo(d, VisualScreenMask | VisualDepthMask | VisualClassMask, &want, &n);
  if (!vi || n == 0) {
    fprintf(stderr, "no 32-bit visual\n");
    return 1;
  }
  const Window root = DefaultRootWindow(d);
  XSetWindowAttributes a = {0};
  a.colormap = XCreateColormap(d, root, vi->visual, AllocNone);
  a.border_pixel = 0;
  a.background_pixel = 0;
  a.event_mask = ButtonPressMask | StructureNotifyMask;
  int x = 100, y = 100;
  const Window w = XCreateWindow(d, root, x, y, kSize, kSize, 0, 32, InputOutput, vi->visual,
                                 CWColormap | CWBorderPixel | CWBackPixel | CWEventMask, &a);
  /* What the fly's managed window carries: a dock, on every desktop, above. */
  XClassHint cls = {"stand-in", "Wingabout"};
  XSetClassHint(d, w, &cls);
  Atom dock = atom(d, "_NET_WM_WINDOW_TYPE_DOCK");
  XChangeProperty(d, w, atom(d, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace, (unsigned char*)&dock, 1);
  Atom states[4] = {atom(d, "_NET_WM_STATE_SKIP_TASKBAR"), atom(d, "_NET_WM_STATE_SKIP_PAGER"),
                    atom(d, "_NET_WM_STATE_STICKY"), atom(d, "_NET_WM_STATE_ABOVE")};
  XChangeProperty(d, w, atom(d, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace, (unsigned char*)states, 4);
  XSizeHints size = {0};
  size.flags = USPosition | PPosition | USSize | PSize | PMinSize | PMaxSize;
  size.x = x;
  size.y = y;
  size.width = size.min_width = size.max_width = kSize;
  size.height = size.min_height = size.max_height = kSize;
  XSetWMNormalHints(d, w, &size);
  GC gc = XCreateGC(d, w, 0, NULL);
  Frame frames[2] = {make_frame(d, w, gc, 20, 0xff2060d0), make_frame(d, w, gc, 26, 0xffd04020)};
  XFixesSetWindowShapeRegion(d, w, ShapeInput, 0, 0, frames[0].shape);
  XSetWindowBackgroundPixmap(d, w, frames[0].picture);
  XMapRaised(d, w);
  XSync(d, False);
  signal(SIGUSR1, on_usr1);
  /* STAND_IN_FIRST_WAIT=MS: it stands that long, mapped, before it walks. */
  if (getenv("STAND_IN_FIRST_WAIT")) sleep_ms(atoi(getenv("STAND_IN_FIRST_WAIT")));

  const int whole = !strcmp(order, "wholeshape");
  /* STAND_IN_STILL: its steps change the picture and the outline in place. */
  const int still = getenv("STAND_IN_STILL") ? (strcmp(getenv("STAND_IN_STILL"), "sway") ? 1 : 2) : 0;
  /* The walk: 2 px right and 1 down a step, back at the screen's middle
   * when it nears an edge. */
  const int sw = DisplayWidth(d, DefaultScreen(d)), sh = DisplayHeight(d, DefaultScreen(d));
  for (int walk = 1;; ++walk) {
    for (int i = 0; i < steps; ++i) {
      if (still == 2) {
        x += i % 2 ? -1 : 1;
      } else if (!still) {
        x += 2;
        y += 1;
      }
      if (x > sw - 2 * kSize || y > sh - 2 * kSize) {
        x = sw / 4;
        y = sh / 4;
      }
      const Frame* f = &frames[i % 2];
      if (!strcmp(order, "shape")) {
        XFixesSetWindowShapeRegion(d, w, ShapeInput, 0, 0, f->shape);
        XMoveWindow(d, w, x, y);
        XSetWindowBackgroundPixmap(d, w, f->picture);
      } else if (!strcmp(order, "before")) {
        XSetWindowBackgroundPixmap(d, w, f->picture);
        XFixesSetWindowShapeRegion(d, w, ShapeInput, 0, 0, f->shape);
        XMoveWindow(d, w, x, y);
      } else {
        XMoveWindow(d, w, x, y);
        if (!strcmp(order, "settle")) {
          XFlush(d);
          wait_placed(d, w, x, y);
        }
        XSetWindowBackgroundPixmap(d, w, f->picture);
        if (!whole) XFixesSetWindowShapeRegion(d, w, ShapeInput, 0, 0, f->shape);
      }
      XCopyArea(d, f->picture, w, gc, 0, 0, kSize, kSize, 0, 0);
      XFlush(d);
      sleep_ms(10);
      while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == ButtonPress) printf("press %d %d\n", e.xbutton.x_root, e.xbutton.y_root);
      }
    }
    XSync(d, False);
    const char* again = getenv("STAND_IN_RESHAPE_MS");
    if (again && *again) {
      sleep_ms(atoi(again));
      const Frame* last = &frames[whole ? 0 : (steps - 1) % 2];
      if (getenv("STAND_IN_RESHAPE_FLIP")) {
        /* One pixel of the outline out, then back in: two shapes that
         * differ, each asked for once the one before has had time to
         * reach the compositor. */
        const int side = (whole || (steps - 1) % 2 == 0) ? 20 : 26;
        const XRectangle px = {(short)((kSize - side) / 2), (short)((kSize - side) / 2), 1, 1};
        const int nudge = getenv("STAND_IN_RESHAPE_NUDGE") != NULL;
        renew(d, w, x, y, px, ShapeSubtract, nudge);
        sleep_ms(atoi(getenv("STAND_IN_RESHAPE_FLIP")));
        renew(d, w, x, y, px, ShapeUnion, nudge);
      } else {
        XserverRegion empty = XFixesCreateRegion(d, NULL, 0);
        XFixesSetWindowShapeRegion(d, w, ShapeInput, 0, 0, empty);
        XFixesDestroyRegion(d, empty);
        XFixesSetWindowShapeRegion(d, w, ShapeInput, 0, 0, last->shape);
        if (getenv("STAND_IN_RESHAPE_COPY")) XCopyArea(d, last->picture, w, gc, 0, 0, kSize, kSize, 0, 0);
        if (getenv("STAND_IN_RESHAPE_REPAINT")) {
          XSync(d, False);
          sleep_ms(atoi(getenv("STAND_IN_RESHAPE_REPAINT")));
          XCopyArea(d, last->picture, w, gc, 0, 0, kSize, kSize, 0, 0);
        }
        if (getenv("STAND_IN_RESHAPE_MOVE")) {
          XSync(d, False);
          sleep_ms(atoi(again));
          XMoveWindow(d, w, ++x, y);
        }
        XSync(d, False);
      }
    }
    int rx = 0, ry = 0;
    Window child;
    /* Where it stands once the WM has carried out the last move. */
    for (int t = 0; t < 100; ++t) {
      XTranslateCoordinates(d, w, root, 0, 0, &rx, &ry, &child);
      if (rx == x && ry == y) break;
      sleep_ms(10);
    }
    FILE* out = fopen(state, "w");
    if (out) {
      fprintf(out, "held %d %d %d\n", walk, rx, ry);
      fclose(out);
    }
    while (!walk_again) {
      struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
      poll(&p, 1, 50);
      while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == ButtonPress) printf("press %d %d\n", e.xbutton.x_root, e.xbutton.y_root);
      }
    }
    walk_again = 0;
  }
}
