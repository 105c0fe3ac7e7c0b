#!/usr/bin/python3
"""A minimal MPRIS 2 player for benchmarks: plays one track, or changes
track N times as fast as the bus allows (--changes N --interval-ms M)."""
import argparse
import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

ROOT = "org.mpris.MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"
PROPS = "org.freedesktop.DBus.Properties"


class Player(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/mpris/MediaPlayer2")
        self.track = 0
        self.status = "Playing"

    def metadata(self):
        return dbus.Dictionary({
            "mpris:trackid": dbus.ObjectPath("/bench/track/%d" % self.track),
            "xesam:title": "Song %d" % self.track,
            "xesam:artist": dbus.Array(["Band"], signature="s"),
            "xesam:album": "Album",
            "mpris:length": dbus.Int64(180_000_000),
        }, signature="sv")

    def props(self, iface):
        if iface == ROOT:
            return {"Identity": "Bench Player", "CanQuit": False, "CanRaise": False,
                    "HasTrackList": False, "SupportedUriSchemes": dbus.Array([], signature="s"),
                    "SupportedMimeTypes": dbus.Array([], signature="s")}
        return {"PlaybackStatus": self.status, "Metadata": self.metadata(),
                "Position": dbus.Int64(1_000_000), "Rate": 1.0, "Volume": 1.0,
                "CanPlay": True, "CanPause": True, "CanGoNext": True, "CanGoPrevious": True,
                "CanSeek": False, "CanControl": True, "MinimumRate": 1.0, "MaximumRate": 1.0}

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, iface, name):
        return self.props(iface)[name]

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, iface):
        return self.props(iface)

    @dbus.service.method(PROPS, in_signature="ssv")
    def Set(self, iface, name, value):
        pass

    @dbus.service.signal(PROPS, signature="sa{sv}as")
    def PropertiesChanged(self, iface, changed, invalidated):
        pass

    @dbus.service.method(PLAYER)
    def PlayPause(self):
        self.status = "Paused" if self.status == "Playing" else "Playing"
        self.PropertiesChanged(PLAYER, {"PlaybackStatus": self.status}, [])

    @dbus.service.method(PLAYER)
    def Play(self):
        self.status = "Playing"

    @dbus.service.method(PLAYER)
    def Pause(self):
        self.status = "Paused"

    @dbus.service.method(PLAYER)
    def Next(self):
        self.next_track()

    @dbus.service.method(PLAYER)
    def Previous(self):
        pass

    def next_track(self):
        self.track += 1
        self.PropertiesChanged(PLAYER, {"Metadata": self.metadata()}, [])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--changes", type=int, default=0)
    ap.add_argument("--interval-ms", type=int, default=1)
    args = ap.parse_args()
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    player = Player(bus)
    name = dbus.service.BusName("org.mpris.MediaPlayer2.benchplayer", bus)
    loop = GLib.MainLoop()
    if args.changes:
        left = [args.changes]

        def tick():
            player.next_track()
            left[0] -= 1
            if left[0] == 0:
                print("changes done", flush=True)
                return False
            return True
        GLib.timeout_add(args.interval_ms, tick)
    loop.run()
    del name


if __name__ == "__main__":
    main()
