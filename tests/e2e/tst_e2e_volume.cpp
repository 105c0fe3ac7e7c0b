/*
 * Runs the app against its own sound server, display and bus, changes the default sink's volume
 * with pactl, and waits for each new reading in the app's log.
 */
#include "BrimletProcess.h"
#include "PrivateBus.h"
#include "PulseServer.h"
#include "VirtualDisplay.h"

#include <QTest>

// The running app's system monitor follows the sound server: it logs each
// new volume reading ("volume → N", category brimlet.Services).
class TestE2eVolume : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void volumeFollowsPactl();
};

void TestE2eVolume::volumeFollowsPactl()
{
    PulseServer pulse;
    QVERIFY2(pulse.start(), pulse.daemonLog().constData());
    bool ok = false;
    // Set before the app starts, so 64 has to come from its first reading, not from a later
    // change.
    pulse.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("64%")}, &ok);
    QVERIFY(ok);

    VirtualDisplay display;
    QVERIFY(display.isRunning());
    PrivateBus bus;
    QVERIFY(bus.isRunning());
    // Each call builds on the environment passed in, so the app gets the bus, display and sound
    // server settings together.
    QProcessEnvironment env = pulse.environment(display.environment(bus.environment()));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("brimlet.*.debug=true"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Declared last, so destroyed first, while the servers it uses still exist.
    BrimletProcess brimlet(env);
    QVERIFY(brimlet.start());

    QVERIFY2(brimlet.waitForLog("volume → 64", 15000), brimlet.log().constData());
    pulse.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("30%")}, &ok);
    QVERIFY(ok);
    QVERIFY2(brimlet.waitForLog("volume → 30", 10000), brimlet.log().constData());
    // A relative step: 30 + 25 gives the 55 awaited below.
    pulse.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("+25%")}, &ok);
    QVERIFY(ok);
    QVERIFY2(brimlet.waitForLog("volume → 55", 10000), brimlet.log().constData());
    QVERIFY2(brimlet.isRunning(), brimlet.log().constData());
}

QTEST_GUILESS_MAIN(TestE2eVolume)
#include "tst_e2e_volume.moc"
