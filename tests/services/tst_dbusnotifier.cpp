/*
 * Checks what DBusNotifier sends and what becomes of each notice, using a mock notification server
 * on a private bus. Most tests start the bus and the mock, hand the connection to a notifier and
 * call notify(). The calls recorded by the server show what went over the wire, while NoticeLog
 * shows the outcome: shown with a server id, or dropped. With a bus, delivery is asynchronous, so
 * the tests poll before they read either record; without one, the drop is already logged when
 * notify() returns.
 */
#include "DBusNotifier.h"
#include "DbusMockCalls.h"
#include "NoticeLog.h"
#include "PrivateBus.h"

#include <QTest>

namespace {
// The standard name of the desktop notification service; the mock takes it on the private bus, so
// the desktop's own server is not involved.
const QString kName = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// The Notify calls the server has taken, as it recorded them.
QList<QVariantList> notifyCalls(PrivateBus &bus)
{
    return dbusMockCalls(bus.connection(), kName, kPath, QStringLiteral("Notify"));
}
} // namespace

class TestDBusNotifier : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void deliversSummaryBodyAndSound();
    void sameIdentifierReplaces();
    void bodyEscapedOnlyForMarkupServers_data();
    void bodyEscapedOnlyForMarkupServers();
    void missingServerDropsSilently();
    void noBusDropsSilently();
};

// Reads the arguments by their position in Notify: application name, id to replace, icon, summary,
// body, actions, hints, timeout.
void TestDBusNotifier::deliversSummaryBodyAndSound()
{
    PrivateBus bus;
    QVERIFY(bus.isRunning());
    QVERIFY(bus.startDbusMock(QStringLiteral("notification_daemon"), kName, false));
    DBusNotifier notifier(bus.connection());
    notifier.notify(QStringLiteral("id-1"), QStringLiteral("Pomodoro complete!"),
                    QStringLiteral("Take a 5-minute break."));
    QTRY_COMPARE_WITH_TIMEOUT(notifyCalls(bus).size(), 1, 5000);

    const QList<QVariantList> calls = notifyCalls(bus);
    QCOMPARE(calls.size(), 1);
    const QVariantList &args = calls.constFirst();
    QCOMPARE(args.size(), 8);
    QCOMPARE(args.at(0).toString(), QStringLiteral("Brimlet"));
    // Zero asks for a new notice; another value would replace the one with that id.
    QCOMPARE(args.at(1).toUInt(), 0u);
    QCOMPARE(args.at(3).toString(), QStringLiteral("Pomodoro complete!"));
    QCOMPARE(args.at(4).toString(), QStringLiteral("Take a 5-minute break."));
    // The sound is passed as a name in the hints, for the server to look up and play.
    QCOMPARE(args.at(6).toMap().value(QStringLiteral("sound-name")).toString(), QStringLiteral("message-new-instant"));
    // -1 leaves the time on screen to the server.
    QCOMPARE(args.at(7).toInt(), -1);
}

// A second notice under the same identifier must replace the first one on screen, which means
// sending back the id the server gave to it.
void TestDBusNotifier::sameIdentifierReplaces()
{
    PrivateBus bus;
    QVERIFY(bus.startDbusMock(QStringLiteral("notification_daemon"), kName, false));
    DBusNotifier notifier(bus.connection());
    // Each step waits for the server's answer to reach the notifier, so
    // the next notice knows the id it was given.
    NoticeLog log;
    notifier.notify(QStringLiteral("bt_low_Mouse"), QStringLiteral("a"), QStringLiteral("1"));
    QTRY_COMPARE_WITH_TIMEOUT(log.shown().size(), 1, 5000);
    const uint first = log.shown().at(0).serverId;
    // A different identifier in between shows that ids are remembered per identifier; a notifier
    // that kept just the latest id would replace "b" with the third notice.
    notifier.notify(QStringLiteral("other"), QStringLiteral("b"), QStringLiteral("2"));
    QTRY_COMPARE_WITH_TIMEOUT(log.shown().size(), 2, 5000);
    notifier.notify(QStringLiteral("bt_low_Mouse"), QStringLiteral("c"), QStringLiteral("3"));
    QTRY_COMPARE_WITH_TIMEOUT(log.shown().size(), 3, 5000);

    const QList<QVariantList> calls = notifyCalls(bus);
    QCOMPARE(calls.size(), 3);
    // "other" is new, so it carries no id even though one is already known for the mouse.
    QCOMPARE(calls.at(1).at(1).toUInt(), 0u);
    QCOMPARE(calls.at(2).at(1).toUInt(), first);
    // The server keeps the id when it replaces a notice, so a later one could replace it again.
    QCOMPARE(log.shown().at(2).serverId, first);
}

// The same body goes to both servers. One that announces body-markup would read "<b>" as a tag, so
// the characters are escaped for it; a plain server would display the escapes literally, so it
// gets the text untouched.
void TestDBusNotifier::bodyEscapedOnlyForMarkupServers_data()
{
    QTest::addColumn<QString>("capabilities");
    QTest::addColumn<QString>("expectedBody");
    QTest::newRow("markup") << QStringLiteral("body body-markup") << QStringLiteral("Tom &amp; Jerry &lt;b&gt;");
    QTest::newRow("plain") << QStringLiteral("body") << QStringLiteral("Tom & Jerry <b>");
}

void TestDBusNotifier::bodyEscapedOnlyForMarkupServers()
{
    QFETCH(QString, capabilities);
    QFETCH(QString, expectedBody);
    PrivateBus bus;
    // The mock takes its template parameters as JSON, with the capabilities in one space-separated
    // string.
    const QString parameters = QStringLiteral("{\"capabilities\": \"%1\"}").arg(capabilities);
    QVERIFY(bus.startDbusMock(QStringLiteral("notification_daemon"), kName, false,
                              {QStringLiteral("--parameters"), parameters}));
    DBusNotifier notifier(bus.connection());
    // Two notices before the capabilities answer: both wait for it.
    notifier.notify(QStringLiteral("a"), QStringLiteral("<i>title</i>"), QStringLiteral("Tom & Jerry <b>"));
    notifier.notify(QStringLiteral("b"), QStringLiteral("t"), QStringLiteral("Tom & Jerry <b>"));
    QTRY_COMPARE_WITH_TIMEOUT(notifyCalls(bus).size(), 2, 5000);
    const QList<QVariantList> calls = notifyCalls(bus);
    QCOMPARE(calls.size(), 2);
    // The summary is sent as given in both rows, tags included; only the body depends on the
    // capabilities. It also shows that the waiting notices go out in the order they were made.
    QCOMPARE(calls.at(0).at(3).toString(), QStringLiteral("<i>title</i>"));
    QCOMPARE(calls.at(0).at(4).toString(), expectedBody);
    QCOMPARE(calls.at(1).at(4).toString(), expectedBody);
}

// The bus works but nobody owns the notification name, so both notices must end as dropped and not
// stay waiting.
void TestDBusNotifier::missingServerDropsSilently()
{
    PrivateBus bus;
    QVERIFY(bus.isRunning());
    DBusNotifier notifier(bus.connection());
    NoticeLog log;
    notifier.notify(QStringLiteral("x"), QStringLiteral("t"), QStringLiteral("b"));
    notifier.notify(QStringLiteral("y"), QStringLiteral("t"), QStringLiteral("b"));
    QTRY_COMPARE_WITH_TIMEOUT(log.dropped().size(), 2, 5000);
    QCOMPARE(log.shown().size(), 0);

    // A server that appears later gets the next notice.
    QVERIFY(bus.startDbusMock(QStringLiteral("notification_daemon"), kName, false));
    // Same notifier as before: an earlier failure must not stop it from trying again.
    notifier.notify(QStringLiteral("z"), QStringLiteral("t"), QStringLiteral("b"));
    QTRY_COMPARE_WITH_TIMEOUT(log.shown().size(), 1, 5000);
}

// No connection was opened under this name, so the notifier gets a disconnected one.
void TestDBusNotifier::noBusDropsSilently()
{
    DBusNotifier notifier(QDBusConnection(QStringLiteral("brimlet-no-such-connection")));
    NoticeLog log;
    notifier.notify(QStringLiteral("x"), QStringLiteral("t"), QStringLiteral("b"));
    // Compared at once, without polling: the drop has to be logged inside notify().
    QCOMPARE(log.dropped().size(), 1);
}

QTEST_GUILESS_MAIN(TestDBusNotifier)
#include "tst_dbusnotifier.moc"
