/* first_map: starts a program and prints the milliseconds from its start to
 * the first map of a top-level window that carries its _NET_WM_PID. For the
 * start-up benches; no window manager needed.
 *
 *   first_map [-n NAME] [-l] PROGRAM [ARG...]      (DISPLAY as usual)
 *
 * With -n only a window titled NAME counts: under Wine the program's process
 * may map other windows of its own before the one that matters. The program
 * must keep its process id across exec (a shell's exec, Wine's loader do).
 *
 * The program is ended with SIGTERM once its window is up; with -l it is
 * left running and its process id follows the time on the same line, for a
 * caller that closes it another way (a Windows program under Wine dies at
 * SIGTERM without its close). Exits 1 when no window came within 10 s. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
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

/* Whether the window's title (WM_NAME) is name. */
static int titled(Display* d, Window w, const char* name) {
  char* title = NULL;
  int same = XFetchName(d, w, &title) && title && strcmp(title, name) == 0;
  if (title) XFree(title);
  return same;
}

int main(int argc, char** argv) {
  const char* name = NULL;
  int leave = 0;
  for (;;) {
    if (argc > 2 && strcmp(argv[1], "-n") == 0) {
      name = argv[2];
      argv += 2;
      argc -= 2;
    } else if (argc > 1 && strcmp(argv[1], "-l") == 0) {
      leave = 1;
      argv += 1;
      argc -= 1;
    } else {
      break;
    }
  }
  if (argc < 2) {
    fputs("usage: first_map [-n NAME] [-l] PROGRAM [ARG...]\n", stderr);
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
    /* Our stdout carries only the time: a left program must not hold it
     * open, nor add to it. */
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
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
    if (e.type == MapNotify && pid_of(d, e.xmap.window, net_wm_pid) == child &&
        (!name || titled(d, e.xmap.window, name))) {
      const double ms = now_ms() - start;
      if (leave)
        printf("%.1f %ld\n", ms, (long)child);
      else
        printf("%.1f\n", ms);
      status = 0;
      break;
    }
  }
  if (!leave || status != 0) {
    kill(child, SIGTERM);
    waitpid(child, NULL, 0);
  }
  XCloseDisplay(d);
  return status;
}
