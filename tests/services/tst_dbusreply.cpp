/*
 * Checks how D-Bus replies are sorted into outcomes and how they reach a callback. outcomeOf() is
 * first fed messages built by hand, with no bus at all. The other tests send calls through
 * whenDone() on a connection that does not exist, to a name nobody owns and to a peer that stays
 * silent. Callbacks run from the event loop, so each test stores its result in a local variable
 * and lets the loop turn before it judges.
 */
#include "DBusReply.h"
#include "PrivateBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTest>

#include <memory>
#include <optional>

using DBusReply::Outcome;

// Lets Outcome travel in a QVariant, which the test table's column and QFETCH need.
Q_DECLARE_METATYPE(Outcome)

namespace {
// Takes every call and never answers it.
class SilentPeer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.example.Silent")
public Q_SLOTS:
    // QtDBus answers by itself when a slot returns. Marking the reply as delayed stops that, and
    // since none is sent later, the caller runs into its timeout.
    void Hang(const QDBusMessage &message) { message.setDelayedReply(true); }
};

// The path and interface match those of SilentPeer. "Ping" is not among its slots and serves for
// calls that reach no one.
QDBusMessage call(const QString &service, const QString &method = QStringLiteral("Ping"))
{
    return QDBusMessage::createMethodCall(service, QStringLiteral("/silent"), QStringLiteral("org.example.Silent"),
                                          method);
}
} // namespace

class TestDBusReply : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void outcomeOfErrorNames_data();
    void outcomeOfErrorNames();
    void noBusAnswersUnavailableAfterTheTurn();
    void missingNameAndSilentPeer();
    void goneContextGetsNoReply();
};

// Unavailable means nobody is there to answer, TimedOut that no answer came in time. Other errors,
// such as a refusal or a peer's own error name, are Failed.
void TestDBusReply::outcomeOfErrorNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Outcome>("outcome");
    const auto row = [](const char *tag, const char *name, Outcome outcome) {
        QTest::newRow(tag) << QString::fromLatin1(name) << outcome;
    };
    row("service unknown", "org.freedesktop.DBus.Error.ServiceUnknown", Outcome::Unavailable);
    row("name has no owner", "org.freedesktop.DBus.Error.NameHasNoOwner", Outcome::Unavailable);
    row("disconnected", "org.freedesktop.DBus.Error.Disconnected", Outcome::Unavailable);
    row("no reply", "org.freedesktop.DBus.Error.NoReply", Outcome::TimedOut);
    row("timeout", "org.freedesktop.DBus.Error.Timeout", Outcome::TimedOut);
    row("timed out", "org.freedesktop.DBus.Error.TimedOut", Outcome::TimedOut);
    row("unknown method", "org.freedesktop.DBus.Error.UnknownMethod", Outcome::Failed);
    row("access denied", "org.freedesktop.DBus.Error.AccessDenied", Outcome::Failed);
    row("peer's own error", "org.bluez.Error.NotReady", Outcome::Failed);
}

void TestDBusReply::outcomeOfErrorNames()
{
    QFETCH(QString, name);
    QFETCH(Outcome, outcome);
    QCOMPARE(DBusReply::outcomeOf(QDBusMessage::createError(name, QStringLiteral("text"))), outcome);
    // createReply() builds a reply locally, without sending, so an empty but successful answer can
    // be checked.
    QCOMPARE(DBusReply::outcomeOf(call(QStringLiteral("org.example.Silent")).createReply()), Outcome::Answered);
    // A default message is neither reply nor error, and must not pass for an answer.
    QCOMPARE(DBusReply::outcomeOf(QDBusMessage()), Outcome::Failed);
}

void TestDBusReply::noBusAnswersUnavailableAfterTheTurn()
{
    const QDBusConnection none(QStringLiteral("brimlet-no-bus"));
    QVERIFY(!none.isConnected());
    std::optional<Outcome> got;
    // Declared after the result, so it is destroyed first and no late callback can write to a
    // variable that is gone.
    QObject context;
    DBusReply::whenDone(none.asyncCall(call(QStringLiteral("org.example.Nobody")), 1000), &context,
                        [&](const QDBusMessage &reply) { got = DBusReply::outcomeOf(reply); });
    // Never inside the call: callers may still be setting up.
    QVERIFY(!got);
    QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 1000);
    QCOMPARE(*got, Outcome::Unavailable);
}

void TestDBusReply::missingNameAndSilentPeer()
{
    PrivateBus bus;
    QVERIFY(bus.isRunning());
    QDBusConnection client = bus.connection();
    // A second connection gives the peer its own address on the bus, so the call really travels
    // between two clients.
    QDBusConnection peer = QDBusConnection::connectToBus(bus.address(), QStringLiteral("brimlet-silent-peer"));
    QVERIFY(peer.isConnected());
    SilentPeer silent;
    QVERIFY(peer.registerObject(QStringLiteral("/silent"), &silent, QDBusConnection::ExportAllSlots));

    std::optional<Outcome> missing;
    // The bus itself reports the missing owner. If that report were lost, the call would end after
    // 2000 ms as TimedOut, so the two cases stay apart.
    DBusReply::whenDone(client.asyncCall(call(QStringLiteral("org.example.Missing")), 2000),
                        [&](const QDBusMessage &reply) { missing = DBusReply::outcomeOf(reply); });
    std::optional<Outcome> hung;
    // The peer is reached by its unique name, so it needs no registered one. The 200 ms limit ends
    // the call well within the 3 s poll.
    DBusReply::whenDone(client.asyncCall(call(peer.baseService(), QStringLiteral("Hang")), 200),
                        [&](const QDBusMessage &reply) { hung = DBusReply::outcomeOf(reply); });
    QTRY_VERIFY_WITH_TIMEOUT(missing.has_value() && hung.has_value(), 3000);
    QCOMPARE(*missing, Outcome::Unavailable);
    QCOMPARE(*hung, Outcome::TimedOut);
    // Qt keeps a named connection open until it is told to drop it; the local object going away is
    // not enough.
    QDBusConnection::disconnectFromBus(QStringLiteral("brimlet-silent-peer"));
}

// The context is deleted after the call is made but before the event loop has run, so the reply is
// still pending when its receiver disappears.
void TestDBusReply::goneContextGetsNoReply()
{
    const QDBusConnection none(QStringLiteral("brimlet-no-bus"));
    bool called = false;
    auto context = std::make_unique<QObject>();
    DBusReply::whenDone(none.asyncCall(call(QStringLiteral("org.example.Nobody")), 1000), context.get(),
                        [&](const QDBusMessage &) { called = true; });
    context.reset();
    // Turns the event loop for long enough that an undelivered reply would show up.
    QTest::qWait(50);
    QVERIFY(!called);
}

QTEST_GUILESS_MAIN(TestDBusReply)
#include "tst_dbusreply.moc"
