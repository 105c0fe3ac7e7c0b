#!/usr/bin/python3
"""A stand-in for the KDE Connect daemon on the session bus.

Usage: fake_kdeconnect.py CONFIG.json LOG
CONFIG: {"devices": {"id": "name", ...}, "shareError": "optional message"}
Each call is appended to LOG as one line.
"""
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

config = json.load(open(sys.argv[1]))
log_path = sys.argv[2]


def log(line):
    with open(log_path, "a") as f:
        f.write(line + "\n")


class Daemon(dbus.service.Object):
    @dbus.service.method("org.kde.kdeconnect.daemon", in_signature="bb", out_signature="a{ss}")
    def deviceNames(self, only_reachable, only_paired):
        log("deviceNames %s %s" % (bool(only_reachable), bool(only_paired)))
        return dbus.Dictionary(config.get("devices", {}), signature="ss")


class Share(dbus.service.Object):
    def __init__(self, bus, path, device):
        super().__init__(bus, path)
        self.device = device

    @dbus.service.method("org.kde.kdeconnect.device.share", in_signature="as", out_signature="")
    def shareUrls(self, urls):
        log("shareUrls %s %s" % (self.device, "\t".join(urls)))
        if config.get("shareError"):
            raise dbus.exceptions.DBusException(config["shareError"], name="org.kde.kdeconnect.Error")


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
daemon = Daemon(bus, "/modules/kdeconnect")
shares = [Share(bus, "/modules/kdeconnect/devices/%s/share" % d, d) for d in config.get("devices", {})]
name = dbus.service.BusName("org.kde.kdeconnect", bus)
GLib.MainLoop().run()
