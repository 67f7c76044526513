#!/usr/bin/env python3
"""A stand-in org.freedesktop.ScreenSaver on the session bus, as a desktop
runs one: GetActive answers the state, ActiveChanged is sent when it changes.
The state starts as argv[1] ("on" or "off"); the test changes it with the
service's own SetActive (which a real desktop does not have)."""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

IFACE = "org.freedesktop.ScreenSaver"


class ScreenSaver(dbus.service.Object):
    def __init__(self, bus, active):
        super().__init__(bus, "/org/freedesktop/ScreenSaver")
        self.active = active

    @dbus.service.method(IFACE, out_signature="b")
    def GetActive(self):
        return self.active

    @dbus.service.method(IFACE, in_signature="b")
    def SetActive(self, active):
        self.active = bool(active)
        self.ActiveChanged(self.active)

    @dbus.service.signal(IFACE, signature="b")
    def ActiveChanged(self, active):
        pass


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName(IFACE, bus)
service = ScreenSaver(bus, len(sys.argv) > 1 and sys.argv[1] == "on")
print("ready", flush=True)
GLib.MainLoop().run()
