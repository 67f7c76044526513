// The desktop's word on whether anybody can see the screen, from the
// session bus (org.freedesktop.ScreenSaver and org.gnome.ScreenSaver
// ActiveChanged) and, where a system bus answers, logind's session
// (LockedHint, Active). Optional: without a bus nothing is joined, nothing
// is reported, nothing waits. Both Linux loops poll its one descriptor.
#pragma once

#include <cstdint>
#include <functional>

#include "base/sight.h"

struct DBusConnection;
struct DBusMessage;

namespace wingabout::posix {

// What the bus tells of each cause, in the order that it comes.
struct BusNews {
  // ActiveChanged from either screen saver service, or its GetActive's
  // answer; the saver is on while either says so.
  bool FreedesktopSaver = false, GnomeSaver = false;
  bool LockedHint = false;
  bool Active = true;  // the session has the seat
};

class SessionBus {
 public:
  using Sink = std::function<void(Unseen cause, bool holds)>;

  SessionBus() = default;
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  // Joins the session bus that DBUS_SESSION_BUS_ADDRESS names and the system
  // bus (DBUS_SYSTEM_BUS_ADDRESS, or its usual socket) where they answer,
  // asks what holds now and follows the signals; `sink` hears each cause as
  // it changes. Never starts a bus or a service.
  void Start(Sink sink);
  // One descriptor for both buses (-1 with neither): readable when either has
  // something for us.
  int fd() const { return epoll_; }
  // Reads and handles what came.
  void Dispatch();
  // The connections' filter: true when the message was one of ours.
  bool Receive(DBusConnection* connection, DBusMessage* message) {
    return Handle(connection == session_.connection ? session_ : system_, message);
  }

 private:
  struct Bus {
    DBusConnection* connection = nullptr;
    std::uint32_t saverSerial = 0, gnomeSerial = 0, sessionSerial = 0, propsSerial = 0;
  };
  bool Handle(Bus& bus, DBusMessage* message);
  bool Join(Bus& bus, const char* address);
  void Close(Bus& bus);
  void FollowSession(Bus& bus, const char* path);
  void Update(const BusNews& news);

  Bus session_, system_;
  int epoll_ = -1;
  Sink sink_;
  BusNews news_, told_;
};

}  // namespace wingabout::posix
