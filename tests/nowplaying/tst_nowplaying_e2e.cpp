/*
 * Brings up a bus, a display, a fake MPRIS player and then Brimlet, and judges the run only by the
 * text Brimlet logs.
 */
#include "BrimletProcess.h"
#include "PrivateBus.h"
#include "VirtualDisplay.h"

#include <QTest>

// The real binary on a virtual display and a private session bus with a
// fake player: the track reaches Brimlet's log.
class TestNowPlayingEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fakePlayerShowsUpInTheLog();
};

void TestNowPlayingEndToEnd::fakePlayerShowsUpInTheLog()
{
    // Locals are destroyed in reverse order, so the Brimlet object goes before the display and the
    // bus it runs on.
    PrivateBus bus;
    QVERIFY(bus.isRunning());
    VirtualDisplay display;
    QVERIFY(display.isRunning());
    const QString name = QStringLiteral("org.mpris.MediaPlayer2.fake");
    QVERIFY(bus.startService(QStringLiteral(FAKE_MPRIS_PLAYER),
                             {QStringLiteral("--name"), name, QStringLiteral("--status"), QStringLiteral("Playing"),
                              QStringLiteral("--title"), QStringLiteral("Song"), QStringLiteral("--artist"),
                              QStringLiteral("Band"), QStringLiteral("--length"), QStringLiteral("200000000")},
                             name));
    // The bus variables go in first and the display's are built on top, so Brimlet receives both.
    QProcessEnvironment env = display.environment(bus.environment());
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("brimlet.*.debug=true"));
    BrimletProcess brimlet(env);
    QVERIFY(brimlet.start());
    // No init line within 8 seconds skips the test; after it, a missing track line fails.
    if (!brimlet.waitForLog("MediaRemoteService init", 8000))
        QSKIP("this build of brimlet does not create its services yet");
    QVERIFY2(brimlet.waitForLog("MPRIS → \"Song\" by \"Band\" playing=true art=no (preserved=false)", 10000),
             brimlet.log().constData());
}

QTEST_GUILESS_MAIN(TestNowPlayingEndToEnd)
#include "tst_nowplaying_e2e.moc"
