/*
 * Tests PulseVolumeControl against a real sound server that each test starts for itself through
 * PulseServer. Changes are made from outside with pactl or through the control, and the control's
 * readings are polled because they arrive asynchronously through the event loop. Readings are
 * optionals, empty while there is no connection. The later tests start, stop and restart the
 * server, or destroy the control while it is connected.
 */
#include "PulseServer.h"
#include "PulseVolumeControl.h"

#include <QDir>
#include <QHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestPulseVolume : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void percentConversion_data();
    void percentConversion();
    void readsAndFollowsTheDefaultSink();
    void setsVolumeKeepingBalanceAndMute();
    void noServerStaysUnknownThenConnectsWhenItComes();
    void lostServerClearsReadingsAndReconnects();
    void defaultLookupSpawnsNoServer();
    void destroyedWhileConnected();
};

void TestPulseVolume::percentConversion_data()
{
    QTest::addColumn<int>("percent");
    QTest::newRow("0") << 0;
    QTest::newRow("33") << 33;
    // With PA_VOLUME_NORM at 65536, 59% is 38666.24 units. The fraction is lost in the integer
    // volume, so the way back has to round to give 59 again.
    QTest::newRow("59") << 59;
    QTest::newRow("60") << 60;
    QTest::newRow("100") << 100;
    QTest::newRow("130") << 130;
}

void TestPulseVolume::percentConversion()
{
    QFETCH(int, percent);
    QCOMPARE(PulseVolumeControl::percentOf(PulseVolumeControl::volumeOfPercent(percent)), percent);
    // Percentages below zero are clamped; pa_volume_t is unsigned, so -5 would otherwise wrap to a
    // huge volume.
    QCOMPARE(PulseVolumeControl::volumeOfPercent(-5), pa_volume_t(0));
    QCOMPARE(PulseVolumeControl::percentOf(PA_VOLUME_NORM), 100);
}

void TestPulseVolume::readsAndFollowsTheDefaultSink()
{
    PulseServer server;
    QVERIFY2(server.start(), server.daemonLog().constData());
    bool ok = false;
    server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("42%")}, &ok);
    QVERIFY(ok);

    PulseVolumeControl control(server.serverAddress());
    QTRY_COMPARE_WITH_TIMEOUT(control.volumePercent(), std::optional<int>(42), 5000);
    QCOMPARE(control.muted(), std::optional<bool>(false));
    QVERIFY(control.isConnected());

    // Connected only after the first reading has settled, so what it counts belongs to the change
    // below.
    QSignalSpy changed(&control, &VolumeControl::changed);
    server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("30%")}, &ok);
    QVERIFY(ok);
    QTRY_COMPARE_WITH_TIMEOUT(control.volumePercent(), std::optional<int>(30), 5000);
    // One change on the server may announce itself more than once, so only the lower bound is
    // fixed.
    QVERIFY(changed.size() >= 1);

    server.pactl({QStringLiteral("set-sink-mute"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("1")}, &ok);
    QVERIFY(ok);
    QTRY_COMPARE_WITH_TIMEOUT(control.muted(), std::optional<bool>(true), 5000);
    // Muting is separate from the level, which must still read 30.
    QCOMPARE(control.volumePercent(), std::optional<int>(30));
}

void TestPulseVolume::setsVolumeKeepingBalanceAndMute()
{
    PulseServer server;
    QVERIFY2(server.start(), server.daemonLog().constData());
    bool ok = false;
    // Left and right differ here so that the balance can be followed. The control then reports the
    // loudest channel, 40, and not the average of 30.
    server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("40%"),
                  QStringLiteral("20%")},
                 &ok);
    QVERIFY(ok);
    PulseVolumeControl control(server.serverAddress());
    QTRY_COMPARE_WITH_TIMEOUT(control.volumePercent(), std::optional<int>(40), 5000);

    control.setVolumePercent(80);
    QTRY_COMPARE_WITH_TIMEOUT(control.volumePercent(), std::optional<int>(80), 5000);
    QCOMPARE(server.sinkVolumePercent(), 80);
    const QByteArray channels = server.pactl({QStringLiteral("get-sink-volume"), QStringLiteral("@DEFAULT_SINK@")});
    // Going from 40 to 80 doubles both channels, so 20 becomes 40. The two blanks come from pactl
    // padding the number to three places.
    QVERIFY2(channels.contains("/  80%") && channels.contains("/  40%"), channels.constData());

    // At zero the ratio between the channels is gone, which is why the next volume cannot restore
    // the old balance.
    control.setVolumeAndMute(0, true);
    QTRY_COMPARE_WITH_TIMEOUT(control.muted(), std::optional<bool>(true), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(control.volumePercent(), std::optional<int>(0), 5000);
    QCOMPARE(server.sinkMuted(), 1);
    // From silence every channel comes up together.
    control.setVolumePercent(55);
    // Sent straight after the volume without waiting, so neither request may undo the other.
    control.setMuted(false);
    QTRY_COMPARE_WITH_TIMEOUT(control.volumePercent(), std::optional<int>(55), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(control.muted(), std::optional<bool>(false), 5000);
    QCOMPARE(server.sinkVolumePercent(), 55);
}

void TestPulseVolume::noServerStaysUnknownThenConnectsWhenItComes()
{
    PulseServer server; // not started yet: its socket does not exist
    // The last argument shortens the pause between connection attempts, so several of them fail
    // during the 300 ms wait.
    PulseVolumeControl control(server.serverAddress(), nullptr, 50);
    QTest::qWait(300);
    QVERIFY(!control.isConnected());
    QCOMPARE(control.volumePercent(), std::nullopt);
    QCOMPARE(control.muted(), std::nullopt);
    control.setVolumePercent(10); // does nothing, and does not crash
    control.setMuted(true);

    QVERIFY2(server.start(), server.daemonLog().constData());
    QTRY_VERIFY_WITH_TIMEOUT(control.isConnected(), 10000);
    // 100 and unmuted are the new server's own state: the requests made while disconnected were
    // dropped, not kept for later.
    QTRY_COMPARE_WITH_TIMEOUT(control.volumePercent(), std::optional<int>(100), 5000);
    QCOMPARE(server.sinkMuted(), 0);
}

void TestPulseVolume::lostServerClearsReadingsAndReconnects()
{
    PulseServer server;
    QVERIFY2(server.start(), server.daemonLog().constData());
    PulseVolumeControl control(server.serverAddress(), nullptr, 50);
    QTRY_COMPARE_WITH_TIMEOUT(control.volumePercent(), std::optional<int>(100), 5000);

    server.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!control.isConnected(), 5000);
    QCOMPARE(control.volumePercent(), std::nullopt);

    QVERIFY2(server.start(), server.daemonLog().constData());
    bool ok = false;
    // 25 differs from the 100 read earlier, so seeing it proves a fresh reading over the new
    // connection.
    server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("25%")}, &ok);
    QVERIFY(ok);
    QTRY_COMPARE_WITH_TIMEOUT(control.volumePercent(), std::optional<int>(25), 10000);
}

void TestPulseVolume::defaultLookupSpawnsNoServer()
{
    // libpulse's usual lookup in an empty session: with autospawn it would
    // start a daemon whose socket lands in the runtime folder.
    QTemporaryDir home;
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(runtime));
    const QList<QByteArray> names{"PULSE_SERVER", "PULSE_RUNTIME_PATH", "XDG_RUNTIME_DIR", "HOME", "XDG_CONFIG_HOME"};
    // An empty optional marks a variable that was not set, so that it is unset again later and not
    // left as an empty string.
    QHash<QByteArray, std::optional<QByteArray>> saved;
    for (const QByteArray &n : names)
        saved.insert(n,
                     qEnvironmentVariableIsSet(n.constData()) ? std::optional<QByteArray>(qgetenv(n.constData()))
                                                              : std::nullopt);
    qunsetenv("PULSE_SERVER");
    qputenv("PULSE_RUNTIME_PATH", runtime.toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    {
        // The empty address selects libpulse's own lookup, so the variables must be changed before
        // this line. The scope ends the control before they are put back.
        PulseVolumeControl control(QString(), nullptr, 50);
        QTest::qWait(500);
        QVERIFY(!control.isConnected());
        QCOMPARE(control.volumePercent(), std::nullopt);
    }
    // QDir::System is needed because sockets are not listed among ordinary files. The list is
    // taken now but judged after the environment is restored.
    const QStringList left = QDir(runtime).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QByteArray &n : names) {
        if (saved.value(n))
            qputenv(n.constData(), *saved.value(n));
        else
            qunsetenv(n.constData());
    }
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
}

void TestPulseVolume::destroyedWhileConnected()
{
    PulseServer server;
    QVERIFY2(server.start(), server.daemonLog().constData());
    for (int i = 0; i < 3; ++i) {
        // Held by pointer so that reset() can end it at a chosen moment, with the server still
        // running.
        auto control = std::make_unique<PulseVolumeControl>(server.serverAddress());
        QTRY_VERIFY_WITH_TIMEOUT(control->isConnected(), 5000);
        // Events are still arriving while it goes.
        server.pactl(
            {QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("%1%").arg(20 + i)});
        // Leaves a request under way when the control is destroyed on the next line.
        control->setVolumePercent(70);
        control.reset();
    }
    // Gives late events a last turn of the event loop, where a callback into a destroyed control
    // would show up.
    QTest::qWait(50);
}

QTEST_GUILESS_MAIN(TestPulseVolume)
#include "tst_pulsevolume.moc"
