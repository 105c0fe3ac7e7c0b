#!/usr/bin/python3
"""A minimal MPRIS 2 player for benchmarks: plays one track, or changes
track N times as fast as the bus allows (--changes N --interval-ms M,
after --start-ms). --art-dir DIR --art-count K --art-side S gives the
tracks K covers in turn, flat S x S PNG files written there."""
import argparse
import os
import struct
import zlib
import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

ROOT = "org.mpris.MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"
PROPS = "org.freedesktop.DBus.Properties"


def write_png(path, side, rgb):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    row = b"\x00" + bytes(rgb) * side
    raw = zlib.compress(row * side, 9)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", raw) + chunk(b"IEND", b""))


class Player(dbus.service.Object):
    def __init__(self, bus, covers=()):
        super().__init__(bus, "/org/mpris/MediaPlayer2")
        self.track = 0
        self.status = "Playing"
        self.covers = list(covers)

    def metadata(self):
        extra = {}
        if self.covers:
            extra["mpris:artUrl"] = "file://" + self.covers[self.track % len(self.covers)]
        return dbus.Dictionary({**extra,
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
    ap.add_argument("--start-ms", type=int, default=0)
    ap.add_argument("--art-dir")
    ap.add_argument("--art-count", type=int, default=0)
    ap.add_argument("--art-side", type=int, default=600)
    args = ap.parse_args()
    covers = []
    for i in range(args.art_count):
        path = os.path.join(args.art_dir, "cover%d.png" % i)
        write_png(path, args.art_side, (40 + 20 * i % 200, 90, 200 - 15 * i % 180))
        covers.append(path)
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    player = Player(bus, covers)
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
        GLib.timeout_add(args.start_ms or args.interval_ms,
                         lambda: GLib.timeout_add(args.interval_ms, tick) and False)
    loop.run()
    del name


if __name__ == "__main__":
    main()
