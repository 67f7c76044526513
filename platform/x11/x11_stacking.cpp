#include "platform/x11/x11_stacking.h"
#include "platform/posix/process.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_fetch.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstring>
#include <vector>

namespace wingabout::x11 {
namespace {

// How often OnTop looks for a window above the fly where no VisibilityNotify comes.
constexpr std::int64_t kStackCheckNs = 500'000'000;

}  // namespace

// Whether a top-level window above the fly hides it from the user: a viewable,
// ordinary window. Popups (override-redirect: menus, tooltips) stay above it,
// and so does every window of ours, a fly's menu and message boxes
// included, of this process or another: two flies that overlap would
// otherwise raise themselves over each other for ever, and a fly would climb
// over its own menu. Those two never cover, whatever they do later; a window
// not on the screen may cover once it is.
Stacking::Cover Stacking::Covers(Window w) {
  XWindowAttributes attrs{};
  if (!XGetWindowAttributes(connection_.display(), w, &attrs)) return Cover::NotNow;
  if (attrs.override_redirect) return Cover::Never;
  // A frame that does not hold its client yet may hold one of ours later.
  if (attrs.map_state != IsViewable) return Cover::NotNow;
  return IsOurs(w, 1) ? Cover::Never : Cover::Yes;
}

// Whether a window is one of ours, by its class; under a reparenting WM the
// root's child is the frame, and ours is the client inside it.
bool Stacking::IsOurs(Window w, int depth) {
  Display* d = connection_.display();
  XClassHint cls{};
  if (XGetClassHint(d, w, &cls)) {
    const bool ours = cls.res_class && std::strcmp(cls.res_class, "Wingabout") == 0;
    if (cls.res_name) XFree(cls.res_name);
    if (cls.res_class) XFree(cls.res_class);
    return ours;
  }
  if (depth <= 0) return false;
  Window rootReturn = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, w, &rootReturn, &parent, &children, &count)) return false;
  bool ours = false;
  for (unsigned i = 0; i < count && !ours; ++i) ours = IsOurs(children[i], depth - 1);
  if (children) XFree(children);
  return ours;
}

// Raises the fly when an ordinary window lies above it. One round trip for
// the stack, and one or two for each window above the fly not seen before:
// the other flies, all popups, are remembered, so a look costs the same with
// sixty flies as with one.
void Stacking::RaiseIfCovered(Window fly) {
  Display* d = connection_.display();
  Window rootReturn = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, connection_.root(), &rootReturn, &parent, &children, &count)) return;
  std::vector<unsigned long> stack(children, children + count);
  if (children) XFree(children);
  bool covered = false;
  WireStats& stats = connection_.Stats();
  ++stats.Looks;
  for (unsigned long w : memory_.ToAsk(stack, fly)) {
    ++stats.Asked;
    const Cover cover = Covers(w);
    if (cover == Cover::Never) memory_.NeverCovers(w);
    if (cover == Cover::Yes) {
      covered = true;
      break;
    }
  }
  if (covered) XRaiseWindow(d, fly);
}

// With OnTop off the fly walks beneath every ordinary window: at the bottom
// of the stack, or just above the desktop window of a desktop that has one
// (Xfce, KDE, a file manager's desktop), which would otherwise hide it.
void Stacking::LowerBeneathWindows(Window fly) {
  Display* d = connection_.display();
  const Window root = connection_.root();
  const Atoms& atoms = connection_.atoms();
  Window desktop = None;
  const FetchedProperty stacking(d, root, atoms.NetClientListStacking, XA_WINDOW);
  for (std::uint32_t client : ReadItems32(stacking.Reply(), XA_WINDOW).value_or(std::vector<std::uint32_t>{})) {
    const FetchedProperty type(d, client, atoms.NetWmWindowType, XA_ATOM, 1);
    if (ReadCardinal(type.Reply(), XA_ATOM) != atoms.NetWmWindowTypeDesktop) break;
    desktop = client;
  }
  // A reparenting WM stacks the desktop's frame, the root's child above it.
  while (desktop != None) {
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, desktop, &rootReturn, &parent, &children, &count)) desktop = None;
    if (children) XFree(children);
    if (desktop == None || parent == root) break;
    desktop = parent;
  }
  if (desktop == None) {
    XLowerWindow(d, fly);
    return;
  }
  XWindowChanges changes{};
  changes.sibling = desktop;
  changes.stack_mode = Above;
  XConfigureWindow(d, fly, CWSibling | CWStackMode, &changes);
}

// EWMH's _NET_WM_STATE client message to the root, twice: the layer left
// is removed first, so the WM never holds both.
void Stacking::AskForLayer(Window fly, bool topmost) {
  Display* d = connection_.display();
  const Atoms& atoms = connection_.atoms();
  constexpr long kRemove = 0, kAdd = 1, kFromApplication = 1;
  const Atom layers[2] = {topmost ? atoms.NetWmStateBelow : atoms.NetWmStateAbove,
                          topmost ? atoms.NetWmStateAbove : atoms.NetWmStateBelow};
  for (int i = 0; i < 2; ++i) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = fly;
    event.xclient.message_type = atoms.NetWmState;
    event.xclient.format = 32;
    event.xclient.data.l[0] = i == 0 ? kRemove : kAdd;
    event.xclient.data.l[1] = static_cast<long>(layers[i]);
    event.xclient.data.l[3] = kFromApplication;
    XSendEvent(d, connection_.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  }
  XFlush(d);
}

// Every kStackCheckNs at the most, counted from the last look.
void Stacking::LookIfDue(Window fly) {
  const std::int64_t now = posix::MonotonicNs();
  if (now < nextLook_) return;
  nextLook_ = now + kStackCheckNs;
  RaiseIfCovered(fly);
}

}  // namespace wingabout::x11
