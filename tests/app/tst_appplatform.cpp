/*
 * Tests how the application ties into a Linux desktop: its autostart entry, the one-instance check
 * over D-Bus and the probe for a notification server. The autostart tests write into temporary
 * directories and decode the Exec value with a small reader of their own, so quoting is checked by
 * round trip as well as by literal text. The bus tests run against a private bus, which has to be
 * up before connections are made. One test instead needs a session without any bus, so the
 * environment running the program matters.
 */
#include "NotificationServerCheck.h"
#include "PrivateBus.h"
#include "SingleInstance.h"
#include "XdgAutostart.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// How a desktop-entry reader gets the program back from an Exec value:
// string escapes first, then the quoting rule, then the %% field code.
QString readExec(const QString &value)
{
    // First pass: string escapes alone, since the value is escaped in two layers. The characters
    // \\" become \" here, and a bare quote only in the second pass. A backslash at the very end
    // has no partner and is kept.
    QString unescaped;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar n = value.at(++i);
            if (n == QLatin1Char('n'))
                unescaped += QLatin1Char('\n');
            else if (n == QLatin1Char('t'))
                unescaped += QLatin1Char('\t');
            else if (n == QLatin1Char('r'))
                unescaped += QLatin1Char('\r');
            else if (n == QLatin1Char('s'))
                unescaped += QLatin1Char(' ');
            else
                unescaped += n;
        } else {
            unescaped += c;
        }
    }
    // The size test matters because a lone quote both starts and ends with one. The bracketed
    // texts returned on errors cannot equal an absolute path, so a failed comparison shows the
    // reason.
    if (unescaped.size() < 2 || !unescaped.startsWith(QLatin1Char('"')) || !unescaped.endsWith(QLatin1Char('"')))
        return QStringLiteral("<not one quoted argument>");
    QString arg;
    // Stopping one short of the closing quote keeps the extra ++i steps below within the string.
    for (int i = 1; i < unescaped.size() - 1; ++i) {
        QChar c = unescaped.at(i);
        if (c == QLatin1Char('"'))
            return QStringLiteral("<unescaped quote>");
        if (c == QLatin1Char('\\')) {
            c = unescaped.at(++i);
            if (!QStringLiteral("\"`$\\").contains(c))
                return QStringLiteral("<bad escape>");
        } else if (c == QLatin1Char('%')) {
            // A doubled percent stands for one: 100%%u reads back as 100%u. A single one would
            // start a field code that a launcher replaces.
            if (unescaped.at(++i) != QLatin1Char('%'))
                return QStringLiteral("<field code>");
        }
        arg += c;
    }
    return arg;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a missing entry shows up as a failed
    // comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestAppPlatform : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void execValue_data();
    void execValue();
    void execValueRefusesUnsafePaths_data();
    void execValueRefusesUnsafePaths();
    void registerWritesTheEntry();
    void registerReportsFailure();
    void defaultFolderFollowsXdgConfigHome();
    void oneInstancePerBus();
    void withoutBusEveryLaunchRuns();
    void notificationServerCheck();
};

void TestAppPlatform::execValue_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "/usr/bin/brimlet"
                           << "\"/usr/bin/brimlet\"";
    QTest::newRow("space") << "/opt/my apps/brimlet"
                           << "\"/opt/my apps/brimlet\"";
    // Two layers at work: quoting turns " into \", then string escaping doubles the backslash, so
    // the file holds two backslashes and the quote.
    QTest::newRow("quote") << "/opt/a\"b/brimlet"
                           << "\"/opt/a\\\\\"b/brimlet\"";
    QTest::newRow("dollar and backtick") << "/opt/$(x)`y`/brimlet"
                                         << "\"/opt/\\\\$(x)\\\\`y\\\\`/brimlet\"";
    // One backslash becomes four: quoting makes two of it, and string escaping doubles each of
    // those.
    QTest::newRow("backslash") << "/opt/a\\b/brimlet"
                               << "\"/opt/a\\\\\\\\b/brimlet\"";
    QTest::newRow("percent") << "/opt/100%u/brimlet"
                             << "\"/opt/100%%u/brimlet\"";
    QTest::newRow("semicolon and ampersand") << "/opt/a;b&c|d/brimlet"
                                             << "\"/opt/a;b&c|d/brimlet\"";
    // The line break needs just the string layer and becomes the two characters \n; written raw it
    // would end the Exec line early.
    QTest::newRow("newline") << "/opt/a\nb/brimlet"
                             << "\"/opt/a\\nb/brimlet\"";
    QTest::newRow("non-ASCII") << "/home/zoë/bin/brimlet"
                               << "\"/home/zoë/bin/brimlet\"";
}

void TestAppPlatform::execValue()
{
    QFETCH(QString, program);
    QFETCH(QString, expected);
    const auto value = XdgAutostart::execValue(program);
    // The result may be empty. QVERIFY returns from the function on failure, before the
    // dereferences below.
    QVERIFY(value);
    QCOMPARE(*value, expected);
    // A reader gets exactly the program back, as one argument.
    QCOMPARE(readExec(*value), program);
    QVERIFY(!value->contains(QLatin1Char('\n')));
}

void TestAppPlatform::execValueRefusesUnsafePaths_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("relative") << "brimlet";
    QTest::newRow("empty") << "";
    // A control character that, unlike the newline above, has no string escape to be written with,
    // so the path is refused.
    QTest::newRow("escape character") << QStringLiteral("/opt/a\x1b[2Jb/brimlet");
}

void TestAppPlatform::execValueRefusesUnsafePaths()
{
    QFETCH(QString, program);
    QVERIFY(!XdgAutostart::execValue(program));
    QTemporaryDir dir;
    // The folder lies in a writable temporary directory, so the refusal has to come from the
    // program path.
    XdgAutostart autostart(dir.filePath(QStringLiteral("autostart")), program);
    QString error;
    QVERIFY(!autostart.registerApp(&error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!autostart.isRegistered());
}

void TestAppPlatform::registerWritesTheEntry()
{
    QTemporaryDir dir;
    // Neither level of this folder exists yet; registering has to create both.
    const QString folder = dir.filePath(QStringLiteral("config/autostart"));
    XdgAutostart autostart(folder, QStringLiteral("/opt/Brim let/brimlet"));
    QVERIFY(!autostart.isRegistered());

    QString error;
    QVERIFY2(autostart.registerApp(&error), qPrintable(error));
    QCOMPARE(autostart.entryPath(), folder + QStringLiteral("/brimlet.desktop"));
    QVERIFY(autostart.isRegistered());
    const QByteArray entry = readFile(autostart.entryPath());
    QCOMPARE(entry,
             QByteArray("[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=Brimlet\n"
                        "Exec=\"/opt/Brim let/brimlet\"\n"
                        "Terminal=false\n"
                        "X-GNOME-Autostart-enabled=true\n"));
    // Written in place of the old one, no temporary left beside it.
    QVERIFY(autostart.registerApp(&error));
    // Hidden files are listed too, so a leftover temporary with a leading dot would also fail the
    // comparison.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("brimlet.desktop")});

    QVERIFY(autostart.unregisterApp(&error));
    QVERIFY(!autostart.isRegistered());
    QVERIFY(autostart.unregisterApp(&error)); // nothing to remove is fine
}

void TestAppPlatform::registerReportsFailure()
{
    QTemporaryDir dir;
    // A file where the folder should be.
    const QString blocker = dir.filePath(QStringLiteral("autostart"));
    // A plain file at this path blocks the folder whatever rights the user running the test has,
    // which removing permissions would not do for root.
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    XdgAutostart autostart(blocker, QStringLiteral("/usr/bin/brimlet"));
    QString error;
    QVERIFY(!autostart.registerApp(&error));
    // The message has to name the path in the way, so that the user can find it.
    QVERIFY2(error.contains(blocker), qPrintable(error));
}

void TestAppPlatform::defaultFolderFollowsXdgConfigHome()
{
    QTemporaryDir dir;
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    // Has to be constructed while the variable is overridden, as no folder is passed in.
    XdgAutostart autostart;
    QString error;
    const bool ok = autostart.registerApp(&error);
    // The environment is restored before the first check: a failing QVERIFY returns at once and
    // would leave the override to later tests. A null value means the variable was unset, which
    // differs from set but empty.
    if (old.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", old);
    QVERIFY2(ok, qPrintable(error));
    const QString path = dir.filePath(QStringLiteral("autostart/brimlet.desktop"));
    QCOMPARE(autostart.entryPath(), path);
    // Takes what follows "Exec=" and cuts it at the end of that line.
    const QString exec =
        QString::fromUtf8(readFile(path)).section(QStringLiteral("Exec="), 1).section(QLatin1Char('\n'), 0, 0);
    QCOMPARE(readExec(exec), QCoreApplication::applicationFilePath());
}

void TestAppPlatform::oneInstancePerBus()
{
    PrivateBus bus;
    QVERIFY(bus.isRunning());
    {
        // A bus name belongs to a connection, so two separately named connections act like two
        // processes. The block ends their handles before the disconnects below, which close a
        // connection once no handle refers to it.
        QDBusConnection firstBus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("first"));
        QDBusConnection secondBus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("second"));
        QVERIFY(firstBus.isConnected());
        QVERIFY(secondBus.isConnected());

        SingleInstance first(firstBus);
        QSignalSpy firstPrimary(&first, &SingleInstance::becamePrimary);
        QSignalSpy firstOther(&first, &SingleInstance::otherInstanceRunning);
        QSignalSpy activated(&first, &SingleInstance::activationRequested);
        first.start();
        // The first must own the name before the second starts; otherwise either could win.
        QVERIFY(firstPrimary.wait(5000));

        SingleInstance second(secondBus);
        QSignalSpy secondPrimary(&second, &SingleInstance::becamePrimary);
        QSignalSpy secondOther(&second, &SingleInstance::otherInstanceRunning);
        second.start();
        QVERIFY(secondOther.wait(5000));
        // Checked without a further wait: the activation has to reach the first instance before
        // the second reports that another one is running.
        QCOMPARE(activated.count(), 1);
        QCOMPARE(secondPrimary.count(), 0);
        QCOMPARE(firstOther.count(), 0);
        QCOMPARE(firstPrimary.count(), 1);
    }
    // The first one gone, the name is free for the next launch.
    QDBusConnection::disconnectFromBus(QStringLiteral("first"));
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));
    {
        QDBusConnection thirdBus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("third"));
        SingleInstance third(thirdBus);
        QSignalSpy thirdPrimary(&third, &SingleInstance::becamePrimary);
        third.start();
        QVERIFY(thirdPrimary.wait(5000));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("third"));
}

void TestAppPlatform::withoutBusEveryLaunchRuns()
{
    // The test environment has no session bus.
    QDBusConnection none = QDBusConnection::sessionBus();
    // Precondition of the test: with a reachable session bus the rest would check something else.
    QVERIFY(!none.isConnected());
    SingleInstance instance(none);
    QSignalSpy primary(&instance, &SingleInstance::becamePrimary);
    // Has to be announced before start(). QTest also fails the test if the expected message does
    // not arrive.
    QTest::ignoreMessage(QtInfoMsg, "no session bus: running without the one-instance check");
    instance.start();
    QCOMPARE(primary.count(), 0); // answered from the event loop, never inside start()
    QVERIFY(primary.wait(1000));
}

void TestAppPlatform::notificationServerCheck()
{
    PrivateBus bus;
    QVERIFY(bus.startDbusMock(QStringLiteral("notification_daemon"), QStringLiteral("org.freedesktop.Notifications"),
                              false));
    QDBusConnection c = bus.connection();
    // The check returns no result, so its effect is observed through the calls the mock received.
    checkNotificationServer(c);
    // The mock records the calls it got.
    const QDBusMessage getCalls =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                       QStringLiteral("/org/freedesktop/Notifications"),
                                       QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetCalls"));
    // a(tsav): time, method name, arguments.
    auto calledMethods = [&] {
        const QDBusMessage reply = c.call(getCalls);
        QStringList names;
        const QDBusArgument calls = reply.arguments().value(0).value<QDBusArgument>();
        calls.beginArray();
        while (!calls.atEnd()) {
            quint64 time = 0;
            QString name;
            QVariantList args;
            // The fields must be read in the order of the signature, between begin and end, or the
            // next element would be read from the wrong place.
            calls.beginStructure();
            calls >> time >> name >> args;
            calls.endStructure();
            names << name;
        }
        calls.endArray();
        return names;
    };
    // Asks again until the list matches or five seconds pass, as the call may still be on its way.
    // An exact match also shows that no notification was sent.
    QTRY_COMPARE_WITH_TIMEOUT(calledMethods(), QStringList{QStringLiteral("GetServerInformation")}, 5000);

    // Without a bus it does nothing, and says nothing.
    checkNotificationServer(QDBusConnection::sessionBus());
}

QTEST_GUILESS_MAIN(TestAppPlatform)
#include "tst_appplatform.moc"
