#!/usr/bin/python3
"""A stand-in for udisks2 on the system bus.

Usage: fake_udisks2.py CONFIG.json LOG
CONFIG: {"objects": {path: {interface: {property: value}}},
         "refuse": {"Method": "message"}}
Object paths in Drive, CryptoBackingDevice and CleartextDevice, and the
mount points (plain strings), are given their D-Bus types here. Each method
call is appended to LOG as "Method path".
"""
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

config = json.load(open(sys.argv[1]))
log_path = sys.argv[2]
PREFIX = "org.freedesktop.UDisks2."


def log(line):
    with open(log_path, "a") as f:
        f.write(line + "\n")


def typed(name, value):
    if name in ("Drive", "CryptoBackingDevice", "CleartextDevice"):
        return dbus.ObjectPath(value)
    if name == "MountPoints":
        return dbus.Array([dbus.ByteArray(p.encode() + b"\0") for p in value], signature="ay")
    if isinstance(value, bool):
        return dbus.Boolean(value)
    return value


def interfaces(props_by_interface):
    return dbus.Dictionary({
        iface: dbus.Dictionary({k: typed(k, v) for k, v in props.items()}, signature="sv")
        for iface, props in props_by_interface.items()
    }, signature="sa{sv}")


def call(method, path):
    log("%s %s" % (method, path))
    refusal = config.get("refuse", {}).get(method)
    if refusal:
        raise dbus.exceptions.DBusException(refusal, name=PREFIX + "Error.NotAuthorized")


class Manager(dbus.service.Object):
    @dbus.service.method("org.freedesktop.DBus.ObjectManager", out_signature="a{oa{sa{sv}}}")
    def GetManagedObjects(self):
        return dbus.Dictionary({dbus.ObjectPath(p): interfaces(i) for p, i in config["objects"].items()},
                               signature="oa{sa{sv}}")


class Device(dbus.service.Object):
    def __init__(self, bus, path):
        super().__init__(bus, path)
        self.path = path

    @dbus.service.method(PREFIX + "Filesystem", in_signature="a{sv}")
    def Unmount(self, options):
        call("Unmount", self.path)

    @dbus.service.method(PREFIX + "Encrypted", in_signature="a{sv}")
    def Lock(self, options):
        call("Lock", self.path)

    @dbus.service.method(PREFIX + "Drive", in_signature="a{sv}")
    def Eject(self, options):
        call("Eject", self.path)

    @dbus.service.method(PREFIX + "Drive", in_signature="a{sv}")
    def PowerOff(self, options):
        call("PowerOff", self.path)


DBusGMainLoop(set_as_default=True)
bus = dbus.SystemBus()
manager = Manager(bus, "/org/freedesktop/UDisks2")
devices = [Device(bus, p) for p in config["objects"]]
name = dbus.service.BusName("org.freedesktop.UDisks2", bus)
GLib.MainLoop().run()
