/* first_map: starts a program and prints the milliseconds from its start to
 * the first map of a top-level window that carries its _NET_WM_PID. For the
 * start-up bench; no window manager needed.
 *
 *   first_map PROGRAM [ARG...]      (DISPLAY as usual)
 *
 * The program is ended with SIGTERM once its window is up. Exits 1 when no
 * window came within 10 s. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

/* The window's _NET_WM_PID, or -1. */
static long pid_of(Display* d, Window w, Atom net_wm_pid) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = NULL;
  long pid = -1;
  if (XGetWindowProperty(d, w, net_wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data && format == 32 && count == 1)
    pid = *(long*)data;
  if (data) XFree(data);
  return pid;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fputs("usage: first_map PROGRAM [ARG...]\n", stderr);
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (!d) return 2;
  const Atom net_wm_pid = XInternAtom(d, "_NET_WM_PID", False);
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
  const double start = now_ms();
  const pid_t child = fork();
  if (child == 0) {
    execv(argv[1], argv + 1);
    _exit(127);
  }
  int status = 1;
  while (now_ms() - start < 10000) {
    if (XPending(d) == 0) {
      struct pollfd fd = {ConnectionNumber(d), POLLIN, 0};
      poll(&fd, 1, 100);
      continue;
    }
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == MapNotify && pid_of(d, e.xmap.window, net_wm_pid) == child) {
      printf("%.1f\n", now_ms() - start);
      status = 0;
      break;
    }
  }
  kill(child, SIGTERM);
  waitpid(child, NULL, 0);
  XCloseDisplay(d);
  return status;
}
