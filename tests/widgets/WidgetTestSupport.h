/*
 * Builds the services the strip reads on test backends, so that a test sets their state by hand.
 * Services ties them together: one clock drives the calendar and the system monitor, and the
 * helpers change a backend and then refresh the service above it. Polling intervals are an hour
 * (3'600'000 ms), so within a test the state moves when a helper asks for it. Members are built in
 * declaration order and destroyed in reverse, which keeps a backend held by value alive longer
 * than its service.
 */
#pragma once

#include "BluetoothService.h"
#include "BluetoothSource.h"
#include "CalendarService.h"
#include "Clock.h"
#include "DropActionsService.h"
#include "EventStore.h"
#include "FakeBluetoothSource.h"
#include "FakeVolumeControl.h"
#include "NowPlayingService.h"
#include "NowPlayingTestSupport.h"
#include "PomodoroService.h"
#include "SettingsStore.h"
#include "SystemMonitorService.h"
#include "VolumeControl.h"

#include <QDir>
#include <QFile>
#include <QFuture>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <memory>

// A calendar store that holds a list of events in memory.
class MemoryEventStore : public EventStore
{
public:
    // Tests edit this list directly; a service sees the change at its next fetch.
    QList<StoreEvent> events_;

    QFuture<bool> requestAccess() override { return QtFuture::makeReadyFuture(true); }
    QFuture<std::optional<QList<StoreEvent>>> events(const QDateTime &, const QDateTime &) override
    {
        // The requested range is ignored, so events outside it come back too. An empty list is
        // still a present optional, unlike the empty optionals that the create and restore calls
        // return.
        return QtFuture::makeReadyFuture(std::optional<QList<StoreEvent>>(events_));
    }
    QFuture<std::optional<QList<StoreReminder>>> incompleteReminders() override
    {
        return QtFuture::makeReadyFuture(std::optional<QList<StoreReminder>>(QList<StoreReminder>()));
    }
    QFuture<StoreWrite> completeReminder(const QString &) override
    {
        return QtFuture::makeReadyFuture(StoreWrite::Failed);
    }
    QFuture<StoreRemoval> removeReminder(const QString &) override { return QtFuture::makeReadyFuture(StoreRemoval()); }
    QFuture<std::optional<QString>> createReminder(const QString &, const std::optional<QDateTime> &) override
    {
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
    QFuture<std::optional<QString>> restoreReminder(const QString &, const QString &, const std::optional<QDateTime> &,
                                                    const QByteArray &) override
    {
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
};

// The device is always connected; pass std::nullopt for one that reports no battery.
inline BluetoothDeviceState btDevice(const QString &key, const QString &name, std::optional<int> battery,
                                     const QString &icon = QString())
{
    BluetoothDeviceState d;
    d.key = key;
    d.name = name;
    d.connected = true;
    d.battery = battery;
    d.icon = icon;
    return d;
}

// A /proc with fixed readings and a sampling timer that never fires.
struct ProcFixture {
    QTemporaryDir dir;
    // The default readings leave 12 of 16 GiB in use: 16777216 - 4194304 = 12582912 kB, or 75 %.
    explicit ProcFixture(const QByteArray &meminfo = "MemTotal:       16777216 kB\nMemAvailable:    4194304 kB\n")
    {
        // QFile creates no folders, so net must exist before net/dev is written.
        QDir(dir.path()).mkpath(QStringLiteral("net"));
        // 100 user, 100 system and 800 idle ticks: 200 busy out of 1000. The counters stand still
        // until a test writes the file again.
        write("stat", "cpu  100 0 100 800 0 0 0 0 0 0\n");
        write("meminfo", meminfo);
        write("net/dev",
              "Inter-|   Receive |  Transmit\n face |bytes packets|bytes packets\n"
              "    lo: 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
    }
    void write(const char *name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        // On failure QVERIFY records it and returns from this helper only, which is why the helper
        // returns void.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

// Every service the strip reads, on test backends.
struct Services {
    ManualClock clock{QDateTime(QDate(2025, 3, 4), QTime(9, 0), QTimeZone::utc())};
    // The pointer is kept after media receives it, so that play() can still answer its requests.
    FakeNowPlayingProvider *provider = new FakeNowPlayingProvider;
    std::unique_ptr<NowPlayingService> media;
    SettingsStore store;
    PomodoroService pomodoro{store, nullptr, 3'600'000};
    // Declared before calendar, which holds its address.
    MemoryEventStore events;
    CalendarService calendar{&events, clock, nullptr, 3'600'000};
    FakeBluetoothSource *btSource = new FakeBluetoothSource(FakeBluetoothSource::AtOnce);
    BluetoothService bluetooth{btSource, nullptr, nullptr, 3'600'000};
    DropActionsService drop;
    ProcFixture proc;
    FakeVolumeControl volume{30, FakeVolumeControl::Echoes};
    // Declared last and so destroyed first, before the volume, clock and folder it was built from.
    std::unique_ptr<SystemMonitorService> monitor;

    Services()
    {
        NowPlayingService::Options options;
        options.pollIntervalMs = 3'600'000;
        options.startupRetryMs = 3'600'000;
        media = std::make_unique<NowPlayingService>(provider, nullptr, options);
        // Qt's parent ownership: bluetooth deletes the source along with itself, so nothing here
        // may delete it.
        btSource->setParent(&bluetooth);
        monitor = std::make_unique<SystemMonitorService>(&volume, clock, proc.dir.path(), QDir::tempPath(), 3'600'000);
    }
    void play(const QString &title, const QString &artist = QStringLiteral("Band"), bool playing = true)
    {
        // Ask first, then answer: the provider replies to requests already made. A rate of 1.0
        // means playing, 0.0 paused.
        media->refresh();
        provider->answerAll(trackInfo(title, artist, playing ? 1.0 : 0.0));
    }
    // One event `minutesAhead` from the clock's now, 30 minutes long.
    void addEvent(const QString &title, int minutesAhead)
    {
        // The title doubles as the identifier, so give each event its own. With the clock at
        // 09:00, minutesAhead 10 gives 09:10 to 09:40.
        StoreEvent e;
        e.identifier = title;
        e.title = title;
        e.start = clock.now().addSecs(minutesAhead * 60);
        e.end = e.start.addSecs(1800);
        events.events_.append(e);
        QSignalSpy refreshed(&calendar, &CalendarService::todayCountChanged);
        calendar.refresh();
        // wait() counts only signals that arrive after it is called. If refresh() emitted at once,
        // wait() times out and the size check still accepts it.
        QVERIFY(refreshed.wait(2000) || refreshed.size() > 0);
    }
    void setDevices(const QList<BluetoothDeviceState> &devices)
    {
        btSource->setDevices(devices);
        bluetooth.refresh();
    }
};
