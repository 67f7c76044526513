/*
 * Follows screen saver, lock and seat state over D-Bus without waiting for the answers to its
 * questions. Start joins the buses, subscribes and sends its requests, keeping each request's
 * serial; Dispatch later reads the sockets, and libdbus hands each message through Filter and
 * Receive to Handle. Handle matches signals by name and replies by serial, changes a copy of the
 * last known state and gives it to Update, which calls the sink only for differences. The logind
 * part is a chain: the reply with the session's path sets off the request for its properties.
 */
#include "platform/posix/session_bus.h"

#include <dbus/dbus.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace wingabout::posix {
namespace {

constexpr const char* kLogin1 = "org.freedesktop.login1";
constexpr const char* kSessionInterface = "org.freedesktop.login1.Session";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

// A call that starts no service: a desktop without one simply answers with
// an error, which we take as "nothing holds".
DBusMessage* Call(const char* service, const char* path, const char* interface, const char* method) {
  DBusMessage* message = dbus_message_new_method_call(service, path, interface, method);
  if (message) dbus_message_set_auto_start(message, FALSE);
  return message;
}

// Gives up the caller's reference to the message, whether or not it was sent. Returns 0 for a null
// message or a failed send; no real message has that serial, so such a request never matches a
// reply.
std::uint32_t Send(DBusConnection* connection, DBusMessage* message) {
  if (!message) return 0;
  dbus_uint32_t serial = 0;
  if (!dbus_connection_send(connection, message, &serial)) serial = 0;
  dbus_message_unref(message);
  return serial;
}

// The first argument as a boolean, if it is one.
bool FirstBool(DBusMessage* message, bool& value) {
  DBusMessageIter it;
  if (!dbus_message_iter_init(message, &it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_BOOLEAN) return false;
  // libdbus writes a dbus_bool_t, which is wider than bool, so the value must not be read straight
  // into the caller's variable.
  dbus_bool_t b = FALSE;
  dbus_message_iter_get_basic(&it, &b);
  value = b;
  return true;
}

// LockedHint and Active out of an a{sv} of a session's properties.
void ReadSessionProperties(DBusMessageIter* dict, BusNews& news) {
  // Entries of an unexpected type are skipped, and a property that is not in the dict leaves its
  // flag in news alone, so a change that names only LockedHint keeps the known Active.
  if (dbus_message_iter_get_arg_type(dict) != DBUS_TYPE_ARRAY) return;
  DBusMessageIter entries;
  dbus_message_iter_recurse(dict, &entries);
  for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&entries)) {
    DBusMessageIter entry, variant;
    dbus_message_iter_recurse(&entries, &entry);
    if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
    const char* name = nullptr;
    dbus_message_iter_get_basic(&entry, &name);
    dbus_message_iter_next(&entry);
    if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT) continue;
    dbus_message_iter_recurse(&entry, &variant);
    if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_BOOLEAN) continue;
    dbus_bool_t b = FALSE;
    dbus_message_iter_get_basic(&variant, &b);
    if (std::strcmp(name, "LockedHint") == 0) news.LockedHint = b;
    if (std::strcmp(name, "Active") == 0) news.Active = b;
  }
}

DBusHandlerResult Filter(DBusConnection* connection, DBusMessage* message, void* self) {
  return static_cast<SessionBus*>(self)->Receive(connection, message) ? DBUS_HANDLER_RESULT_HANDLED
                                                                       : DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

}  // namespace

// The connections go first, because Close still needs epoll_ to take their descriptors out of the
// set.
SessionBus::~SessionBus() {
  Close(session_);
  Close(system_);
  if (epoll_ >= 0) ::close(epoll_);
}

void SessionBus::Start(Sink sink) {
  sink_ = std::move(sink);
  const char* sessionAddress = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (sessionAddress && *sessionAddress && Join(session_, sessionAddress)) {
    DBusConnection* c = session_.connection;
    // With a null error argument libdbus only queues the match and does not wait for the bus. The
    // matches go out before the GetActive calls, so a change that falls between the two is not
    // missed.
    dbus_bus_add_match(c, "type='signal',interface='org.freedesktop.ScreenSaver',member='ActiveChanged'", nullptr);
    dbus_bus_add_match(c, "type='signal',interface='org.gnome.ScreenSaver',member='ActiveChanged'", nullptr);
    session_.saverSerial =
        Send(c, Call("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
                     "GetActive"));
    session_.gnomeSerial =
        Send(c, Call("org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "GetActive"));
    dbus_connection_flush(c);
  }
  const char* systemAddress = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
  // Declared out here because systemAddress may point into it until Join has run.
  const std::string fallback = "unix:path=/run/dbus/system_bus_socket";
  if (!systemAddress || !*systemAddress) {
    // NOTE: libdbus connects to a missing socket with an error at once, but
    // only after a stat is the absence cheap to tell.
    if (access("/run/dbus/system_bus_socket", F_OK) == 0) systemAddress = fallback.c_str();
  }
  if (systemAddress && Join(system_, systemAddress)) {
    DBusMessage* byPid = Call(kLogin1, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "GetSessionByPID");
    if (byPid) {
      const dbus_uint32_t pid = static_cast<dbus_uint32_t>(getpid());
      dbus_message_append_args(byPid, DBUS_TYPE_UINT32, &pid, DBUS_TYPE_INVALID);
    }
    // The reply brings the session's object path, which Handle passes on to FollowSession.
    system_.sessionSerial = Send(system_.connection, byPid);
    dbus_connection_flush(system_.connection);
  }
}

// A private connection of our own, so that nothing else in the process
// (there is nothing else) shares or closes it; a bus that drops us later
// is let go, never the end of the program.
bool SessionBus::Join(Bus& bus, const char* address) {
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* c = dbus_connection_open_private(address, &error);
  if (!c) {
    dbus_error_free(&error);
    return false;
  }
  dbus_connection_set_exit_on_disconnect(c, FALSE);
  int fd = -1;
  // A connection opened by address is not yet known to the bus; registering must come before other
  // messages are sent.
  if (!dbus_bus_register(c, &error) || !dbus_connection_get_unix_fd(c, &fd) ||
      !dbus_connection_add_filter(c, &Filter, this, nullptr)) {
    dbus_error_free(&error);
    // A private connection has to be closed before its last reference is dropped.
    dbus_connection_close(c);
    dbus_connection_unref(c);
    return false;
  }
  // Made by the first bus that gets this far and shared with the second, so fd() stays -1 when
  // neither does.
  if (epoll_ < 0) epoll_ = epoll_create1(EPOLL_CLOEXEC);
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.ptr = &bus;
  if (epoll_ < 0 || epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) {
    dbus_connection_close(c);
    dbus_connection_unref(c);
    return false;
  }
  // Set only once every step has worked, so Dispatch and Close, which test this pointer, never
  // meet a half-joined bus.
  bus.connection = c;
  return true;
}

void SessionBus::Close(Bus& bus) {
  if (!bus.connection) return;
  int fd = -1;
  // Taken out of the set before the close, since afterwards the descriptor's number may belong to
  // something else.
  if (epoll_ >= 0 && dbus_connection_get_unix_fd(bus.connection, &fd)) epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
  dbus_connection_close(bus.connection);
  dbus_connection_unref(bus.connection);
  bus.connection = nullptr;
}

void SessionBus::Dispatch() {
  for (Bus* bus : {&session_, &system_}) {
    if (!bus->connection) continue;
    // A timeout of 0 moves what is there without blocking the loop.
    dbus_connection_read_write(bus->connection, 0);
    // Each call handles at most one message. The queue has to be emptied here, since epoll watches
    // the socket and would not wake the loop for messages libdbus has already read.
    while (dbus_connection_dispatch(bus->connection) == DBUS_DISPATCH_DATA_REMAINS) {
    }
    // Looked at after the queue is drained, so what arrived before the bus dropped us is still
    // handled.
    if (!dbus_connection_get_is_connected(bus->connection)) {
      Close(*bus);
      continue;
    }
    // Handling a message may have queued requests of its own, as FollowSession does; this sends
    // them now rather than at the next wake-up.
    dbus_connection_flush(bus->connection);
  }
}

// Returns false for a message that is not ours, before any state changes. A reply we asked for
// counts as ours even when it is an error or unreadable; it then leaves the flags as they were.
bool SessionBus::Handle(Bus& bus, DBusMessage* message) {
  BusNews news = news_;
  const int type = dbus_message_get_type(message);
  if (type == DBUS_MESSAGE_TYPE_SIGNAL) {
    bool active = false;
    if (dbus_message_is_signal(message, "org.freedesktop.ScreenSaver", "ActiveChanged") &&
        FirstBool(message, active))
      news.FreedesktopSaver = active;
    else if (dbus_message_is_signal(message, "org.gnome.ScreenSaver", "ActiveChanged") && FirstBool(message, active))
      news.GnomeSaver = active;
    else if (&bus == &system_ && dbus_message_is_signal(message, kProperties, "PropertiesChanged")) {
      // The first argument names the interface whose properties changed and the second is the
      // dict, so the iterator must step on once before the dict is read.
      DBusMessageIter it;
      const char* interface = nullptr;
      if (dbus_message_iter_init(message, &it) && dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_STRING) {
        dbus_message_iter_get_basic(&it, &interface);
        if (std::strcmp(interface, kSessionInterface) == 0 && dbus_message_iter_next(&it))
          ReadSessionProperties(&it, news);
      }
    } else {
      return false;
    }
  } else if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR) {
    const std::uint32_t serial = dbus_message_get_reply_serial(message);
    const bool ok = type == DBUS_MESSAGE_TYPE_METHOD_RETURN;
    bool active = false;
    // 0 is also what Send stores for a request that never went out, so it must not reach the
    // comparisons below.
    if (serial == 0) return false;
    // Serials count per connection, so the reply is compared only with those of the bus it came in
    // on.
    if (serial == bus.saverSerial) {
      if (ok && FirstBool(message, active)) news.FreedesktopSaver = active;
    } else if (serial == bus.gnomeSerial) {
      if (ok && FirstBool(message, active)) news.GnomeSaver = active;
    } else if (serial == bus.sessionSerial) {
      const char* path = nullptr;
      if (ok && dbus_message_get_args(message, nullptr, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID))
        FollowSession(bus, path);
    } else if (serial == bus.propsSerial) {
      DBusMessageIter it;
      if (ok && dbus_message_iter_init(message, &it)) ReadSessionProperties(&it, news);
    } else {
      return false;
    }
  } else {
    return false;
  }
  Update(news);
  return true;
}

// Our session's changes from logind, and what holds now.
void SessionBus::FollowSession(Bus& bus, const char* path) {
  const std::string rule = std::string("type='signal',sender='") + kLogin1 + "',path='" + path + "',interface='" +
                           kProperties + "',member='PropertiesChanged'";
  // Subscribes before asking for the present values, so no change is lost in between. This runs
  // inside dispatch, where the null error also keeps it from blocking.
  dbus_bus_add_match(bus.connection, rule.c_str(), nullptr);
  DBusMessage* all = Call(kLogin1, path, kProperties, "GetAll");
  // For a string libdbus wants the address of the char pointer, not the pointer itself.
  if (all) dbus_message_append_args(all, DBUS_TYPE_STRING, &kSessionInterface, DBUS_TYPE_INVALID);
  bus.propsSerial = Send(bus.connection, all);
}

// Each cause to the sink as it changes.
void SessionBus::Update(const BusNews& news) {
  news_ = news;
  // The two savers are one cause to the sink: if both are on and one goes off, nothing is told
  // until the other goes off too.
  const bool saver = news.FreedesktopSaver || news.GnomeSaver, wasSaver = told_.FreedesktopSaver || told_.GnomeSaver;
  const BusNews before = told_;
  // Stored before the sink runs, and also when there is no sink, so a change is told at most once.
  told_ = news;
  if (!sink_) return;
  if (saver != wasSaver) sink_(Unseen::ScreenSaver, saver);
  if (news.LockedHint != before.LockedHint) sink_(Unseen::Locked, news.LockedHint);
  // Turned round, since the cause is the lack of the seat: Active going from true to false tells
  // SessionInactive with true. Active starts as true, so a first answer of true tells nothing.
  if (news.Active != before.Active) sink_(Unseen::SessionInactive, !news.Active);
}

}  // namespace wingabout::posix
