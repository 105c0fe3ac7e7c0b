// The test fixtures themselves: each one brought up against the real peer.
#include "BrimletProcess.h"
#include "LoopbackHttpServer.h"
#include "PrivateBus.h"
#include "VirtualDisplay.h"

#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

// Brings each fixture up against the real program behind it and checks one round trip, so that a
// broken bus, server or X display shows here first. Each slot builds its fixtures as locals: the
// tests share no state, and a failed QVERIFY, which returns at once, still runs the destructors
// that clean up. The X tests pass the display on to other programs through its run() or
// environment(), and read back what those programs report.
class TestSupport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void privateBusCarriesCalls();
    void dbusMockRunsOnPrivateBus();
    void httpServerAnswersAndCounts();
    void xvfbRunsClients();
    void xorgDummyGivesSeveralMonitors();
    void brimletRunsOnVirtualDisplay();
};

void TestSupport::privateBusCarriesCalls()
{
    PrivateBus bus;
    QVERIFY(bus.isRunning());
    QDBusConnection c = bus.connection();
    QVERIFY(c.isConnected());
    QVERIFY(c.registerService(QStringLiteral("io.brimlet.Test")));
    QVERIFY(c.interface()->isServiceRegistered(QStringLiteral("io.brimlet.Test")));
    // A process started with this environment finds the private bus where it looks for the system
    // bus.
    QVERIFY(bus.environment().value(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS")) == bus.address());
}

void TestSupport::dbusMockRunsOnPrivateBus()
{
    PrivateBus bus;
    QVERIFY(bus.startDbusMock(QStringLiteral("notification_daemon"), QStringLiteral("org.freedesktop.Notifications"),
                              false));
    QDBusInterface n(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
                     QStringLiteral("org.freedesktop.Notifications"), bus.connection());
    // QtDBus derives the signature from the C++ types, so 0u must stay unsigned to match the
    // replaces-id argument. Here 0 replaces nothing and -1 leaves the expiry to the server.
    QDBusReply<uint> id = n.call(QStringLiteral("Notify"), QStringLiteral("t"), 0u, QString(), QStringLiteral("s"),
                                 QStringLiteral("b"), QStringList(), QVariantMap(), -1);
    QVERIFY2(id.isValid(), qPrintable(id.error().message()));
    QVERIFY(id.value() > 0);
}

void TestSupport::httpServerAnswersAndCounts()
{
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    server.setResponse(QStringLiteral("/hello"), "{\"a\":1}");
    QNetworkAccessManager nam;
    for (const char *path : {"/hello?x=1&y=%20", "/missing"}) {
        QNetworkReply *reply = nam.get(QNetworkRequest(server.baseUrl().resolved(QUrl(QString::fromLatin1(path)))));
        // The reply finishes through the event loop, which first runs in wait(), so a spy made
        // after get() misses nothing.
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(5000));
        reply->deleteLater();
        if (QByteArray(path).startsWith("/hello")) {
            QCOMPARE(reply->readAll(), QByteArray("{\"a\":1}"));
        } else {
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
        }
    }
    QCOMPARE(server.requestCount(), 2);
    // Counting by path leaves the query out, while the recorded target below keeps it with its
    // percent-encoding intact.
    QCOMPARE(server.requestCount(QStringLiteral("/hello")), 1);
    QCOMPARE(server.requestTargets().first(), QByteArray("/hello?x=1&y=%20"));
}

void TestSupport::xvfbRunsClients()
{
    VirtualDisplay display;
    QVERIFY(display.isRunning());
    bool ok = false;
    display.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("10"), QStringLiteral("20")},
                &ok);
    QVERIFY(ok);
    const QByteArray where = display.run(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation")}, &ok);
    QVERIFY(ok);
    // Only the start is compared, because xdotool goes on with the screen and window.
    QVERIFY2(where.startsWith("x:10 y:20"), where.constData());
}

void TestSupport::xorgDummyGivesSeveralMonitors()
{
    VirtualDisplay display(VirtualDisplay::Kind::XorgDummy);
    QVERIFY(display.isRunning());
    QVERIFY(display.setMonitor(0, 1512, 982, 0, 0));
    // The x offset is the first monitor's width, so the two stand side by side across 1512 + 1920
    // = 3432 pixels.
    QVERIFY(display.setMonitor(1, 1920, 1080, 1512, 0));
    bool ok = false;
    const QByteArray monitors = display.run(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")}, &ok);
    QVERIFY(ok);
    QVERIFY2(monitors.startsWith("Monitors: 2"), monitors.constData());
    QVERIFY(display.unplugMonitor(1));
    QVERIFY(display.run(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")}).startsWith("Monitors: 1"));
}

void TestSupport::brimletRunsOnVirtualDisplay()
{
    VirtualDisplay display;
    QVERIFY(display.isRunning());
    BrimletProcess brimlet(display.environment());
    QVERIFY(brimlet.start());
    // A process that starts and dies within the second is caught by the next check, with its log
    // as the message.
    QTest::qWait(1000);
    QVERIFY2(brimlet.isRunning(), brimlet.log().constData());
    brimlet.stop();
    QVERIFY(!brimlet.isRunning());
}

// The test process opens no window, so it needs no display of its own.
QTEST_GUILESS_MAIN(TestSupport)
#include "tst_support.moc"
