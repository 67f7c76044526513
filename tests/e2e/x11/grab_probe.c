// Test-only: tells whether another client holds the pointer or the keyboard,
// by trying to grab them (and letting go at once). Prints
// "pointer=free|grabbed keyboard=free|grabbed"; exits 0 when both are free.
#include <X11/Xlib.h>
#include <stdio.h>

int main(void) {
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "grab_probe: no display\n");
    return 2;
  }
  Window root = DefaultRootWindow(d);
  const int pointer = XGrabPointer(d, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                                   CurrentTime) == GrabSuccess;
  if (pointer) XUngrabPointer(d, CurrentTime);
  const int keyboard = XGrabKeyboard(d, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
  if (keyboard) XUngrabKeyboard(d, CurrentTime);
  XCloseDisplay(d);
  printf("pointer=%s keyboard=%s\n", pointer ? "free" : "grabbed", keyboard ? "free" : "grabbed");
  return pointer && keyboard ? 0 : 1;
}
